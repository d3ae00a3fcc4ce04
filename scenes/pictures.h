// pictures.h -- quadtree picture scenes: the film clip on a waving sheet, in a kaleidoscope and as a banner
#pragma once

int quadtree_textures_build(void);
void fx_kaleido(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_banner(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_flag(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
