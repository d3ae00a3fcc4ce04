// test_desktops.cpp -- the picture on a Wayland desktop, natively and through XWayland, on an output at scale 2, and in a window another client resizes
#include "platform/platform.h"
#include "runtime/driver.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

static const char *const window_title = "we are gzrm44tokqlwe";
// A moment of the first shell entry, blue from edge to edge: the test's clock jumps there.
enum { SHELL_MS = 14000 };

static void shell_moment(uint32_t music_ms) { null_sound_set_ms(SHELL_MS); }

// The shell entry's blue; the desktop, the bars, the loading screen and the opening entry have none.
static bool shell_blue(const unsigned char *rgb) { return rgb[2] > rgb[0] + 24 && rgb[2] > 48; }

// Where the picture should be: its box, and whether its place and the black around it count
// (full screen) or only its size (a window the desktop places).
struct Expected {
  Box box;
  bool placed;
};

static bool shown_as(Box box, int peak_outside, Expected expected) {
  bool sized = abs(box.width - expected.box.width) <= 2 && abs(box.height - expected.box.height) <= 2;
  if (!expected.placed) return sized;
  bool placed = abs(box.x - expected.box.x) <= 2 && abs(box.y - expected.box.y) <= 2;
  return sized && placed && peak_outside <= 3;
}

static std::string box_text(Box box, int peak_outside) {
  char text[96];
  snprintf(text, sizeof text, "%dx%d at %d,%d, brightest outside %d", box.width, box.height, box.x, box.y,
           peak_outside);
  return text;
}

// Grabs the window until it shows the picture as expected or `seconds` pass; what it showed last.
static std::string picture_wait(const std::string &display, const std::string &window, Expected expected,
                                double seconds, bool *seen) {
  Box box = {0, 0, 0, 0};
  int peak = 0;
  double until = now_seconds() + seconds;
  *seen = false;
  do {
    Picture shown = picture_grab(display, window);
    box = picture_box(shown, shell_blue);
    peak = picture_peak_outside(shown, box);
    if (shown_as(box, peak, expected)) *seen = true;
    else usleep(100000);
  } while (!*seen && now_seconds() < until);
  return box_text(box, peak);
}

typedef void (*Environment)(const Desktop *desktop);

// The demo in a child process of its own group, past its question, its stderr kept in a file.
static pid_t demo_start(int fullscreen, const std::string &stderr_path, Environment environment,
                        const Desktop *desktop) {
  pid_t pid = child_fork(stderr_path);
  if (pid != 0) return pid;
  environment(desktop);
  main_loop_frame_hook = shell_moment;
  int code = demo_run(fullscreen);
  fflush(stderr);
  _exit(code);
}

