// desktop.cpp -- a private Wayland desktop for the tests: weston in an Xvfb of its own, XWayland beside it, weston's timeline of its repaints
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

// Weston names XWayland's display in its log once it listens there.
static const char *const xwayland_said = "xserver listening on display ";

// Weston and what it starts die with the test's process, so a failed run leaves none behind.
static pid_t desktop_weston_spawn(const Desktop &desktop, int width, int height, int scale) {
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  setpgid(0, 0);
  setenv("DISPLAY", desktop.outer.display.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", desktop.runtime_dir.c_str(), 1);
  unsetenv("WAYLAND_DISPLAY");
  std::string size_w = "--width=" + std::to_string(width), size_h = "--height=" + std::to_string(height);
  std::string scaled = "--scale=" + std::to_string(scale);
  std::string socket = "--socket=" + desktop.socket, log = "--log=" + desktop.runtime_dir + "/weston.log";
  freopen("/dev/null", "w", stdout);
  freopen("/dev/null", "w", stderr);
  // --debug: the tests read the repaints' timeline with weston-debug.
  execlp("weston", "weston", "--backend=x11-backend.so", "--use-pixman", "--xwayland", "--idle-time=0", "--debug",
         socket.c_str(), size_w.c_str(), size_h.c_str(), scaled.c_str(), log.c_str(), (char *)NULL);
  _exit(127);
}

// XWayland's display as the log names it, waiting at most `seconds`; "" when it never did.
static std::string desktop_xwayland_display(const Desktop &desktop, double seconds) {
  double until = now_seconds() + seconds;
  do {
    std::string log = file_bytes(desktop.runtime_dir + "/weston.log");
    size_t at = log.find(xwayland_said);
    if (at != std::string::npos) {
      size_t start = at + strlen(xwayland_said), end = log.find('\n', start);
      if (end != std::string::npos) return log.substr(start, end - start);
    }
    usleep(20000);
  } while (now_seconds() < until);
  return "";
}

Desktop desktop_start(int width, int height, int scale) {
  Desktop desktop;
  std::string screen = std::to_string(width * scale + 64) + "x" + std::to_string(height * scale + 64);
  desktop.outer = x_server_start("-screen 0 " + screen + "x24");
  desktop.runtime_dir = temp_dir();
  desktop.socket = "wayland-test";
  desktop.weston = -1;
  if (desktop.outer.display.empty()) return desktop;
  desktop.weston = desktop_weston_spawn(desktop, width, height, scale);
  desktop.xwayland = desktop_xwayland_display(desktop, 30);
  DisplayScope scope(desktop.outer.display);
  desktop.output = window_listening("Weston Compositor - screen0", 30);
  // The output takes the keyboard now, while no client of the desktop has it. Moved later, from
  // the pointer's focus to the output's own, weston's X11 backend takes the keyboard from the
  // client that has it (a leave) and at times never gives it back (no enter): keys typed there
  // then reach no one.
  if (!desktop.output.empty() && !window_key(desktop.output, "Escape", 0)) desktop.output = "";
  return desktop;
}

void desktop_stop(Desktop *desktop) {
  if (desktop->weston > 0) {
    kill(-desktop->weston, SIGTERM);
    int status = 0;
    if (child_wait(desktop->weston, 10, &status) < 0) kill(-desktop->weston, SIGKILL);
  }
  desktop->weston = -1;
  x_server_stop(&desktop->outer);
}

void desktop_native_client(const Desktop *desktop) {
  setenv("XDG_RUNTIME_DIR", desktop->runtime_dir.c_str(), 1);
  setenv("WAYLAND_DISPLAY", desktop->socket.c_str(), 1);
  setenv("SDL_VIDEODRIVER", "wayland", 1);
  unsetenv("DISPLAY");
}

// --- weston-debug's timeline ---

pid_t weston_timeline_start(const Desktop *desktop, const std::string &path) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  desktop_native_client(desktop);
  freopen(path.c_str(), "w", stdout);
  freopen("/dev/null", "w", stderr);
  execlp("weston-debug", "weston-debug", "timeline", (char *)NULL);
  _exit(127);
}

