// clock.h -- the frame clock: marks taken on the high-resolution counter
#pragma once
#include <stdint.h>

struct FrameClock {
  int64_t counter_frequency;
  int64_t mark;               // counter value at the last mark
  double seconds_per_count;
  double last_frame;          // seconds between the last two marks
};

int clock_start(void);          // takes the first mark; 0 when the counter cannot be read
int clock_mark(void);           // takes a new mark and keeps the time since the previous one
double clock_since_mark(void);  // seconds since the last mark, which stays where it is
double clock_last_frame(void);
// Seconds on the counter since some fixed moment, for timings that need no mark; 0 when the
// counter cannot be read.
double clock_seconds_now(void);
