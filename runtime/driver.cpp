// driver.cpp -- the program's life from the start prompt to shutdown, and the main loop
#include "runtime/driver.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/loading.h"
#include "runtime/music.h"
#include "runtime/prompt.h"
#include "gfx/extensions.h"
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include <math.h>
#include <stdio.h>

int quit_flag;
double frame_period;
void (*main_loop_frame_hook)(uint32_t music_ms);
void (*main_loop_shown_hook)(void);

static const char *const window_title = "we are gzrm44tokqlwe";
static const char *const failure_caption = "CRRRRAPPPP!!";

double frame_period_for(double refresh_hz) {
  double rate = refresh_hz;
  if (!(rate >= 60.0)) rate = 60.0;  // also catches a rate that is not a number
  return 1.0 / rate;
}

int frame_ms_from_seconds(double seconds) { return (int)(seconds * 1000.0); }

void main_loop(const SceneEntry *first) {
  const SceneEntry *entry = first;
  int elapsed_ms = 0, frame_ms = 0;
  while (!quit_flag && entry->effect_count != 0) {
    window_pump_messages();
    uint32_t music_ms = music_position_ms();
    if (main_loop_frame_hook) main_loop_frame_hook(music_ms);
    entry = scene_advance(entry, music_ms);
    scene_run(entry, (int)music_ms, elapsed_ms, frame_ms);
    window_swap();
    if (main_loop_shown_hook) main_loop_shown_hook();
    while (clock_since_mark() <= frame_period) clock_yield();
    clock_mark();
    frame_ms = frame_ms_from_seconds(clock_last_frame());
    elapsed_ms += frame_ms;
  }
}

// The pause between the loading screen and the music; the window still answers its close box.
static void startup_pause(int ms) {
  int64_t hz = 1, start = 0, now = 0;
  clock_counter_frequency(&hz);
  clock_counter(&start);
  do {
    window_pump_messages();
    clock_sleep_ms(5);
    clock_counter(&now);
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
  arena_release();
  window_destroy();
  window_class_unregister();
  return startup_step_failed(what);
}

const char *demo_prepare(int *window_failed) {
  *window_failed = 1;
  if (!rtt_init()) return "raaaaa";
  if (!has_gl_extension("GL_ARB_texture_cube_map")) return "extension missing -> abort (haha)";
  *window_failed = 0;
  frame_period = frame_period_for(refresh_rate);
  if (!arena_init()) return "cannot allocate the scratch arena";
  if (!precalc_list_build()) return "cannot build the precalc list";
  if (!timeline_build()) return "cannot build the timeline";
  if (!font_build()) return "cannot build the font";
  return NULL;
}

int demo_run(int fullscreen) {
  window_class_register();
  window_create(640, 480, 32, fullscreen, window_title);
  int window_failed = 0;
  const char *failed = demo_prepare(&window_failed);
  if (failed != NULL) return window_failed ? start_failure(failed) : prepare_failed(failed);
  int loaded = 1;
  if (!quit_flag) loaded = loading_run(precalc_list);
  if (!quit_flag) startup_pause(500);  // Esc during the loading ends it there
  if (!quit_flag) {
    music_play();
    clock_start();
    main_loop(timeline);
  }
  music_close();
  arena_release();
  window_destroy();
  window_class_unregister();
  if (!loaded) return startup_step_failed("a precalc step failed");
  return 0;
}

int demo_main(void) {
  int fullscreen = prompt_fullscreen();
  return fullscreen < 0 ? 1 : demo_run(fullscreen);
}