// Ends the demo with Esc typed where `window` takes keys; its exit code, or -1 when it did not end.
// The desktop hands the keyboard to a new window on its own time, which a busy machine can make
// later than the window's first picture, and nothing outside says when: Esc is typed again every
// few seconds until the demo ends.
static int demo_escaped(pid_t pid, const std::string &display, const std::string &window) {
  int status = -1;
  for (int typed = 1; typed <= 10; typed++) {
    {
      DisplayScope scope(display);
      EXPECT_TRUE(window_key(window, "Escape"));
    }
    if (child_ended_within(pid, 3, &status)) {
      if (typed > 1) printf("the demo ended on Esc number %d\n", typed);
      return exit_code_of(status);
    }
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

// --- a Wayland desktop: weston with one 1280x720 output ---

// An X client on XWayland, as SDL picks X11 where both are there.
static void through_xwayland(const Desktop *desktop) {
  setenv("XDG_RUNTIME_DIR", desktop->runtime_dir.c_str(), 1);
  setenv("WAYLAND_DISPLAY", desktop->socket.c_str(), 1);
  setenv("DISPLAY", desktop->xwayland.c_str(), 1);
}

// A Wayland client, with no X server in reach.
static void natively(const Desktop *desktop) { desktop_native_client(desktop); }

struct DesktopCase {
  const char *name;
  Environment environment;
  int fullscreen;
  Expected expected;
  const char *said;  // stderr, whole
};

static const DesktopCase desktop_cases[] = {
    {"XWayland, full screen", through_xwayland, 1, {{160, 0, 960, 720}, true},
     "xmas2004: full screen at the desktop's own 1280x720 with the picture scaled to fit, as XWayland "
     "only pretends to switch display modes\n"},
    {"XWayland, a window", through_xwayland, 0, {{0, 0, 640, 480}, false}, ""},
    {"Wayland, full screen", natively, 1, {{160, 0, 960, 720}, true},
     "xmas2004: full screen at the desktop's own 1280x720 with the picture scaled to fit, as a Wayland "
     "desktop keeps its own display mode\n"},
    {"Wayland, a window", natively, 0, {{0, 0, 640, 480}, false}, ""},
};

TEST(Desktops, OnWaylandFullScreenFillsTheOutputWithThePicturePillarboxedAndAWindowIs640By480) {
  Desktop desktop = desktop_start(1280, 720);
  ASSERT_FALSE(desktop.xwayland.empty());
  ASSERT_FALSE(desktop.output.empty());
  for (const DesktopCase &c : desktop_cases) {
    std::string stderr_path = temp_dir() + "/stderr.txt";
    pid_t pid = demo_start(c.fullscreen, stderr_path, c.environment, &desktop);
    bool seen = false;
    std::string shown = picture_wait(desktop.outer.display, desktop.output, c.expected, 60, &seen);
    EXPECT_TRUE(seen) << c.name << ": " << shown;
    EXPECT_EQ(demo_escaped(pid, desktop.outer.display, desktop.output), 0) << c.name;
    EXPECT_EQ(file_bytes(stderr_path), c.said) << c.name;
  }
  desktop_stop(&desktop);
}

// --- a window on an output at scale 2: the picture and its title bar at twice the size ---

// What the output shows once it has not changed for a moment, waiting at most `seconds`: the
// desktop's shell draws its wallpaper and panel after weston comes up.
static Picture desktop_settled(const Desktop &desktop, double seconds) {
  Picture last = picture_grab(desktop.outer.display, desktop.output);
  double until = now_seconds() + seconds;
  while (now_seconds() < until) {
    usleep(300000);
    Picture now = picture_grab(desktop.outer.display, desktop.output);
    if (!now.rgb.empty() && now.rgb == last.rgb) return now;
    last = now;
  }
  return Picture{0, 0, {}};
}

static const unsigned char *picture_at(const Picture &picture, int x, int y) {
  return &picture.rgb[((size_t)y * picture.width + x) * 3];
}

static bool rgb_near(const unsigned char *a, const unsigned char *b, int within) {
  for (int c = 0; c < 3; c++)
    if (abs(a[c] - b[c]) > within) return false;
  return true;
}

// Columns of the title bar's row `y`, over the window's width, that are not the bar's colour (as
// at its left end) or that show the desktop as it was behind the window.
static int bar_columns_missing(const Picture &shown, const Picture &behind, Box window, int y) {
  if (y < 0 || window.x + window.width > shown.width || shown.width != behind.width) return window.width;
  const unsigned char *bar = picture_at(shown, window.x, y);
  int missing = 0;
  for (int x = window.x; x < window.x + window.width; x++) {
    const unsigned char *rgb = picture_at(shown, x, y);
    if (!rgb_near(rgb, bar, 8) || rgb_near(rgb, picture_at(behind, x, y), 8)) missing++;
  }
  return missing;
}

enum { SCALE = 2, BAR_ROW = 21 };  // BAR_ROW: above the picture, under the bar's top edge and over its title and buttons

TEST(Desktops, OnAWaylandOutputAtScale2AWindowShowsThePictureAndItsWholeTitleBarTwiceAsLarge) {
  Desktop desktop = desktop_start(960, 720, SCALE);
  ASSERT_FALSE(desktop.output.empty());
  Picture behind = desktop_settled(desktop, 30);
  ASSERT_FALSE(behind.rgb.empty());
  std::string stderr_path = temp_dir() + "/stderr.txt";
  pid_t pid = demo_start(0, stderr_path, natively, &desktop);
  Box box = {0, 0, 0, 0};
  int missing = -1;
  double until = now_seconds() + 60;
  do {
    usleep(100000);
    Picture shown = picture_grab(desktop.outer.display, desktop.output);
    box = picture_box(shown, shell_blue);
    bool sized = abs(box.width - 640 * SCALE) <= 2 && abs(box.height - 480 * SCALE) <= 2;
    missing = sized ? bar_columns_missing(shown, behind, box, box.y - BAR_ROW * SCALE) : -1;
  } while (missing != 0 && now_seconds() < until);
  EXPECT_EQ(missing, 0) << "columns of the title bar missing (-1: the picture not 1280x960); the picture "
                        << box.width << "x" << box.height << " at " << box.x << "," << box.y;
  EXPECT_EQ(demo_escaped(pid, desktop.outer.display, desktop.output), 0);
  EXPECT_EQ(file_bytes(stderr_path), "");
  desktop_stop(&desktop);
}

// --- every frame drawn is shown: the compositor's timeline of commits and repaints ---

// Commits of the surface whose description holds `name` that another commit of it replaced
// before a repaint began, and how many it made; from weston-debug's timeline, one JSON object a line.
struct Commits {
  int made, replaced;
};

static Commits commits_of(const std::string &timeline, const char *name) {
  Commits commits = {0, 0};
  std::string surface;
  bool waiting = false;  // a commit of it not yet taken by a repaint
  for (const std::string &line : text_lines(timeline)) {
    if (line.find("\"weston_surface\"") != std::string::npos && line.find(name) != std::string::npos)
      surface = weston_timeline_number(line, "\"id\":");
    if (line.find("\"core_repaint_begin\"") != std::string::npos) waiting = false;
    bool commit = line.find("\"core_commit_damage\"") != std::string::npos;
    if (!commit || surface.empty() || weston_timeline_number(line, "\"ws\":") != surface) continue;
    commits.made++;
    if (waiting) commits.replaced++;
    waiting = true;
  }
  return commits;
}

// The end scroller, cheaper than a refresh: the music runs on from its start in real time.
enum { SCROLLER_MS = 169755, SHOWN_S = 6 };
static double scroller_first_s = -1;
static void scroller_moment(uint32_t music_ms) {
  if (scroller_first_s < 0) scroller_first_s = now_seconds();
  null_sound_set_ms(SCROLLER_MS + (uint32_t)((now_seconds() - scroller_first_s) * 1000));
}

// The demo as a Wayland client for a few seconds of the end scroller, then weston's own GL
// client for as long: neither makes a commit the compositor never shows.
TEST(Desktops, OnWaylandEveryFrameDrawnIsShown) {
  Desktop desktop = desktop_start(1280, 720);
  ASSERT_FALSE(desktop.output.empty());
  std::string dir = temp_dir();
  pid_t timeline = weston_timeline_start(&desktop, dir + "/timeline.txt");
  pid_t demo = child_fork(dir + "/stderr.txt");
  if (demo == 0) {
    natively(&desktop);
    main_loop_frame_hook = scroller_moment;
    _exit(demo_run(0));
  }
  bool seen = false;
  picture_wait(desktop.outer.display, desktop.output, Expected{{0, 0, 640, 480}, false}, 60, &seen);
  usleep(SHOWN_S * 1000000);
  EXPECT_EQ(demo_escaped(demo, desktop.outer.display, desktop.output), 0);
  std::string control = "weston-simple-egl >/dev/null 2>&1 & sleep " + std::to_string(SHOWN_S) + "; kill $!";
  std::string environment = "XDG_RUNTIME_DIR=" + desktop.runtime_dir + " WAYLAND_DISPLAY=" + desktop.socket + " ";
  command_output(environment + "sh -c '" + control + "'");
  weston_timeline_stop(timeline);
  std::string shown = file_bytes(dir + "/timeline.txt");
  Commits drawn = commits_of(shown, window_title), egl = commits_of(shown, "simple-egl");
  printf("the demo: %d of %d commits never shown; weston-simple-egl: %d of %d\n", drawn.replaced, drawn.made,
         egl.replaced, egl.made);
  EXPECT_GT(drawn.made, SHOWN_S * 10);
  EXPECT_GT(egl.made, SHOWN_S * 10);
  EXPECT_EQ(drawn.replaced, 0);
  EXPECT_EQ(egl.replaced, 0);
  desktop_stop(&desktop);
}

// --- an X window that another client resizes, as a tiling window manager does ---

static std::string x_display;

static void on_x_display(const Desktop *unused) { setenv("DISPLAY", x_display.c_str(), 1); }

TEST(Desktops, AWindowResizedByAnotherClientShowsThePictureLetterboxed) {
  XServer server = x_server_start("-screen 0 1280x1024x24");
  ASSERT_FALSE(server.display.empty());
  x_display = server.display;
  std::string stderr_path = temp_dir() + "/stderr.txt";
  pid_t pid = demo_start(0, stderr_path, on_x_display, NULL);
  std::string window;
  {
    DisplayScope scope(server.display);
    window = window_listening(window_title, 60);
  }
  ASSERT_FALSE(window.empty());
  {
    DisplayScope scope(server.display);
    EXPECT_TRUE(window_resize(window, 1000, 500));
  }
  bool seen = false;
  // 500 high, so 667 wide, with bars of 166 and 167 beside it.
  std::string shown = picture_wait(server.display, window, Expected{{166, 0, 667, 500}, true}, 60, &seen);
  EXPECT_TRUE(seen) << shown;
  EXPECT_EQ(demo_escaped(pid, server.display, window), 0);
  EXPECT_EQ(file_bytes(stderr_path), "");
  x_server_stop(&server);
}

