// capture.cpp -- renders the demo offline on a virtual music clock, frame by frame
#include "capture/capture.h"
#include "capture/bench.h"
#include "capture/frame_sink.h"
#include "capture/sheet.h"
#include "capture/video.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
#include "runtime/gentle.h"
#include "runtime/timeline.h"
#include "gfx/extensions.h"
#include "platform/platform.h"
#include <signal.h>
#include <stdio.h>
#include <string.h>

enum { CAPTURE_MAX_STEPS = 32 };

static volatile sig_atomic_t capture_interrupted;  // Ctrl-C or a kill: finish cleanly, keep nothing half-made

static void capture_on_signal(int signal_number) { capture_interrupted = 1; }

static int capture_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

// The same start-up as the demo's, without the prompt, on a hidden window, then every precalc
// step; 0 when it all worked. Without pbuffers the render targets are framebuffer objects, as
// where the window system has none.
static int capture_start(const CaptureOptions *options) {
  if (options->no_pbuffers) extensions_hide("WGL_ARB_pbuffer");
  window_set_hidden(1);
  int window_failed = 0;
  const char *failed = demo_start(0, 1, &window_failed);
  if (failed != NULL) return capture_failure(failed);
  double step_seconds[CAPTURE_MAX_STEPS] = {0};
  if (precalc_list->count > CAPTURE_MAX_STEPS) return capture_failure("a precalc step failed");
  failed = demo_start_offline(step_seconds);
  if (failed != NULL) return capture_failure(failed);
  for (uint32_t step = 0; step < precalc_list->count; step++) bench_precalc_record((int)step, step_seconds[step]);
  if (capture_interrupted) return capture_failure("interrupted");
  return 0;
}

// Every frame of the options' range on the virtual clock; 0 when every frame was handled.
static int capture_frames(const CaptureOptions *options) {
  VirtualRun run;
  virtual_run_start(&run, timeline, (uint32_t)options->start_ms, options->fps);
  for (;;) {
    uint32_t music_ms = virtual_run_next_ms(&run);
    if (music_ms >= (uint32_t)options->end_ms || quit_flag) break;
    if (capture_interrupted) return capture_failure("interrupted");
    sink_frame_start(options);
    if (!virtual_run_frame(&run)) break;
    gentle_frame(music_ms);
    int taken = sink_frame_take(options, (int)(run.frame.entry - timeline), music_ms);
    if (taken == SINK_FAILED) return 1;
    window_swap();
    sink_frame_end(options);
    if (taken == SINK_DONE) break;
  }
  return 0;
}

// What the gentle way did to the frames, after the count of what it showed.
static void capture_gentle_report(FILE *out) {
  GentleFigures figures = gentle_figures();
  fprintf(out, "gentle: %ld of %ld frames softened (%.1f%%), by %.1f levels of 255 on average\n", figures.softened,
          figures.frames, figures.frames ? 100.0 * figures.softened / figures.frames : 0.0, figures.mean_difference);
  fprintf(out, "gentle_ms per_frame %.2f per_softened_frame %.2f most %.2f\n", figures.mean_ms, figures.softened_mean_ms,
          figures.most_ms);
}

int capture_run(const CaptureOptions *options) {
  signal(SIGINT, capture_on_signal);
  signal(SIGTERM, capture_on_signal);
  if (!sink_open(options)) return 1;
  int failed = capture_start(options);
  if (!failed) failed = capture_frames(options);
  if (!sink_close(options, !failed)) failed = 1;
  int counted = options->mode == CAPTURE_FLASHES || options->mode == CAPTURE_BENCH;
  if (!failed && options->gentle && counted) capture_gentle_report(stdout);
  demo_close();
  return failed;
}

int main(int argc, char **argv) {
  // Not in the usage text: prints the manual page's sections that the option table makes.
  if (argc == 2 && strcmp(argv[1], "--manual") == 0) {
    options_manual(stdout);
    return 0;
  }
  // Nor this: the timeline's entries and the sheet's moments, one a line, for the tests and scripts.
  if (argc == 2 && strcmp(argv[1], "--timeline") == 0) return sheet_timeline_print(stdout);
  CaptureOptions options;
  int bad = options_parse(argc, argv, &options);
  if (bad) return bad;
  gentle_on = options.gentle;
  if (options.mode == CAPTURE_SHEET) return capture_sheet(&options);
  if (options.mode == CAPTURE_VIDEO && !video_available()) return 2;
  return capture_run(&options);
}
