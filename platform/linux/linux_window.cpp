// linux_window.cpp -- the start prompt, message boxes, the window, its GL contexts and the event pump, through SDL on X11 or Wayland
#include "platform/desktop/frame_lead.h"
#include "platform/desktop/letterbox.h"
#include "platform/linux/linux_local.h"
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "platform/window_gl.h"
#include "gfx/gl.h"
#include <SDL.h>
#include <SDL_syswm.h>
#include <stdio.h>

int fullscreen_active;
double refresh_rate;

static SDL_Window *main_window;
static SDL_GLContext gl_context;
// Made by gl_context_create_shared; deleted after the window's context, since in the other order
// the driver keeps a little of the state it made for generating mipmaps.
static SDL_GLContext shared_contexts[8];
static int shared_context_count;
static int window_hidden;
static int cursor_hidden;
static int window_quit_seen;  // closed or Esc pressed since the pump last reported it
static int decorations_own;     // the title bar is drawn in this process, by libdecor on Wayland
static int decorations_exposed; // libdecor redrew them since the pump last looked
static char platform_error[256];

const char *platform_last_error(void) { return platform_error; }

static void platform_error_keep(void) {
  snprintf(platform_error, sizeof platform_error, "%s", SDL_GetError());
}

int platform_ask_yes_no(const char *text, const char *caption) {
  const SDL_MessageBoxButtonData buttons[] = {
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PROMPT_NO, "No"},
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PROMPT_YES, "Yes"},
  };
  SDL_MessageBoxData box = {SDL_MESSAGEBOX_INFORMATION, NULL, caption, text, 2, buttons, NULL};
  int answer = -1;
  if (SDL_ShowMessageBox(&box, &answer) != 0) {
    platform_error_keep();
    return PROMPT_FAILED;
  }
  return answer == PROMPT_YES ? PROMPT_YES : PROMPT_NO;  // a box closed unanswered, as Esc in it
}

void platform_message(const char *text, const char *caption) {
  if (window_hidden) return;  // nobody could answer a box on a hidden window
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, main_window);
}

void window_set_hidden(int hidden) { window_hidden = hidden; }

// Only drivers that show a window: when the display cannot be reached, SDL would otherwise fall
// back to drawing off screen and the demo would play unseen. SDL_VIDEODRIVER still rules.
static int window_video_init(void) {
  SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11,wayland");
  SDL_SetHint(SDL_HINT_VIDEO_HIGHDPI_DISABLED, "1");
  int saved = linux_stderr_mute();
  int ready = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  linux_stderr_restore(saved);
  if (!ready) platform_error_keep();
  return ready;
}

int platform_display_reachable(void) {
  if (!window_video_init()) return 0;
  SDL_QuitSubSystem(SDL_INIT_VIDEO);
  return 1;
}

void window_class_register(void) {
  SDL_setenv("SDL_VIDEO_X11_WMCLASS", window_class_name, 1);
  window_video_init();
}

static void window_gl_attributes(void) {
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
}

// A plain legacy context, as any GL 1.x driver gives: with no profile and no version above 2.x
// asked for, SDL makes it with glXCreateContext (or EGL without version attributes), where a
// context asked for by version fails on a driver older than that version. Only where the legacy
// call fails is a compatibility profile asked for.
static SDL_GLContext window_context_create(void) {
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 1);
  SDL_GLContext context = SDL_GL_CreateContext(main_window);
  if (context != NULL) return context;
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  context = SDL_GL_CreateContext(main_window);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
  return context;
}

// Swaps wait for the display's refresh; where the driver can tear late (GLX_EXT_swap_control_tear),
// a swap that missed its refresh is shown at once (-1) instead of a whole refresh later. SDL's
// Wayland driver has no such swap and is asked for 1, as is any driver whose -1 fails. Mesa's
// software GLX (Xvfb, XWayland without a GPU) lists no swap control at all: there neither call
// takes, and the main loop paces.
static void window_swap_at_refresh(void) {
  int tear = window_list_names(window_system_extensions(), "GLX_EXT_swap_control_tear");
  if (!tear || SDL_GL_SetSwapInterval(-1) != 0) SDL_GL_SetSwapInterval(1);
}

// On Wayland the compositor says when it showed each frame: the frame lead counts that too.
static void window_presented_open(void) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(main_window, &info) && info.subsystem == SDL_SYSWM_WAYLAND)
    presented_open(info.info.wl.display, info.info.wl.surface);
}

