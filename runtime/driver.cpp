// driver.cpp -- the desktop program's life from the start prompt to shutdown, and its main loop
#include "runtime/driver.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
#include "runtime/loading.h"
#include "runtime/music.h"
#include "runtime/prompt.h"
#include "runtime/test_hooks.h"
#include "platform/platform.h"

double frame_period;
void (*main_loop_frame_hook)(uint32_t music_ms);
void (*main_loop_shown_hook)(void);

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

void main_loop(const SceneEntry *first) {
  FrameState frame = frame_start(first, 0);
  while (!quit_flag && frame.entry->effect_count != 0) {
    demo_pump();
    uint32_t music_ms = music_position_ms();
    if (main_loop_frame_hook) main_loop_frame_hook(music_ms);
    frame_step(&frame, music_ms);
    window_swap();
    if (main_loop_shown_hook) main_loop_shown_hook();
    frame_pace();
    clock_mark();
    frame_took(&frame, frame_ms_from_seconds(clock_last_frame()));
  }
}

// The pause between the loading screen and the music; the window still answers its close box.
static void startup_pause(int ms) {
  int64_t hz = 1, start = 0, now = 0;
  timer_frequency(&hz);
  timer_count(&start);
  do {
    demo_pump();
    timer_sleep_ms(5);
    timer_count(&now);
  } while (now - start < hz * ms / 1000);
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
  demo_window_open(fullscreen);
  int window_failed = 0;
  const char *failed = demo_prepare(&window_failed);
  if (failed != NULL) return window_failed ? start_failure(failed) : prepare_failed(failed);
  frame_period = frame_period_for(refresh_rate);
  int loaded = 1;
  if (!quit_flag) loaded = loading_run(precalc_list);
  if (!quit_flag) startup_pause(500);  // Esc during the loading ends it there
  if (!quit_flag) {
    music_play();
    demo_pump();  // a close or an Esc while the sound was being chosen ends the run here
    clock_start();
    main_loop(timeline);
  }
  demo_close();
  if (!loaded) return startup_step_failed("a precalc step failed");
  return 0;
}

int demo_main(void) {
  int fullscreen = prompt_fullscreen();
  return fullscreen < 0 ? 1 : demo_run(fullscreen);
}
