// desktop.h -- a private Wayland desktop for the tests: weston in an Xvfb of its own, XWayland beside it, weston's timeline of its repaints
#pragma once
#include "tests/support/processes.h"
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
// Makes this process a Wayland client of `desktop`, with no X server in reach.
void desktop_native_client(const Desktop *desktop);

// --- weston-debug's timeline of the desktop's commits and repaints, one JSON object a line ---
// The timeline of `desktop` into `path` while it runs; its pid.
pid_t weston_timeline_start(const Desktop *desktop, const std::string &path);
void weston_timeline_stop(pid_t pid);
// The digits after `key` in `line`; "" when there are none.
std::string weston_timeline_number(const std::string &line, const char *key);

struct Presentation {
  double committed_s;  // CLOCK_MONOTONIC seconds, when weston took the commit
  double presented_s;  // the vblank of the output's repaint that took it; -1 when none did
};
// Each commit of the surface whose description holds `name`, in order, with the moment it was
// presented. The desktop has one output, so a commit is taken by the next repaint that begins.
std::vector<Presentation> weston_timeline_presentations(const std::string &timeline, const char *name);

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
