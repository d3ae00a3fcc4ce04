// city.h -- city scene: a street of black blocks under a vault, with haze and an assembling lattice
#pragma once

int city_build(void);
void fx_city(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
