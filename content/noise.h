// noise.h -- tileable fractal noise maps by recursive midpoint displacement
#pragma once

void noise_map_generate(unsigned char *map, int seed, int roughness);
