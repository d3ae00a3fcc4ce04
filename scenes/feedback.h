// feedback.h -- feedback layers: the scene drawn off screen, composited as a turning zoom-blur halo
#pragma once

void fx_clear(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_feedback_16(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_feedback_32(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

// The layer stack on the window: `layers` copies of buffer 1's image, each 1 pixel larger on
// every side, turned `twist` degrees further and `alpha_step` fainter than the one before.
void feedback_layers_draw(int layers, float alpha_step, float twist);
