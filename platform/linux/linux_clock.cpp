// linux_clock.cpp -- the high-resolution counter and the sleeps and yields of the frame pacing, on the monotonic clock
#include "platform/platform.h"
#include <errno.h>
#include <sched.h>
#include <time.h>

int timer_count(int64_t *count) {
  struct timespec now;
  if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return 0;
  *count = (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
  return 1;
}

int timer_frequency(int64_t *hz) {
  *hz = 1000000000;
  return 1;
}

void timer_yield(void) { sched_yield(); }

void timer_sleep_ms(int ms) {
  struct timespec wait = {ms / 1000, (long)(ms % 1000) * 1000000};
  while (nanosleep(&wait, &wait) != 0) {
  }
}

// clock_nanosleep on the monotonic clock wakes within the timer slack (50 us by default) and a
// little scheduling after it; a quarter of a millisecond covers both on a busy machine.
static const double nap_early_seconds = 0.00025;

void timer_nap(double seconds) {
  if (!(seconds > nap_early_seconds)) return;
  struct timespec until;
  if (clock_gettime(CLOCK_MONOTONIC, &until) != 0) return;
  int64_t ns = until.tv_nsec + (int64_t)((seconds - nap_early_seconds) * 1e9);
  until.tv_sec += (time_t)(ns / 1000000000);
  until.tv_nsec = (long)(ns % 1000000000);
  while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, NULL) == EINTR) {
  }
}
