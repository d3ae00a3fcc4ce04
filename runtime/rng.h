// rng.h -- the program-wide 15-bit pseudo-random generator every effect draws from
#pragma once

void rng_seed(unsigned seed);  // restarts the sequence
int rng_next(void);            // the next value, 0 to 32767
