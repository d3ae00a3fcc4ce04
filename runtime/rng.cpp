// rng.cpp -- the program-wide 15-bit pseudo-random generator every effect draws from
#include "runtime/rng.h"
#include <stdint.h>

static uint32_t rng_state = 1;

void rng_seed(unsigned seed) { rng_state = seed; }

// The classic linear congruential generator; its upper bits are the usable ones.
int rng_next(void) {
  rng_state = rng_state * 214013u + 2531011u;
  return (int)((rng_state >> 16) & 0x7FFF);
}
