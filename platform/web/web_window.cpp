// web_window.cpp -- the browser's side of the window contract: the canvas, its WebGL 2 context and its keys
#include "platform/platform.h"
#include "platform/web/ff.h"
#include "runtime/driver.h"
#include "gfx/gl.h"
#include <emscripten/html5.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

int fullscreen_active;
double refresh_rate;

static EMSCRIPTEN_WEBGL_CONTEXT_HANDLE canvas_context;
static char platform_error[128];

static const char *const canvas_selector = "#canvas";

const char *platform_last_error(void) { return platform_error; }

// The page asks its own question; here the answer is always "in the page".
int platform_ask_yes_no(const char *text, const char *caption) { return PROMPT_NO; }

void platform_message(const char *text, const char *caption) { fprintf(stderr, "%s: %s\n", caption, text); }
int platform_display_reachable(void) { return 1; }
void platform_say(const char *line) { fprintf(stderr, "xmas2004: %s\n", line); }
int platform_stderr_mute(void) { return -1; }
void platform_stderr_restore(int saved) {}

void window_class_register(void) {}
void window_class_unregister(void) {}
int display_mode_set(int width, int height, int bits) { return 0; }
void window_set_hidden(int hidden) {}

// A held key repeats: the Esc held since it answered the page's question is no Esc of the run.
static EM_BOOL window_key_down(int type, const EmscriptenKeyboardEvent *event, void *user) {
  if (strcmp(event->key, "Escape") != 0) return EM_FALSE;
  if (!event->repeat) quit_flag = 1;
  return EM_TRUE;
}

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
  emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_DOCUMENT, NULL, EM_TRUE, window_key_down);
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glViewport(0, 0, width, height);
  return 1;
}

void window_destroy(void) {
  if (canvas_context > 0) emscripten_webgl_destroy_context(canvas_context);
  canvas_context = 0;
}

void window_pump_messages(void) {}  // keys arrive through their callback between frames
void window_swap(void) { ff_flush(); }  // the browser shows the canvas when the frame callback returns

GlContext gl_context_create_shared(void) { return (GlContext)(intptr_t)ff_context_create(); }
int gl_context_make_current(GlContext context) { return ff_context_make_current((int)(intptr_t)context); }
void *gl_proc_address(const char *name) { return ff_proc_address(name); }

const char *window_system_extensions(void) { return NULL; }

// The layer's render targets are its own framebuffer objects.
GlBuffer gl_buffer_create(int width, int height, int mipmapped) { return NULL; }
int gl_buffer_make_current(GlBuffer buffer) { return 0; }
int gl_buffer_bind_image(GlBuffer buffer) { return 0; }
int gl_buffer_release_image(GlBuffer buffer) { return 0; }

void window_post_event(int kind) {
  if (kind == WINDOW_EVENT_ESCAPE || kind == WINDOW_EVENT_CLOSE) quit_flag = 1;
}
