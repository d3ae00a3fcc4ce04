// web_window.cpp -- the browser's side of the window contract: the canvas, its WebGL 2 context and its keys
#include "platform/platform.h"
#include "platform/web/ff.h"
#include "platform/window_gl.h"
#include "gfx/gl.h"
#include <emscripten/html5.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

double refresh_rate;

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE canvas_context;
static int window_quit_seen;  // Esc pressed since the pump last reported it
static char platform_error[128];

static const char *const canvas_selector = "#canvas";

const char *platform_last_error(void) { return platform_error; }
void platform_say(const char *line) { fprintf(stderr, "xmas2004: %s\n", line); }

// A held key repeats: the Esc held since it answered the page's question is no Esc of the run.
static EM_BOOL window_key_down(int type, const EmscriptenKeyboardEvent *event, void *user) {
  if (strcmp(event->key, "Escape") != 0) return EM_FALSE;
  if (!event->repeat) window_quit_seen = 1;
  return EM_TRUE;
}

// The page's keys are the run's while it lasts.
void window_class_register(void) {
  window_quit_seen = 0;
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, NULL, EM_TRUE, window_key_down);
}

// The run's keys are let go with its canvas, so a run played again is the only one listening.
void window_class_unregister(void) { emscripten_html5_remove_all_event_listeners(); }

// A canvas without alpha, antialiasing or a cleared buffer between frames, as a desktop window is.
static int window_context_create(void) {
  EmscriptenWebGLContextAttributes attributes;
  emscripten_webgl_init_context_attributes(&attributes);
  attributes.alpha = EM_FALSE;
  attributes.depth = EM_TRUE;
  attributes.antialias = EM_FALSE;
  attributes.preserveDrawingBuffer = EM_TRUE;
  attributes.majorVersion = 2;
  attributes.minorVersion = 0;
  canvas_context = emscripten_webgl_create_context(canvas_selector, &attributes);
  if (canvas_context <= 0) {
    snprintf(platform_error, sizeof platform_error, "no WebGL 2 on this page");
    return 0;
  }
  return emscripten_webgl_make_context_current(canvas_context) == EMSCRIPTEN_RESULT_SUCCESS;
}

int window_create(int width, int height, int bits, int fullscreen, const char *title) {
  emscripten_set_canvas_element_size(canvas_selector, width, height);
  if (!window_context_create() || !ff_init()) return 0;
  window_gl_defaults();
  glViewport(0, 0, width, height);
  return 1;
}

void window_destroy(void) {
  if (canvas_context > 0) emscripten_webgl_destroy_context(canvas_context);
  canvas_context = 0;
}

// Keys arrive through their callback between frames.
int window_pump_messages(void) {
  int quit = window_quit_seen;
  window_quit_seen = 0;
  return quit;
}

void window_swap(void) { ff_flush(); }  // the browser shows the canvas when the frame callback returns

GlContext gl_context_create_shared(void) { return (GlContext)(intptr_t)ff_context_create(); }
int gl_context_make_current(GlContext context) { return ff_context_make_current((int)(intptr_t)context); }
void *gl_proc_address(const char *name) { return ff_proc_address(name); }

const char *window_system_extensions(void) { return NULL; }
