// flash.cpp -- flash words, the swinging picture and the logo: 2D cuts on the beat
#include "scenes/flash.h"

void fx_flash_words(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}

void fx_swing_picture(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}

void fx_logo(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
