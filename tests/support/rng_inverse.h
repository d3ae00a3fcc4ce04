// rng_inverse.h -- seeds that make the program-wide generator give chosen values, for tests
#pragma once

#include "runtime/rng.h"

// Returns a seed after which the n-th rng_next() (counting from 1) yields value.
inline unsigned rng_seed_for(int value, int n) {
  unsigned inverse = 214013u;
  for (int i = 0; i < 5; i++) inverse *= 2u - 214013u * inverse;  // Newton steps modulo 2^32
  unsigned state = (unsigned)value << 16;
  for (int i = 0; i < n; i++) state = (state - 2531011u) * inverse;
  return state;
}

// Returns how many draws were made since rng_seed(seed), judged by the next three values
// (the caller's generator moves on by three); -1 when it is not within limit draws.
inline int rng_draws_since(unsigned seed, int limit) {
  int a = rng_next(), b = rng_next(), c = rng_next();
  rng_seed(seed);
  int window[3] = {rng_next(), rng_next(), rng_next()};
  for (int n = 0; n <= limit; n++) {
    if (window[0] == a && window[1] == b && window[2] == c) return n;
    window[0] = window[1];
    window[1] = window[2];
    window[2] = rng_next();
  }
  return -1;
}
