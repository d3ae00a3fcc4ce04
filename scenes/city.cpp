// city.cpp -- city scene: a street of black blocks under a vault, with haze and an assembling lattice
#include "scenes/city.h"

int city_build(void) { return 1; }

void fx_city(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