// The refresh rate of the mode the window's display runs now; 0 when unknown.
static double window_refresh_rate(void) {
  SDL_DisplayMode now;
  return display_mode_now(main_window, &now) ? (double)now.refresh_rate : 0.0;
}

enum { LETTERBOX_PREPARE, LETTERBOX_SHOW };

// Sets where the next frame is drawn, or lays the frame over the window, for the size the window
// has now; in the window's own context, whichever context is current.
static void window_letterbox(int step) {
  SDL_GLContext drawing = SDL_GL_GetCurrentContext();
  if (drawing != gl_context) SDL_GL_MakeCurrent(main_window, gl_context);
  int width = 0, height = 0;
  SDL_GL_GetDrawableSize(main_window, &width, &height);
  if (step == LETTERBOX_SHOW) letterbox_show(width, height);
  else letterbox_prepare(width, height);
  if (drawing != gl_context) SDL_GL_MakeCurrent(main_window, drawing);
}

// Full screen as asked: the display switched where it really switches, else the desktop filled
// at its own mode; a titled window only when neither can be had.
static void window_fullscreen(int width, int height, int bits) {
  fullscreen_active = display_mode_switch(main_window, width, height, bits);
  int filled = fullscreen_active || display_fill_desktop(main_window, width, height);
  if (filled) cursor_hidden = SDL_ShowCursor(SDL_DISABLE) >= 0;
}

// The window appears once it is full screen, or once full screen was given up.
int window_create(int width, int height, int bits, int fullscreen, const char *title) {
  fullscreen_active = 0;
  window_gl_attributes();
  // At the display's corner when full screen is asked for: a desktop without a window manager
  // leaves a full-screen window where it was made.
  int position = fullscreen && !window_hidden ? 0 : (int)SDL_WINDOWPOS_UNDEFINED;
  main_window = SDL_CreateWindow(title, position, position, width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
  if (main_window == NULL) {
    platform_error_keep();
    return 0;
  }
  decorations_own = SDL_strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0;
  if (fullscreen && !window_hidden) window_fullscreen(width, height, bits);
  if (!window_hidden) SDL_ShowWindow(main_window);
  gl_context = window_context_create();
  if (gl_context == NULL || SDL_GL_MakeCurrent(main_window, gl_context) != 0) {
    platform_error_keep();
    return 0;
  }
  window_swap_at_refresh();
  window_presented_open();
  refresh_rate = window_refresh_rate();
  window_gl_defaults();
  letterbox_init(width, height);
  window_letterbox(LETTERBOX_PREPARE);
  return 1;
}

void window_destroy(void) {
  presented_close();
  if (main_window != NULL) SDL_GL_MakeCurrent(main_window, NULL);
  if (gl_context != NULL) SDL_GL_DeleteContext(gl_context);
  gl_context = NULL;
  for (int i = 0; i < shared_context_count; i++) SDL_GL_DeleteContext(shared_contexts[i]);
  shared_context_count = 0;
  if (cursor_hidden) SDL_ShowCursor(SDL_ENABLE);
  cursor_hidden = 0;
  if (main_window != NULL) SDL_DestroyWindow(main_window);
  main_window = NULL;
  if (fullscreen_active) {
    SDL_Delay(300);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);  // gives the display back its own mode
  }
}

// Closing the window and Esc are reported; every other event is left alone. A closed window
// goes from the screen at once, though the demo still finishes its frame and shuts down.
static void window_proc(const SDL_Event *event) {
  int closed = event->type == SDL_QUIT ||
               (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE);
  int escaped = event->type == SDL_KEYDOWN && event->key.keysym.sym == SDLK_ESCAPE;
  if (closed && main_window != NULL) SDL_HideWindow(main_window);
  if (closed || escaped) window_quit_seen = 1;
  if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_EXPOSED) decorations_exposed = 1;
}

// Takes the Exposed events out of the queue; the other window events stay, in their order.
static void window_exposed_drop(void) {
  SDL_Event events[16];
  int count = SDL_PeepEvents(events, 16, SDL_GETEVENT, SDL_WINDOWEVENT, SDL_WINDOWEVENT);
  for (int i = 0; i < count; i++)
    if (events[i].window.event != SDL_WINDOWEVENT_EXPOSED) SDL_PushEvent(&events[i]);
}

