// web_live.cpp -- the live run in the page: the loading screen, the pause, then every frame at the music position
#include "platform/web/web_live.h"
#include "platform/web/ff.h"
#include "platform/web/web_sound.h"
#include "platform/platform.h"
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "runtime/music.h"
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>

enum { LIVE_PAUSE_MS = 500 };  // between the loading screen and the music, as on the desktop
enum { LIVE_SHADER_BUDGET_MS = 8 };  // of each loading frame, for building shaders
// A frame after the tab was hidden counts as one display refresh at 60 Hz, the longest a desktop
// frame is paced to, not as the hidden time: every per-frame step of the scenes stays its size.
static const double LIVE_SHOWN_AGAIN_FRAME_S = 1.0 / 60.0;
enum { LIVE_LOADING, LIVE_PAUSE, LIVE_PLAYING };

// The frame loop's place in the run; one frame is one call from the browser.
struct WebLive {
  int phase;
  int frames;             // frames drawn so far
  double pause_end;       // emscripten_get_now() at which the music starts
  const SceneEntry *entry;
  int elapsed_ms, frame_ms;
  int hidden;             // the tab was hidden since the last frame
};

static WebLive live;

// The page (web/page.js) hears of the first frame and of the end; without it, the title says so.
EM_JS(void, live_page_first_frame, (void), {
  if (typeof XmasPage !== 'undefined') XmasPage.frameDrawn();
});
EM_JS(void, live_page_frame_ms, (int ms), {
  if (typeof XmasPage !== 'undefined') XmasPage.frameTimed(ms);
});
EM_JS(void, live_page_ended, (int code), {
  if (typeof XmasPage !== 'undefined') XmasPage.ended(code);
  else document.title = 'ended';
});

// The run's keys are let go with its canvas, so a run played again is the only one listening.
static void live_end(int code) {
  emscripten_cancel_main_loop();
  music_close();
  arena_release();
  window_destroy();
  emscripten_html5_remove_all_event_listeners();
  live_page_ended(code);
}

// The shaders of the states the demo draws with are built behind the loading screen and the
// pause, a few each frame, so that no scene waits for one.
static void live_shaders_prepare(void) {
  double until = emscripten_get_now() + LIVE_SHADER_BUDGET_MS;
  while (emscripten_get_now() < until && ff_program_prepare_next()) {
  }
}

static void live_loading_frame(void) {
  live_shaders_prepare();
  int more = loading_frame();
  if (live.frames++ == 0) live_page_first_frame();
  if (quit_flag) return live_end(loading_succeeded() ? 0 : 1);
  if (more) return;
  live.phase = LIVE_PAUSE;
  live.pause_end = emscripten_get_now() + LIVE_PAUSE_MS;
}

// The main loop's frame: the music position read once, the entry it falls in, then its effects.
static void live_playing_frame(void) {
  window_pump_messages();
  if (quit_flag || live.entry->effect_count == 0) return live_end(0);
  uint32_t music_ms = music_position_ms();
  live.entry = scene_advance(live.entry, music_ms);
  scene_run(live.entry, (int)music_ms, live.elapsed_ms, live.frame_ms);
  window_swap();
  clock_mark();
  live.frame_ms = frame_ms_from_seconds(live.hidden ? LIVE_SHOWN_AGAIN_FRAME_S : clock_last_frame());
  live.hidden = 0;
  live.elapsed_ms += live.frame_ms;
  live_page_frame_ms(live.frame_ms);
}

static EM_BOOL live_visibility_changed(int type, const EmscriptenVisibilityChangeEvent *event, void *user) {
  if (event->hidden) live.hidden = 1;
  return EM_FALSE;
}

// The canvas keeps the loading screen's last frame while the pause runs.
static void live_pause_frame(void) {
  window_pump_messages();
  if (quit_flag) return live_end(0);
  live_shaders_prepare();
  if (emscripten_get_now() < live.pause_end) return;
  music_play();
  clock_start();
  live.entry = timeline;
  live.phase = LIVE_PLAYING;
  live_playing_frame();
}

static void live_frame(void) {
  if (live.phase == LIVE_LOADING) live_loading_frame();
  else if (live.phase == LIVE_PAUSE) live_pause_frame();
  else live_playing_frame();
}

static int live_failure(const char *text) {
  fprintf(stderr, "xmas2004: %s\n", text);
  live_page_ended(1);
  return 1;
}

int web_live_main(void) {
  web_sound_use_page();
  if (!window_create(640, 480, 32, 0, "we are gzrm44tokqlwe")) return live_failure(platform_last_error());
  int window_failed = 0;
  const char *failed = demo_prepare(&window_failed);
  if (failed != NULL) return live_failure(failed);
  live = WebLive();
  live.phase = LIVE_LOADING;
  loading_start(precalc_list);
  emscripten_set_visibilitychange_callback(NULL, EM_FALSE, live_visibility_changed);
  emscripten_set_main_loop(live_frame, 0, 0);
  return 0;
}
