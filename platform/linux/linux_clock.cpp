// linux_clock.cpp -- the high-resolution counter and the yields of the frame pacing, on the monotonic clock
#include "platform/platform.h"
#include <sched.h>
#include <time.h>

int clock_counter(int64_t *count) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  *count = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
  return 1;
}

int clock_counter_frequency(int64_t *hz) {
  *hz = 1000000000;
  return 1;
}

void clock_yield(void) { sched_yield(); }

void clock_sleep_ms(int ms) {
  struct timespec wait = {ms / 1000, (long)(ms % 1000) * 1000000};
  while (nanosleep(&wait, &wait) != 0) {
  }
}
