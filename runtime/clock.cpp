// clock.cpp -- the frame clock: marks taken on the high-resolution counter
#include "runtime/clock.h"
#include "platform/platform.h"

// Converts counter ticks to seconds through one shared record. clock_start must succeed first,
// since it sets the scale and first mark; clock_seconds_now needs neither.
static FrameClock frame_clock;

int clock_start(void) {
  if (!timer_frequency(&frame_clock.counter_frequency)) return 0;
  if (!timer_count(&frame_clock.mark)) return 0;
  frame_clock.seconds_per_count = 1.0 / (double)frame_clock.counter_frequency;
  return 1;
}

int clock_mark(void) {
  int64_t now;
  // A failed read leaves the mark and last frame time as they were.
  if (!timer_count(&now)) return 0;
  frame_clock.last_frame = (double)(now - frame_clock.mark) * frame_clock.seconds_per_count;
  frame_clock.mark = now;
  return 1;
}

double clock_since_mark(void) {
  int64_t now = frame_clock.mark;
  // Presetting `now` gives 0 seconds if a failed read leaves it untouched.
  timer_count(&now);
  return (double)(now - frame_clock.mark) * frame_clock.seconds_per_count;
}

double clock_last_frame(void) { return frame_clock.last_frame; }

double clock_seconds_now(void) {
  int64_t count = 0, hz = 0;
  if (!timer_frequency(&hz) || hz <= 0 || !timer_count(&count)) return 0.0;
  return (double)count / (double)hz;
}
