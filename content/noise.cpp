// noise.cpp -- tileable fractal noise maps by recursive midpoint displacement
#include "content/noise.h"

void noise_map_generate(unsigned char *map, int seed, int roughness) {}
