// win_display.cpp -- full screen on Windows: the display switched to the frame's size, else a borderless window over the desktop
#include "platform/platform.h"
#include "platform/win32/win_local.h"
#include <stdio.h>
#include <stdlib.h>

static LONG switch_result = DISP_CHANGE_SUCCESSFUL;  // the last switch's answer, for the line that says why not
static int restore_registered;

// A process that ends without window_destroy still gives the display its own mode back.
static void display_restore_at_exit(void) {
  if (fullscreen_active) ChangeDisplaySettingsA(NULL, 0);
  fullscreen_active = 0;
}

// A temporary switch of the display, undone by window_destroy or when the process ends.
int display_mode_set(int width, int height, int bits) {
  DEVMODEA mode;
  ZeroMemory(&mode, sizeof mode);
  mode.dmSize = sizeof mode;
  mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
  mode.dmBitsPerPel = (DWORD)bits;
  mode.dmPelsWidth = (DWORD)width;
  mode.dmPelsHeight = (DWORD)height;
  if (!restore_registered) restore_registered = atexit(display_restore_at_exit) == 0;
  switch_result = ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
  return switch_result == DISP_CHANGE_SUCCESSFUL;
}

// The last frame has gone from the screen before the display changes back.
void display_mode_restore(void) {
  if (!fullscreen_active) return;
  Sleep(300);
  ChangeDisplaySettingsA(NULL, 0);
  fullscreen_active = 0;
}

WindowPlace window_place_titled(int width, int height) {
  WindowPlace place = {WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, CW_USEDEFAULT, CW_USEDEFAULT, width, height, 0};
  RECT rect = {0, 0, width, height};
  AdjustWindowRect(&rect, place.style, FALSE);
  place.width = rect.right - rect.left;
  place.height = rect.bottom - rect.top;
  return place;
}

WindowPlace window_place_switched(int width, int height) {
  WindowPlace place = {WS_POPUP, WS_EX_TOPMOST, 0, 0, width, height, 1};
  return place;
}

static void display_refusal(char *reason, size_t size, int width, int height) {
  if (switch_result == DISP_CHANGE_BADMODE) snprintf(reason, size, "the display offers no %dx%d mode", width, height);
  else snprintf(reason, size, "the switch to %dx%d failed (%ld)", width, height, (long)switch_result);
}

WindowPlace window_place_desktop(int width, int height) {
  int desktop_width = GetSystemMetrics(SM_CXSCREEN), desktop_height = GetSystemMetrics(SM_CYSCREEN);
  char reason[128], line[256];
  display_refusal(reason, sizeof reason, width, height);
  if (desktop_width <= 0 || desktop_height <= 0) {
    snprintf(line, sizeof line, "playing in a window, as %s and the desktop's size is unknown", reason);
    platform_say(line);
    return window_place_titled(width, height);
  }
  snprintf(line, sizeof line, "full screen at the desktop's own %dx%d with the picture scaled to fit, as %s",
           desktop_width, desktop_height, reason);
  platform_say(line);
  WindowPlace place = {WS_POPUP, WS_EX_TOPMOST, 0, 0, desktop_width, desktop_height, 1};
  return place;
}
