// fade_bars.h -- fade-in and hit bars: two overlays that darken what the effects before them drew
#pragma once

void fx_fade_in(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_bars(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
