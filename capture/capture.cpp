// capture.cpp -- renders the demo offline on a virtual music clock, frame by frame
#include "capture/capture.h"
#include "capture/bench.h"
#include "capture/frame_sink.h"
#include "capture/sheet.h"
#include "capture/stop.h"
#include "capture/video.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
#include "runtime/music.h"
#include "runtime/timeline.h"
#include "gfx/extensions.h"
#include "platform/platform.h"
#include <errno.h>
#include <stdio.h>
#include <string.h>

enum { CAPTURE_MAX_STEPS = 32 };

static int capture_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

int capture_report_failed(const char *what) {
  int error = errno;
  fprintf(stderr, "xmas2004-capture: cannot write %s to the standard output: %s\n", what,
          error ? strerror(error) : "the write failed");
  return 1;
}

// The same start-up as the demo's, without the prompt, on a hidden window, then every precalc
// step; 0 when it all worked. Without pbuffers the render targets are framebuffer objects, as
// where the window system has none.
static int capture_start(const CaptureOptions *options) {
  if (options->no_pbuffers) extensions_hide("WGL_ARB_pbuffer");
  window_set_hidden(1);
  if (!demo_window_open(0)) return capture_failure(platform_last_error());
  int window_failed = 0;
  const char *failed = demo_prepare(&window_failed);
  if (failed != NULL) return capture_failure(failed);
  double step_seconds[CAPTURE_MAX_STEPS] = {0};
  if (precalc_list->count > CAPTURE_MAX_STEPS || !demo_precalc(step_seconds))
    return capture_failure("a precalc step failed");
  for (uint32_t step = 0; step < precalc_list->count; step++) bench_precalc_record((int)step, step_seconds[step]);
  if (capture_stop) return capture_stop_said();
  music_play();
  return 0;
}

// Frame k plays at start + floor(k * 1000 / fps); frame_ms and elapsed_ms follow from those
// times exactly as the main loop derives them from its clock. 0 when every frame was handled.
static int capture_frames(const CaptureOptions *options) {
  uint32_t start_ms = (uint32_t)options->start_ms, previous_ms = start_ms;
  FrameState frame = frame_start(scene_at(timeline, start_ms), (int)start_ms);
  for (long long k = 0;; k++) {
    uint32_t music_ms = frame_virtual_ms(start_ms, k, options->fps);
    if (music_ms >= (uint32_t)options->end_ms || quit_flag) break;
    if (capture_stop) return capture_stop_said();
    frame_took(&frame, (int)(music_ms - previous_ms));
    previous_ms = music_ms;
    sink_frame_start(options);
    if (!frame_step(&frame, music_ms)) break;
    int taken = sink_frame_take(options, (int)(frame.entry - timeline), music_ms);
    if (taken == SINK_FAILED) return capture_stop ? capture_stop_said() : 1;
    window_swap();
    sink_frame_end(options);
    if (taken == SINK_DONE) break;
  }
  return 0;
}

int capture_run(const CaptureOptions *options) {
  if (!sink_open(options)) return 1;
  int failed = capture_start(options);
  if (!failed) failed = capture_frames(options);
  if (!sink_close(options, !failed, capture_stop != 0)) failed = 1;
  demo_close();
  return failed;
}

int main(int argc, char **argv) {
  platform_streams_open();
  capture_stop_catch();
  // Not in the usage text: prints the manual page's sections that the option table makes.
  if (argc == 2 && strcmp(argv[1], "--manual") == 0) {
    return options_manual(stdout) ? 0 : capture_report_failed("the manual");
  }
  CaptureOptions options;
  int bad = options_parse(argc, argv, &options);
  if (bad) return bad;
  if (options.mode == CAPTURE_SHEET) return capture_sheet(&options);
  if (options.mode == CAPTURE_VIDEO && !video_available()) return 2;
  return capture_run(&options);
}
