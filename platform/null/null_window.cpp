// null_window.cpp -- the null system's window and boxes: none can be made, so a run ends at its first start-up step
#include "platform/platform.h"

double refresh_rate;

static const char *null_error = "";

const char *platform_last_error(void) { return null_error; }

void window_class_register(void) {}
void window_class_unregister(void) {}
void window_set_hidden(int hidden) {}
int platform_display_reachable(void) { return 1; }  // the run finds out at window_create

int window_create(int width, int height, int bits, int fullscreen, const char *title) {
  null_error = "the null system has no window";
  return 0;
}

// The question goes to the terminal, or the run plays in a window, as where no box can be shown.
int platform_ask_yes_no(const char *text, const char *caption) {
  null_error = "the null system has none";
  return PROMPT_FAILED;
}

void platform_message(const char *text, const char *caption) {}

void window_destroy(void) {}
int window_pump_messages(void) { return 0; }
void window_swap(void) {}

GlContext gl_context_create_shared(void) { return NULL; }
int gl_context_make_current(GlContext context) { return context == NULL; }
void *gl_proc_address(const char *name) { return NULL; }
const char *window_system_extensions(void) { return NULL; }
