// capture.cpp -- renders the demo offline on a virtual music clock, frame by frame
#include "capture/capture.h"
#include "capture/bench.h"
#include "capture/common.h"
#include "capture/frame_sink.h"
#include "capture/progress.h"
#include "capture/sheet.h"
#include "capture/video.h"
#include "runtime/arena.h"
#include "runtime/driver.h"
#include "runtime/music.h"
#include "gfx/extensions.h"
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include <signal.h>
#include <stdio.h>

static volatile sig_atomic_t capture_interrupted;  // Ctrl-C or a kill: finish cleanly, keep nothing half-made

static void capture_on_signal(int signal_number) { capture_interrupted = 1; }

static int capture_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

// Runs every precalc step in order, timing each; 0 when they all worked.
static int capture_precalc(void) {
  for (uint32_t step = 0; step < precalc_list->count; step++) {
    double started = common_seconds();
    if (!precalc_list->steps[step]()) return capture_failure("a precalc step failed");
    bench_precalc_record((int)step, common_seconds() - started);
    if (capture_interrupted) return capture_failure("interrupted");
  }
  return 0;
}

// The same start-up as the demo's, without the prompt, on a hidden window; 0 when it all worked.
// Without pbuffers the render targets are framebuffer objects, as where the window system has none.
static int capture_start(const CaptureOptions *options) {
  if (options->no_pbuffers) extensions_hide("WGL_ARB_pbuffer");
  window_set_hidden(1);
  window_class_register();
  if (!window_create(CAPTURE_WIDTH, CAPTURE_HEIGHT, 32, 0, "we are gzrm44tokqlwe"))
    return capture_failure(platform_last_error());
  if (!rtt_init()) return capture_failure("raaaaa");
  if (!has_gl_extension("GL_ARB_texture_cube_map")) return capture_failure("extension missing -> abort (haha)");
  if (!arena_init() || !precalc_list_build() || !timeline_build() || !font_build())
    return capture_failure("start-up failed");
  if (capture_precalc()) return 1;
  music_play();
  return 0;
}

// Frame k plays at start + floor(k * 1000 / fps); frame_ms and elapsed_ms follow from those
// times exactly as the main loop derives them from its clock. 0 when every frame was handled.
static int capture_frames(const CaptureOptions *options) {
  const SceneEntry *entry = scene_at(timeline, (uint32_t)options->start_ms);
  uint32_t previous_ms = (uint32_t)options->start_ms;
  int elapsed_ms = (int)options->start_ms;
  for (long long k = 0;; k++) {
    uint32_t music_ms = (uint32_t)(options->start_ms + k * 1000 / options->fps);
    if (music_ms >= (uint32_t)options->end_ms || quit_flag) break;
    if (capture_interrupted) return capture_failure("interrupted");
    int frame_ms = (int)(music_ms - previous_ms);
    elapsed_ms += frame_ms;
    previous_ms = music_ms;
    if (k > 0) entry = scene_advance(entry, music_ms);
    if (entry->effect_count == 0) break;
    sink_frame_start(options);
    sound_virtual_set_ms(music_ms);
    scene_run(entry, (int)music_ms, elapsed_ms, frame_ms);
    int taken = sink_frame_take(options, (int)(entry - timeline), music_ms);
    if (taken == SINK_FAILED) return 1;
    window_swap();
    sink_frame_end(options);
    if (taken == SINK_DONE) break;
  }
  return 0;
}

int capture_run(const CaptureOptions *options) {
  signal(SIGINT, capture_on_signal);
  signal(SIGTERM, capture_on_signal);
  if (!sink_open(options)) return 1;
  int failed = capture_start(options);
  if (!failed) failed = capture_frames(options);
  if (!sink_close(options, !failed)) failed = 1;
  music_close();
  arena_release();
  window_destroy();
  window_class_unregister();
  return failed;
}

int main(int argc, char **argv) {
  CaptureOptions options;
  int bad = options_parse(argc, argv, &options);
  if (bad) return bad;
  if (options.mode == CAPTURE_SHEET) return capture_sheet(&options);
  if (options.mode == CAPTURE_VIDEO && !video_available()) return 2;
  return capture_run(&options);
}
