// frame.cpp -- one frame of the demo, the same in every loop: the timeline advanced to the position, the entry's effects run
#include "runtime/frame.h"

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

uint32_t frame_virtual_ms(uint32_t start_ms, long long k, int fps) { return (uint32_t)(start_ms + k * 1000 / fps); }
