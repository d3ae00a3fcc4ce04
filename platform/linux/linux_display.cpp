// linux_display.cpp -- full screen through SDL: the display switched to the frame's size where it really switches, else the desktop's own mode
#include "platform/linux/linux_local.h"
#include <stdio.h>
#include <string.h>

// A window made full screen is watched until its size has stayed put this long, or at most the limit.
enum { SETTLE_QUIET_MS = 150, SETTLE_LIMIT_MS = 1000 };

static char switch_refused[320];  // why the display was not switched, for the line that says so

// The display's own mode of width x height with `bits`-bit pixels; 1 when it has one.
static int display_mode_find(int width, int height, int bits, SDL_DisplayMode *found) {
  for (int i = 0; i < SDL_GetNumDisplayModes(0); i++) {
    SDL_DisplayMode mode;
    if (SDL_GetDisplayMode(0, i, &mode) != 0) continue;
    if (mode.w == width && mode.h == height && (int)SDL_BYTESPERPIXEL(mode.format) * 8 == bits) {
      *found = mode;
      return 1;
    }
  }
  return 0;
}

int display_mode_now(SDL_Window *window, SDL_DisplayMode *now) {
  int display = window != NULL ? SDL_GetWindowDisplayIndex(window) : 0;
  return display >= 0 && SDL_GetCurrentDisplayMode(display, now) == 0;
}

// The window's drawable once the desktop has answered. A desktop that sizes a full-screen window
// itself may do so after it was shown, so the size is watched until it has stayed put a while.
static void display_window_settled(SDL_Window *window, int *width, int *height) {
  Uint32 start = SDL_GetTicks(), changed = start;
  SDL_GL_GetDrawableSize(window, width, height);
  while (SDL_GetTicks() - changed < SETTLE_QUIET_MS && SDL_GetTicks() - start < SETTLE_LIMIT_MS) {
    SDL_Delay(5);
    SDL_PumpEvents();
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window, &w, &h);
    if (w != *width || h != *height) changed = SDL_GetTicks();
    *width = w;
    *height = h;
  }
}

// 1 when the display runs width x height now and the shown window came out that size: a window
// manager may still size a full-screen window as it likes.
static int display_mode_took(SDL_Window *window, int width, int height) {
  SDL_DisplayMode now;
  if (!display_mode_now(window, &now) || now.w != width || now.h != height) {
    snprintf(switch_refused, sizeof switch_refused, "the display did not switch to %dx%d", width, height);
    return 0;
  }
  int w = 0, h = 0;
  display_window_settled(window, &w, &h);
  if (w == width && h == height) return 1;
  snprintf(switch_refused, sizeof switch_refused, "the window came out %dx%d on the display switched to %dx%d",
           w, h, width, height);
  return 0;
}

// A reason when the display cannot switch modes for real; null when it may. A Wayland desktop
// keeps its mode; XWayland, the X server beside it, names its outputs XWAYLAND<n> and only
// pretends to switch, to the asking client alone.
static const char *display_switch_impossible(SDL_Window *window) {
  if (strcmp(SDL_GetCurrentVideoDriver(), "wayland") == 0) return "a Wayland desktop keeps its own display mode";
  const char *name = SDL_GetDisplayName(SDL_GetWindowDisplayIndex(window));
  if (name != NULL && strncmp(name, "XWAYLAND", 8) == 0) return "XWayland only pretends to switch display modes";
  return NULL;
}

int display_mode_switch(SDL_Window *window, int width, int height, int bits) {
  SDL_DisplayMode mode;
  const char *impossible = display_switch_impossible(window);
  if (impossible != NULL) {
    snprintf(switch_refused, sizeof switch_refused, "%s", impossible);
    return 0;
  }
  if (!display_mode_find(width, height, bits, &mode)) {
    snprintf(switch_refused, sizeof switch_refused, "the display offers no %dx%d mode", width, height);
    return 0;
  }
  if (SDL_SetWindowDisplayMode(window, &mode) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
    snprintf(switch_refused, sizeof switch_refused, "the switch to %dx%d failed: %s", width, height, SDL_GetError());
    SDL_SetWindowFullscreen(window, 0);
    return 0;
  }
  SDL_ShowWindow(window);
  if (display_mode_took(window, width, height)) return 1;
  SDL_SetWindowFullscreen(window, 0);
  return 0;
}

// The window first takes the desktop's size: a desktop without a window manager leaves a
// full-screen window the size it was made.
int display_fill_desktop(SDL_Window *window, int width, int height) {
  SDL_DisplayMode desktop;
  int display = SDL_GetWindowDisplayIndex(window);
  if (display < 0 || SDL_GetDesktopDisplayMode(display, &desktop) != 0) desktop.w = desktop.h = 0;
  if (desktop.w > 0 && desktop.h > 0) SDL_SetWindowSize(window, desktop.w, desktop.h);
  if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
    fprintf(stderr, "xmas2004: playing in a window, as %s and full screen failed: %s\n", switch_refused,
            SDL_GetError());
    SDL_SetWindowSize(window, width, height);
    return 0;
  }
  SDL_ShowWindow(window);
  fprintf(stderr, "xmas2004: full screen at the desktop's own %dx%d with the picture scaled to fit, as %s\n",
          desktop.w, desktop.h, switch_refused);
  return 1;
}
