// desktop.h -- a private Wayland desktop for the tests: weston in an Xvfb of its own, XWayland beside it
#pragma once
#include "tests/processes.h"
#include <string>
#include <vector>

struct Desktop {
  XServer outer;             // the Xvfb that shows weston's output as a window
  pid_t weston;
  std::string runtime_dir;   // XDG_RUNTIME_DIR of weston and of its clients
  std::string socket;        // WAYLAND_DISPLAY
  std::string xwayland;      // ":N", the X display weston's XWayland serves
  std::string output;        // weston's output window on the outer display
};

// Weston with one output of width x height in the desktop's own units, shown `scale` times as
// large; XWayland on. The strings stay empty when it did not come up.
Desktop desktop_start(int width, int height, int scale = 1);
void desktop_stop(Desktop *desktop);

// --- what a window or an output shows ---
struct Picture {
  int width, height;
  std::vector<unsigned char> rgb;  // top row first
};
// What `window` on `display` shows now; an empty picture when it could not be read.
Picture picture_grab(const std::string &display, const std::string &window);

struct Box {
  int x, y, width, height;  // from the top-left corner; width 0 when nothing matched
};
// The smallest box around every pixel that `wanted` accepts.
Box picture_box(const Picture &picture, bool (*wanted)(const unsigned char *rgb));
// The brightest channel of any pixel outside `box`.
int picture_peak_outside(const Picture &picture, Box box);
