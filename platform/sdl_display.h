// sdl_display.h -- full screen: the display switched to the frame's size where it really switches, else the desktop's own mode
#pragma once
#include <SDL.h>

// The mode the window's display runs now; 0 when it cannot be read.
int display_mode_now(SDL_Window *window, SDL_DisplayMode *now);
// Puts the window full screen on its display switched to width x height at `bits` bits; 1 only
// when the display really runs that mode and the window came out that size. Otherwise the
// window is left windowed and display_fill_desktop's line will say why.
int display_mode_switch(SDL_Window *window, int width, int height, int bits);
// Full screen at the desktop's own mode, for a frame to be scaled to fit, said on one line of
// stderr with the reason the display was not switched; 0 when not even that can be had, and
// the window stays a titled width x height window.
int display_fill_desktop(SDL_Window *window, int width, int height);
