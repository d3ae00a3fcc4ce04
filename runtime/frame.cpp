// frame.cpp -- one frame of the demo, the same in every loop: the timeline advanced to the position, the entry's effects run; the virtual clock
#include "runtime/frame.h"

// Each frame moves the timeline entry on, then runs that entry's effects with the times frame_took
// last stored, so frame_took belongs between two calls of frame_step. A virtual run does the same
// with moments computed from a frame number.
FrameState frame_start(const SceneEntry *entry, int elapsed_ms) {
  FrameState frame = {entry, elapsed_ms, 0};
  return frame;
}

int frame_step(FrameState *frame, uint32_t music_ms) {
  frame->entry = scene_advance(frame->entry, music_ms);
  scene_run(frame->entry, (int)music_ms, frame->elapsed_ms, frame->frame_ms);
  return frame->entry->effect_count != 0;
}

void frame_took(FrameState *frame, int frame_ms) {
  frame->frame_ms = frame_ms;
  frame->elapsed_ms += frame_ms;
}

int frame_ms_from_seconds(double seconds) { return (int)(seconds * 1000.0); }

// Each moment is worked out from the start, not from the frame before, so rounding never adds up:
// from 0 at 60 fps the frames fall at 0, 16, 33 and 50.
uint32_t frame_virtual_ms(uint32_t start_ms, long long k, int fps) { return (uint32_t)(start_ms + k * 1000 / fps); }

void virtual_run_start(VirtualRun *run, const SceneEntry *first, uint32_t start_ms, int fps) {
  run->frame = frame_start(scene_at(first, start_ms), (int)start_ms);
  run->start_ms = start_ms;
  run->previous_ms = start_ms;
  run->frames = 0;
  run->fps = fps;
}

uint32_t virtual_run_next_ms(const VirtualRun *run) { return frame_virtual_ms(run->start_ms, run->frames, run->fps); }

int virtual_run_frame(VirtualRun *run) {
  uint32_t music_ms = virtual_run_next_ms(run);
  frame_took(&run->frame, (int)(music_ms - run->previous_ms));
  run->previous_ms = music_ms;
  run->frames++;
  return frame_step(&run->frame, music_ms);
}
