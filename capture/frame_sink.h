// frame_sink.h -- where rendered frames go: PNG files, the video pipe or the benchmark
#pragma once
#include "capture/options.h"
#include <stdint.h>

enum { SINK_NEXT = 0, SINK_DONE = 1, SINK_FAILED = 2 };

// Gets the chosen output ready before start-up; 1 when it is.
int sink_open(const CaptureOptions *options);
// Marks the start of a frame, before its effects run.
void sink_frame_start(const CaptureOptions *options);
// Takes the finished back buffer, before the swap: SINK_NEXT, SINK_DONE (nothing more wanted) or SINK_FAILED.
int sink_frame_take(const CaptureOptions *options, int entry_index, uint32_t music_ms);
// After the swap: the frame is over.
void sink_frame_end(const CaptureOptions *options);
// Finishes the output; `rendered` says whether every frame was rendered, `stopped` whether a
// signal stopped the capture. 1 when the output is good.
int sink_close(const CaptureOptions *options, int rendered, int stopped);
