// loading.cpp -- the loading screen: one precalc step per frame behind a progress bar, then a fade
#include "runtime/loading.h"
#include "gfx/screen.h"
#include "gfx/gl.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "runtime/demo.h"
#include "runtime/test_hooks.h"

enum { FADE_FRAMES = 64 };

struct LoadingState {
  uint32_t step_index;  // next precalc step to run
  int finished;         // 1 once every step has run
  float bar_width;      // pixels
  float step_width;     // pixels added per step
  int fade_counter;     // fade frames still to draw
};

static const char *const loading_lines[] = {
    "The amusing part is the fact that this screen is here for such a short",
    "time. The other problem, of course, is that you probably won't have",
    "enough time to read this so why bother writing anything here at all?",
    "And just what the fuck does a turaffe look like, anyway?",
};

void (*loading_frame_hook)(void);

static void loading_quad(float left, float top, float right, float bottom) {
  glBegin(GL_QUADS);
  glVertex2f(left, top);
  glVertex2f(right, top);
  glVertex2f(right, bottom);
  glVertex2f(left, bottom);
  glEnd();
}

// Pushes every attribute, to be popped after the swap, and clears to a flat pixel-space frame.
static void loading_frame_begin(void) {
  screen_begin_2d(GL_FLAT, 640, 480);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// Draws the bar, the text and, once every step has run, the fade, which counts down one frame.
static void loading_frame_draw(LoadingState *state) {
  loading_frame_begin();
  glColor4f(1, 1, 1, 1);
  loading_quad(0, 200, state->bar_width, 280);
  for (int i = 0; i < 4; i++) text_draw_80x30(2.0f, 2.0f + i, loading_lines[i], 255, 255, 255, 255);
  // Black at alpha a leaves every pixel at its colour times a.
  glBlendFunc(GL_ONE, GL_SRC_ALPHA);
  glEnable(GL_BLEND);
  if (!state->finished) return;
  glColor4f(0, 0, 0, state->fade_counter * 0.015625f);
  loading_quad(0, 0, 640, 480);  // in the text's 80x30 projection, so far past every edge
  state->fade_counter--;
}

// Runs the next precalc step; 0 when it failed. The bar grows either way.
static int loading_step(LoadingState *state, const PrecalcList *list) {
  int worked = list->steps[state->step_index]() != 0;
  if (!worked) quit_flag = 1;
  state->step_index++;
  if (state->step_index >= list->count) state->finished = 1;
  state->bar_width += state->step_width;
  return worked;
}

static LoadingState loading;
static const PrecalcList *loading_list;
static int loading_failed;

void loading_start(const PrecalcList *list) {
  // An empty list would have no step to run: it goes straight to the fade.
  loading = {0, list->count == 0, 0.0f, list->count ? 640.0f / list->count : 0.0f, FADE_FRAMES};
  loading_list = list;
  loading_failed = 0;
}

// Esc or the close box, seen before the frame, ends the loading there: no further frame or step.
int loading_frame(void) {
  demo_pump();
  if (quit_flag) return 0;
  loading_frame_draw(&loading);
  if (loading_frame_hook) loading_frame_hook();
  window_swap();
  glPopAttrib();
  if (!loading.finished && !loading_step(&loading, loading_list)) loading_failed = 1;
  return !quit_flag && loading.fade_counter > 0;
}

int loading_succeeded(void) { return !loading_failed; }

int loading_run(const PrecalcList *list) {
  loading_start(list);
  while (loading.fade_counter > 0 && loading_frame()) {
  }
  return loading_succeeded();
}
