// web_main_live.cpp -- the live run in the page: the demo's run, one frame in each animation frame, and what the page hears of it
#include "platform/web/ff.h"
#include "platform/web/web_local.h"
#include "platform/platform.h"
#include "runtime/demo.h"
#include "runtime/run.h"
#include <emscripten/emscripten.h>
#include <emscripten/html5.h>
#include <stdio.h>

enum { LIVE_SHADER_BUDGET_MS = 8 };  // of each loading frame, for building shaders

static int live_frames;  // frames drawn so far
static int live_hidden;  // the tab was hidden since the last frame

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

static void live_end(void) {
  emscripten_cancel_main_loop();
  demo_close();
  live_page_ended(run_succeeded() ? 0 : 1);
}

// The shaders of the states the demo draws with are built behind the loading screen and the
// pause, a few each frame, so that no scene waits for one.
static void live_shaders_prepare(void) {
  if (run_phase() == RUN_PLAYING) return;
  double until = emscripten_get_now() + LIVE_SHADER_BUDGET_MS;
  while (emscripten_get_now() < until && ff_program_prepare_next()) {
  }
}

static void live_frame(void) {
  live_shaders_prepare();
  if (!run_frame()) return live_end();
  if (live_frames++ == 0) live_page_first_frame();
  if (run_phase() != RUN_PLAYING) return;
  run_frame_end(live_hidden);
  live_hidden = 0;
  live_page_frame_ms(run_frame_ms());
}

static EM_BOOL live_visibility_changed(int type, const EmscriptenVisibilityChangeEvent *event, void *user) {
  if (event->hidden) live_hidden = 1;
  return EM_FALSE;
}

int web_live_main(void) {
  web_sound_use_page();
  int window_failed = 0;
  const char *failed = demo_start(0, 1, &window_failed);
  if (failed != NULL) {
    fprintf(stderr, "xmas2004: %s\n", failed);
    live_page_ended(1);
    return 1;
  }
  run_start(precalc_list);
  emscripten_set_visibilitychange_callback(NULL, EM_FALSE, live_visibility_changed);
  emscripten_set_main_loop(live_frame, 0, 0);
  return 0;
}
