// flashes.h -- counts general and red flashes per second in rendered frames, as broadcasters do
#pragma once
#include <stdio.h>

// The worst one-second window: flashes in it (halves count a transition whose opposite falls
// outside the window) and where it starts.
struct FlashWindow {
  double general;
  double red;
  long start_ms;
};

// Clears the count for `frames` frames of width x height pixels, with room made for all of them:
// nothing grows while the frames are taken.
void flashes_start(int width, int height, long frames);
// Takes one frame, RGB bytes in sRGB (rows in any order), shown from `ms` on.
void flashes_frame(const unsigned char *rgb, long ms);
// The window with the most general flashes (ties: the most red), over the frames taken.
FlashWindow flashes_worst(void);
// Prints each second's worst window, the spans above three flashes a second, and last
// `worst second: G general and R red flashes, from MS ms`; 1 when printed.
int flashes_report(FILE *out);
