// sprite.h -- camera-facing sprites and the soft puff texture they share
#pragma once

extern unsigned puff_texture;
void puff_texture_build(unsigned char *noise_buffer);
void sprite_draw(const float *matrix, float x, float y, float z, float w, float h, float alpha);
