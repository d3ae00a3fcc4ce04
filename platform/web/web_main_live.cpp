// web_main_live.cpp -- the live run in the page: the loading screen, the pause, then every frame at the music position
#include "platform/web/ff.h"
#include "platform/web/web_local.h"
#include "platform/platform.h"
#include "runtime/clock.h"
#include "runtime/demo.h"
#include "runtime/frame.h"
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
  FrameState frame;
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

static void live_end(int code) {
  emscripten_cancel_main_loop();
  demo_close();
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
  demo_pump();
  if (quit_flag || live.frame.entry->effect_count == 0) return live_end(0);
  frame_step(&live.frame, music_position_ms());
  window_swap();
  clock_mark();
  frame_took(&live.frame, frame_ms_from_seconds(live.hidden ? LIVE_SHOWN_AGAIN_FRAME_S : clock_last_frame()));
  live.hidden = 0;
  live_page_frame_ms(live.frame.frame_ms);
}

static EM_BOOL live_visibility_changed(int type, const EmscriptenVisibilityChangeEvent *event, void *user) {
  if (event->hidden) live.hidden = 1;
  return EM_FALSE;
}

// The canvas keeps the loading screen's last frame while the pause runs.
static void live_pause_frame(void) {
  demo_pump();
  if (quit_flag) return live_end(0);
  live_shaders_prepare();
  if (emscripten_get_now() < live.pause_end) return;
  music_play();
  clock_start();
  live.frame = frame_start(timeline, 0);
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
  if (!demo_window_open(0)) return live_failure(platform_last_error());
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
