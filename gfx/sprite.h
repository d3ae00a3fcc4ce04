// sprite.h -- camera-facing sprites and the soft puff texture they share
#pragma once

extern unsigned puff_texture;  // 256x256 RGBA soft noisy white disc, made by puff_texture_build

// Makes puff_texture from a noise map written into the caller's 65536-byte scratch block; 0,
// with no texture made, when its image cannot be allocated. Needs 2-D texturing enabled.
int puff_texture_build(unsigned char *noise_buffer);

// Draws a quad facing the viewer of `matrix` (a column-major modelview) centred on (x, y, z),
// w wide and h high each side of the centre, faded by its distance from the origin. The caller
// blends by source alpha over what is there (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA), depth writes off.
void sprite_draw(const float *matrix, float x, float y, float z, float w, float h, float alpha);

// Returns the puff texel alpha at column x, row y over noise value n.
int puff_alpha(int n, int x, int y);
// Returns the fade factor for distance d from the origin, or -1 when nothing is drawn.
float sprite_fade(float d);
// Returns 1 when a sprite drawn at `alpha` could not change a pixel, and so is not drawn.
int sprite_unseen(float alpha);
// Writes the four corners sprite_draw sends, lower left first, counter-clockwise on screen.
void sprite_corners(const float *matrix, float x, float y, float z, float w, float h, float corners[4][3]);