// libdecor's title bar whole on a scaled output. libdecor 0.1.1 damages each decoration buffer
// after committing it, so a redraw reaches the screen with the damage of the redraw before: the
// first one at the output's scale repaints only the part the unscaled bar covered, half its width,
// and the rest shows what was there before. A redraw more, at that scale, repaints it all. libdecor
// redraws on a new title only, so the title is set twice; each redraw asks for an Exposed event at
// once (it follows an output's scale too), which is dropped, or every redraw would call the next.
static void window_decorations_redraw(void) {
  decorations_exposed = 0;
  if (!decorations_own || main_window == NULL) return;
  char title[256];
  snprintf(title, sizeof title, "%s", SDL_GetWindowTitle(main_window));
  SDL_SetWindowTitle(main_window, "");
  SDL_SetWindowTitle(main_window, title);
  window_exposed_drop();
}

int linux_window_events(void) {
  SDL_Event event;
  while (SDL_PollEvent(&event)) window_proc(&event);
  if (decorations_exposed) window_decorations_redraw();
  return window_quit_seen;
}

// Each frame begins here: the desktop may have resized the window since the last one.
int window_pump_messages(void) {
  int quit = linux_window_events();
  window_quit_seen = 0;
  if (main_window != NULL && gl_context != NULL) window_letterbox(LETTERBOX_PREPARE);
  return quit;
}

void window_swap(void) {
  if (main_window == NULL) return;
  if (letterbox_active()) window_letterbox(LETTERBOX_SHOW);
  presented_ask();
  SDL_GL_SwapWindow(main_window);
  presented_swapped(frame_lead_shown());
}

GlContext gl_context_create_shared(void) {
  if (main_window == NULL || gl_context == NULL) return NULL;
  if (shared_context_count == (int)(sizeof shared_contexts / sizeof shared_contexts[0])) return NULL;
  SDL_GL_MakeCurrent(main_window, gl_context);
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 1);
  SDL_GLContext shared = window_context_create();
  SDL_GL_SetAttribute(SDL_GL_SHARE_WITH_CURRENT_CONTEXT, 0);
  if (shared == NULL) platform_error_keep();
  else shared_contexts[shared_context_count++] = shared;
  SDL_GL_MakeCurrent(main_window, gl_context);
  window_swap_at_refresh();  // SDL's EGL (Wayland) sets the interval back to 0 with each new context
  return shared;
}

int gl_context_make_current(GlContext context) {
  if (main_window == NULL) return 0;
  return SDL_GL_MakeCurrent(main_window, context != NULL ? (SDL_GLContext)context : gl_context) == 0;
}

void *gl_proc_address(const char *name) { return SDL_GL_GetProcAddress(name); }

// The X11 connection SDL opened for the window; null when SDL runs on another system.
static Display *window_x11_display(void) {
  if (main_window == NULL) return NULL;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(main_window, &info) || info.subsystem != SDL_SYSWM_X11) return NULL;
  return info.info.x11.display;
}

// glXQueryExtensionsString, declared without GLX's header: (display, screen) -> list. Fetched on
// the first successful look-up and kept for the run; a failed fetch is tried again next time.
typedef const char *(*GlxExtensionsFn)(Display *display, int screen);
static GlxExtensionsFn glx_extensions_entry;
static const char *extensions_pretended;

void window_extensions_pretend(const char *list) { extensions_pretended = list; }

const char *window_system_extensions(void) {
  if (extensions_pretended != NULL) return extensions_pretended;
  if (glx_extensions_entry == NULL) {
    glx_extensions_entry = (GlxExtensionsFn)gl_proc_address("glXQueryExtensionsString");
    if (glx_extensions_entry == NULL) return NULL;
  }
  Display *display = window_x11_display();
  return display != NULL ? glx_extensions_entry(display, DefaultScreen(display)) : NULL;
}

void window_class_unregister(void) { SDL_Quit(); }

int window_swap_interval(void) { return SDL_GL_GetSwapInterval(); }

void window_post_event(int kind) {
  SDL_Event event;
  SDL_zero(event);
  if (kind == WINDOW_EVENT_CLOSE) {
    event.type = SDL_WINDOWEVENT;
    event.window.event = SDL_WINDOWEVENT_CLOSE;
    event.window.windowID = main_window ? SDL_GetWindowID(main_window) : 0;
  } else {
    event.type = SDL_KEYDOWN;
    event.key.keysym.sym = kind == WINDOW_EVENT_ESCAPE ? SDLK_ESCAPE : SDLK_SPACE;
  }
  SDL_PushEvent(&event);
}
