// demo.cpp -- a run of the demo in any loop: its window and tables, the viewer's close and Esc, the precalc without a loading screen, its shutdown
#include "runtime/demo.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/gentle.h"
#include "runtime/music.h"
#include "runtime/timeline.h"
#include "gfx/extensions.h"
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "platform/platform.h"

// Brings a run up, does its precalc and takes it down for whichever loop drives it. demo_start
// must return null before demo_precalc or demo_start_offline runs, because they walk the list
// built there.
int quit_flag;

static const char *const window_title = "we are gzrm44tokqlwe";

static int demo_window_open(int fullscreen) {
  window_class_register();
  return window_create(640, 480, 32, fullscreen, window_title);
}

static const char *demo_prepare(int *window_failed) {
  *window_failed = 1;
  // `window_failed` stays 1 across the two GL checks only. demo_run reads it to pick a message box
  // or a full demo_close with a plain line.
  if (!rtt_init()) return "raaaaa";
  if (!has_gl_extension("GL_ARB_texture_cube_map")) return "extension missing -> abort (haha)";
  *window_failed = 0;
  if (!arena_init()) return "cannot allocate the scratch arena";
  if (!precalc_list_build()) return "cannot build the precalc list";
  if (!timeline_build()) return "cannot build the timeline";
  if (!font_build()) return "cannot build the font";
  return NULL;
}

const char *demo_start(int fullscreen, int window_error_said, int *window_failed) {
  if (!demo_window_open(fullscreen) && window_error_said) {
    *window_failed = 1;
    return platform_last_error();
  }
  const char *failed = demo_prepare(window_failed);
  if (failed == NULL) gentle_prepare();
  return failed;
}

const char *demo_start_offline(double *step_seconds) {
  if (!demo_precalc(step_seconds)) return "a precalc step failed";
  music_play();
  return NULL;
}

void demo_pump(void) {
  if (!window_pump_messages()) return;
  // Set before music_stop and left set, so the quit outlasts the single pump that reports it.
  quit_flag = 1;
  music_stop();
}

int demo_precalc(double *step_seconds) {
  for (uint32_t step = 0; step < precalc_list->count; step++) {
    double started = clock_seconds_now();
    // The first failure ends the walk, leaving the remaining `step_seconds` entries unwritten.
    if (!precalc_list->steps[step]()) return 0;
    if (step_seconds != NULL) step_seconds[step] = clock_seconds_now() - started;
  }
  return 1;
}

void demo_close(void) {
  music_close();
  arena_release();
  window_destroy();
  // Must follow window_destroy: Windows refuses to unregister a class while a window of it exists.
  window_class_unregister();
}
