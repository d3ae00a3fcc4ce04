// driver.cpp -- the desktop program's life from the start prompt to shutdown, and its main loop
#include "runtime/driver.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/gentle.h"
#include "runtime/prompt.h"
#include "runtime/run.h"
#include "platform/platform.h"
#include <stdio.h>
#include <string.h>

double frame_period;

static const char *const failure_caption = "CRRRRAPPPP!!";

double frame_period_for(double refresh_hz) {
  double rate = refresh_hz;
  if (!(rate >= 60.0)) rate = 60.0;  // also catches a rate that is not a number
  return 1.0 / rate;
}

// Waits until one period has passed since the last mark: asleep for most of it, then yielding,
// so the next frame starts within a fraction of a millisecond of the period's end.
static void frame_pace(void) {
  timer_nap(frame_period - clock_since_mark());
  while (clock_since_mark() <= frame_period) timer_yield();
}

// What the desktop does between two frames of the run: the loading screen's frames follow each
// other at the swap's pace, the pause looks again every few milliseconds, the playing frames
// are paced to one refresh.
static void driver_wait(void) {
  if (run_phase() == RUN_PAUSE) timer_sleep_ms(5);
  if (run_phase() == RUN_PLAYING) frame_pace();
}

static void driver_loop(void) {
  while (run_frame()) {
    driver_wait();
    run_frame_end(0);
  }
}

void main_loop(const SceneEntry *first) {
  run_start_playing(first);
  driver_loop();
}

static int start_failure(const char *text) {
  platform_say(text);
  platform_message(text, failure_caption);
  window_destroy();
  return 1;
}

static int startup_step_failed(const char *what) {
  platform_say(what);
  return 1;
}

// A start-up step failed after the window was made: the display's mode and the cursor are
// given back before the line is said.
static int prepare_failed(const char *what) {
  demo_close();
  return startup_step_failed(what);
}

int demo_run(int fullscreen) {
  int window_failed = 0;
  const char *failed = demo_start(fullscreen, 0, &window_failed);
  if (failed != NULL) return window_failed ? start_failure(failed) : prepare_failed(failed);
  frame_period = frame_period_for(refresh_rate);
  run_start(precalc_list);
  driver_loop();
  demo_close();
  if (!run_succeeded()) return startup_step_failed("a precalc step failed");
  return 0;
}

// The usage, as --help and a wrong option say it; the manual page has the same words.
static const char *const demo_usage[] = {
    "usage: xmas2004 [--gentle]",
    "  --gentle  plays with fewer flashes: at most three general and three red in any second,",
    "            the picture softened where the demo flashes faster",
    "  --help    says this",
};

static int demo_usage_say(int code) {
  for (const char *line : demo_usage) platform_say(line);
  return code;
}

// 0 when the options are good, else the exit code.
static int demo_options(int argc, const char *const *argv) {
  for (int i = 1; i < argc; i++) {
    if (strcmp(argv[i], "--gentle") == 0) gentle_on = 1;
    else if (strcmp(argv[i], "--help") == 0) return -1;
    else {
      char line[160];
      snprintf(line, sizeof line, "unknown option: %.120s", argv[i]);
      platform_say(line);
      return 2;
    }
  }
  return 0;
}

int demo_main(int argc, const char *const *argv) {
  int bad = demo_options(argc, argv);
  if (bad) return demo_usage_say(bad < 0 ? 0 : bad);
  int fullscreen = prompt_fullscreen();
  return fullscreen < 0 ? 1 : demo_run(fullscreen);
}
