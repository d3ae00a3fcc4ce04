// noise.cpp -- tileable fractal noise maps by recursive midpoint displacement
#include "content/noise.h"

#include "runtime/rng.h"

#include <string.h>

static const int NOISE_ROUGHNESS_MAX = 131071;  // keeps roughness x 256 >> 10 at most 32767

// Every read and write wraps at 256, so the map's opposite edges continue into each other.
static inline unsigned char &noise_at(unsigned char *map, int x, int y) {
  return map[(y & 255) * 256 + (x & 255)];
}

// Returns the average of the two ends pushed by a random amount that grows with the span.
static int noise_displace(int a, int b, int roughness, int span) {
  int c = roughness * span;
  int e = (a + b) >> 1;
  int k = c >> 10;
  if (k > 0) {
    int r = rng_next();
    e = e + r / (32767 / k) - (c >> 11);
  }
  return e < 0 ? 0 : e > 255 ? 255 : e;
}

// Fills row y strictly between x0 and x1: midpoint first, then the left half, then the right.
static void noise_row(unsigned char *map, int roughness, int y, int x0, int x1) {
  while (x1 - x0 > 1) {
    int m = (x0 + x1) >> 1;
    noise_at(map, m, y) = (unsigned char)noise_displace(noise_at(map, x0, y), noise_at(map, x1, y),
                                                        roughness, x1 - x0);
    noise_row(map, roughness, y, x0, m);
    x0 = m;
  }
}

// Fills column x strictly between y0 and y1, in the same order as a row.
static void noise_column(unsigned char *map, int roughness, int x, int y0, int y1) {
  while (y1 - y0 > 1) {
    int m = (y0 + y1) >> 1;
    noise_at(map, x, m) = (unsigned char)noise_displace(noise_at(map, x, y0), noise_at(map, x, y1),
                                                        roughness, y1 - y0);
    noise_column(map, roughness, x, y0, m);
    y0 = m;
  }
}

// Fills the inside of the square; its centres are plain corner averages, with no draw.
static void noise_square(unsigned char *map, int roughness, int x0, int y0, int x1, int y1) {
  while (y1 - y0 > 1 && x1 - x0 > 1) {
    int mx = (x0 + x1) >> 1, my = (y0 + y1) >> 1;
    noise_at(map, mx, my) = (unsigned char)((noise_at(map, x1, y1) + noise_at(map, x1, y0) +
                                             noise_at(map, x0, y1) + noise_at(map, x0, y0)) >> 2);
    noise_row(map, roughness, my, x0, mx);
    noise_row(map, roughness, my, mx, x1);
    noise_column(map, roughness, mx, y0, my);
    noise_column(map, roughness, mx, my, y1);
    noise_square(map, roughness, x0, y0, mx, my);
    noise_square(map, roughness, mx, y0, x1, my);
    noise_square(map, roughness, x0, my, mx, y1);
    x0 = mx;
    y0 = my;
  }
}

// Only the lattice's first value survives, but all 256 draws are made, which sets the
// generator's position for the displacements.
// Roughness beyond 131071 would overflow the displacement or divide by zero: it is clamped.
void noise_map_generate(unsigned char *map, int seed, int roughness) {
  if (roughness < 0) roughness = 0;
  if (roughness > NOISE_ROUGHNESS_MAX) roughness = NOISE_ROUGHNESS_MAX;
  memset(map, 0, 65536);
  rng_seed((unsigned)seed);
  for (int i = 0; i < 16; i++)
    for (int j = 0; j < 16; j++)
      noise_at(map, 16 * j, 16 * i) = (unsigned char)(rng_next() & 255);
  noise_row(map, roughness, 0, 0, 256);
  noise_column(map, roughness, 0, 0, 256);
  noise_square(map, roughness, 0, 0, 256, 256);
}