void weston_timeline_stop(pid_t pid) {
  int status = 0;
  kill(pid, SIGTERM);
  if (!child_ended_within(pid, 10, &status)) kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
}

std::string weston_timeline_number(const std::string &line, const char *key) {
  size_t at = line.find(key);
  if (at == std::string::npos) return "";
  size_t start = at + strlen(key), end = line.find_first_not_of("0123456789", start);
  return line.substr(start, end - start);
}

// The time `key` gives as [seconds, nanoseconds], in seconds; -1 when the line has none.
static double weston_timeline_time(const std::string &line, const char *key) {
  size_t at = line.find(key);
  long long s = 0, ns = 0;
  if (at == std::string::npos || sscanf(line.c_str() + at + strlen(key), "[%lld ,%lld", &s, &ns) != 2) return -1;
  return s + ns * 1e-9;
}

static bool has(const std::string &line, const char *text) { return line.find(text) != std::string::npos; }

std::vector<Presentation> weston_timeline_presentations(const std::string &timeline, const char *name) {
  std::vector<Presentation> commits;
  std::string surface;
  size_t waiting = 0, taken = 0;  // commits before these indices were taken by a repaint begun, and presented
  for (const std::string &line : text_lines(timeline)) {
    if (has(line, "\"weston_surface\"") && has(line, name)) surface = weston_timeline_number(line, "\"id\":");
    bool ours = !surface.empty() && weston_timeline_number(line, "\"ws\":") == surface;
    if (has(line, "\"core_commit_damage\"") && ours) commits.push_back({weston_timeline_time(line, "\"T\":"), -1});
    if (has(line, "\"core_repaint_begin\"")) waiting = commits.size();
    if (!has(line, "\"core_repaint_finished\"")) continue;
    for (; taken < waiting; taken++) commits[taken].presented_s = weston_timeline_time(line, "\"vblank_monotonic\":");
  }
  return commits;
}

// --- what a window or an output shows ---

Picture picture_grab(const std::string &display, const std::string &window) {
  Picture picture = {0, 0, {}};
  std::string path = temp_dir() + "/grab.ppm";
  DisplayScope scope(display);
  if (!window_grab(window, path)) return picture;
  std::string bytes = file_bytes(path);
  int w = 0, h = 0, header = 0;
  if (sscanf(bytes.c_str(), "P6\n%d %d\n255\n%n", &w, &h, &header) < 2 || header == 0) return picture;
  if (bytes.size() != (size_t)header + (size_t)w * h * 3) return picture;
  picture.width = w;
  picture.height = h;
  picture.rgb.assign(bytes.begin() + header, bytes.end());
  return picture;
}

Box picture_box(const Picture &picture, bool (*wanted)(const unsigned char *rgb)) {
  int left = picture.width, top = picture.height, right = -1, bottom = -1;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++) {
      if (!wanted(&picture.rgb[((size_t)y * picture.width + x) * 3])) continue;
      if (x < left) left = x;
      if (x > right) right = x;
      if (y < top) top = y;
      if (y > bottom) bottom = y;
    }
  if (right < 0) return Box{0, 0, 0, 0};
  return Box{left, top, right - left + 1, bottom - top + 1};
}

int picture_peak_outside(const Picture &picture, Box box) {
  int peak = 0;
  for (int y = 0; y < picture.height; y++)
    for (int x = 0; x < picture.width; x++) {
      if (x >= box.x && x < box.x + box.width && y >= box.y && y < box.y + box.height) continue;
      const unsigned char *rgb = &picture.rgb[((size_t)y * picture.width + x) * 3];
      for (int c = 0; c < 3; c++)
        if (rgb[c] > peak) peak = rgb[c];
    }
  return peak;
}
