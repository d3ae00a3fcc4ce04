// win_local.h -- what the Windows platform's files share: the window, its contexts and its placement
#pragma once
#include <windows.h>

extern int fullscreen_active;  // 1 when the display mode was changed for us
extern HWND main_window;
extern HDC window_dc;     // the window's own device context (the class has CS_OWNDC)
extern HGLRC gl_context;  // the window's context

void platform_error_keep(const char *what);  // the failed call and GetLastError, for platform_last_error
// A new context on `dc` sharing lists and textures with the window's; null when none can be made.
// window_destroy deletes it.
HGLRC window_context_shared(HDC dc);

// Where the window goes and how it looks.
struct WindowPlace {
  DWORD style, extended_style;
  int x, y, width, height;  // the outer rectangle
  int covers_screen;        // full screen: no border, on top, no cursor
};
WindowPlace window_place_titled(int width, int height);    // a titled window with a width x height client area
WindowPlace window_place_switched(int width, int height);  // full screen on the display switched to width x height
// Full screen at the desktop's own mode when the display did not switch, said on one line.
WindowPlace window_place_desktop(int width, int height);
// A temporary switch of the display to width x height at `bits` bits; 1 when it took.
int display_mode_set(int width, int height, int bits);
void display_mode_restore(void);  // the display's own mode back, if it was switched
