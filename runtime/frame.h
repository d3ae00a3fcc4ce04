// frame.h -- one frame of the demo, the same in every loop: the timeline advanced to the position, the entry's effects run
#pragma once
#include "runtime/timeline.h"
#include <stdint.h>

// A loop's place in the timeline and the clock values its effects are given.
struct FrameState {
  const SceneEntry *entry;  // the current entry
  int elapsed_ms;           // the sum of the frame times so far
  int frame_ms;             // the previous frame's time
};

// A loop that starts at `entry` with `elapsed_ms` already counted and no frame time yet.
FrameState frame_start(const SceneEntry *entry, int elapsed_ms);
// One frame at `music_ms`: the timeline moves on at most one entry, then the current entry's
// effects run in table order. 0 once the closing entry is current (its frame draws nothing).
int frame_step(FrameState *frame, uint32_t music_ms);
// The time from the frame just run to the next: the next frame's frame_ms, added to elapsed_ms.
void frame_took(FrameState *frame, int frame_ms);

int frame_ms_from_seconds(double seconds);  // whole milliseconds, truncated
// Frame k of a run on the virtual clock at `fps` from `start_ms`: start + floor(k * 1000 / fps).
uint32_t frame_virtual_ms(uint32_t start_ms, long long k, int fps);

// A run on the virtual clock, for the programs that render frames at set moments (the capture
// program, the page's frame modes): frame_ms and elapsed_ms follow from the frames' moments
// exactly as a live loop derives them from its clock.
struct VirtualRun {
  FrameState frame;
  uint32_t start_ms;     // the first frame's moment
  uint32_t previous_ms;  // the last frame's moment
  long long frames;      // frames run so far
  int fps;
};

// A run from the entry holding `start_ms`, its elapsed time that moment (as if played from 0).
void virtual_run_start(VirtualRun *run, const SceneEntry *first, uint32_t start_ms, int fps);
uint32_t virtual_run_next_ms(const VirtualRun *run);  // the next frame's moment
// The next frame at its moment, as frame_step; the caller swaps.
int virtual_run_frame(VirtualRun *run);
