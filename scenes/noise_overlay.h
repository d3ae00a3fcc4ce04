// noise_overlay.h -- noise overlay: two drifting veils of fractal noise that change on the hits
#pragma once

int noise_textures_build(void);
void fx_noise(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void noise_overlay_set(float r, float g, float b, float a);
void noise_layers_current(int *layer_a, int *layer_b);  // the texture indices the two layers show
