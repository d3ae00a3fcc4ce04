// orbit.cpp -- orbit scene: a lit gift box circled by the camera, with a spiral of glowing sprites
#include "scenes/orbit.h"

void fx_orbit(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}

void gift_texture_build(void) {}
