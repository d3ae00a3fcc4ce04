// clock.cpp -- the frame clock: marks taken on the high-resolution counter
#include "runtime/clock.h"
#include "platform/platform.h"

// Turns counter readings into seconds: clock_start sets the scale and first mark, clock_mark moves
// the mark and stores the gap, and clock_since_mark measures without moving it.
static FrameClock frame_clock;

int clock_start(void) {
  if (!clock_counter_frequency(&frame_clock.counter_frequency)) return 0;
  if (!clock_counter(&frame_clock.mark)) return 0;
  frame_clock.seconds_per_count = 1.0 / (double)frame_clock.counter_frequency;
  return 1;
}

// A failed read leaves both the mark and the last frame time as they were.
int clock_mark(void) {
  int64_t now;
  if (!clock_counter(&now)) return 0;
  frame_clock.last_frame = (double)(now - frame_clock.mark) * frame_clock.seconds_per_count;
  frame_clock.mark = now;
  return 1;
}

double clock_since_mark(void) {
  int64_t now = frame_clock.mark;
  clock_counter(&now);
  return (double)(now - frame_clock.mark) * frame_clock.seconds_per_count;
}

double clock_last_frame(void) { return frame_clock.last_frame; }
