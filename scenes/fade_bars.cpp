// fade_bars.cpp -- fade-in and hit bars: two overlays that darken what the effects before them drew
#include "scenes/fade_bars.h"

void fx_fade_in(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}

void fx_bars(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
