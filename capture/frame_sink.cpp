// frame_sink.cpp -- hands each captured frame to the chosen output
#include "capture/frame_sink.h"
#include "capture/bench.h"
#include "capture/capture.h"
#include "capture/flashes.h"
#include "capture/whole_file.h"
#include "capture/video.h"
#include "gfx/gl.h"
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <vector>

// Routes each rendered frame by options->mode: to a PNG file, the video, the benchmark or the
// caller's memory. sink_open comes first, then start, take and end for each frame, and sink_close
// last. PNG and video frames share the one read-back buffer, while sink_next_at walks the sorted
// --at times so that a capture can stop early once they are all served.
static std::vector<unsigned char> sink_pixels;  // one frame, bottom row first
static size_t sink_next_at;                     // index of the next wanted --at time

static void sink_read_back(unsigned char *pixels) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  // The frame must be read before the swap, after which the back buffer's contents are undefined.
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, CAPTURE_WIDTH, CAPTURE_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels);
}

int sink_open(const CaptureOptions *options) {
  sink_pixels.assign((size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3, 0);
  sink_next_at = 0;
  if (options->mode == CAPTURE_VIDEO)
    return video_open(options);
  if (options->mode == CAPTURE_BENCH) return bench_open(options_frame_total(options));
  if (options->mode == CAPTURE_FLASHES) flashes_start(CAPTURE_WIDTH, CAPTURE_HEIGHT, options_frame_total(options));
  return 1;
}

void sink_frame_start(const CaptureOptions *options) {
  if (options->mode == CAPTURE_BENCH) bench_frame_start();
}

// With --at, the frame is wanted when it is the first at or after the next wanted time.
static int sink_wanted(const CaptureOptions *options, uint32_t music_ms) {
  if (options->at_ms.empty()) return 1;
  return sink_next_at < options->at_ms.size() && music_ms >= (uint32_t)options->at_ms[sink_next_at];
}

// After a wanted frame: SINK_DONE once every --at time has had its frame.
static int sink_at_advance(const CaptureOptions *options, uint32_t music_ms) {
  // One frame can serve several times: at 10 fps, wanted times 110 and 150 both fall to the frame
  // at 200, so the index moves by two and no second file is written.
  if (options->at_ms.empty()) return SINK_NEXT;
  while (sink_next_at < options->at_ms.size() && music_ms >= (uint32_t)options->at_ms[sink_next_at]) sink_next_at++;
  return sink_next_at == options->at_ms.size() ? SINK_DONE : SINK_NEXT;
}

static int sink_png(const CaptureOptions *options, uint32_t music_ms) {
  char path[PATH_MAX];
  if (snprintf(path, sizeof path, "%s/%06u.png", options->png_dir, music_ms) >= (int)sizeof path) {
    fprintf(stderr, "xmas2004-capture: cannot write %s/%06u.png: %s\n", options->png_dir, music_ms, strerror(ENAMETOOLONG));
    return SINK_FAILED;
  }
  sink_read_back(sink_pixels.data());
  return whole_png_write(path, sink_pixels.data(), CAPTURE_WIDTH, CAPTURE_HEIGHT, 3, 1) ? SINK_NEXT : SINK_FAILED;
}

int sink_frame_take(const CaptureOptions *options, int entry_index, uint32_t music_ms) {
  switch (options->mode) {
  case CAPTURE_BENCH: bench_frame_entry(entry_index); return SINK_NEXT;
  case CAPTURE_VIDEO:
    sink_read_back(sink_pixels.data());
    return video_write_frame(sink_pixels.data()) ? SINK_NEXT : SINK_FAILED;
  case CAPTURE_FLASHES:
    sink_read_back(sink_pixels.data());
    flashes_frame(sink_pixels.data(), (long)music_ms);
    return SINK_NEXT;
  case CAPTURE_PNG: break;
  default: return SINK_NEXT;
  }
  if (!sink_wanted(options, music_ms)) return SINK_NEXT;
  if (sink_png(options, music_ms) == SINK_FAILED) return SINK_FAILED;
  return sink_at_advance(options, music_ms);
}

void sink_frame_end(const CaptureOptions *options) {
  if (options->mode == CAPTURE_BENCH) bench_frame_end();
}

// A report goes out only when every frame was rendered; one that cannot be written is said.
int sink_close(const CaptureOptions *options, int rendered, int stopped) {
  if (options->mode == CAPTURE_VIDEO) return video_close(rendered, stopped);
  if (!rendered) return 0;
  errno = 0;
  if (options->mode == CAPTURE_BENCH && !bench_report(stdout)) return !capture_report_failed("the figures");
  if (options->mode == CAPTURE_FLASHES && !flashes_report(stdout)) return !capture_report_failed("the flash count");
  return 1;
}
