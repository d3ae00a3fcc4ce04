// test_start.cpp -- the start question without a message box, the full-screen switch and the refresh rate
#include "gfx/gl.h"
#include "platform/platform.h"
#include "runtime/driver.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "platform/platform_test.h"
#include <SDL.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

static const char *const window_title = "we are gzrm44tokqlwe";
static const char *const question = "Fullscreen shenanigans? [Y/n] ";

// The window's desktop runs 1024x768 at 75 Hz; with `mode_640` it also offers 640x480 at 72.8 Hz.
// Only the server's built-in fonts: no message box can be drawn there.
static XServer modes_server(bool mode_640) {
  XServer server = x_server_start("-fp built-ins -screen 0 1024x768x24");
  std::string xrandr = "DISPLAY=" + server.display + " xrandr ";
  std::string setup =
      xrandr + "--newmode 1024x768_75 78.75 1024 1040 1136 1312 768 769 772 800 +hsync +vsync && " +
      xrandr + "--addmode screen 1024x768_75 && " + xrandr + "--output screen --mode 1024x768_75";
  if (mode_640)
    setup += " && " + xrandr + "--newmode 640x480_72 31.5 640 664 704 832 480 489 492 520 -hsync -vsync && " +
             xrandr + "--addmode screen 640x480_72";
  int code = -1;
  command_output(setup + " 2>&1", &code);
  EXPECT_EQ(code, 0) << "xrandr could not set up the display's modes";
  return server;
}

// The demo in this child process, its sound on SDL's silent device, never on a sound server.
static void demo_exec(void) {
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);  // no sound server of the machine
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  execl(XMAS_DEMO_EXE, XMAS_DEMO_EXE, (char *)NULL);
  _exit(127);
}

// Ends the demo with Esc in its window; its exit code, or -1 when it did not end. Esc is seen
// between loading steps, and one step can take many seconds on a busy machine: the limit only
// catches a demo that never ends.
static int demo_escaped(const std::string &window, pid_t pid) {
  EXPECT_TRUE(window_key(window, "Escape"));
  int status = -1;
  return child_wait(pid, 60, &status) >= 0 ? exit_code_of(status) : -1;
}

// --- asked on the terminal ---

// What the demo wrote to the terminal, read until `wanted` shows or `seconds` pass.
static std::string pty_read_until(int master, std::string *seen, const char *wanted, double seconds) {
  double until = now_seconds() + seconds;
  while ((wanted == NULL || seen->find(wanted) == std::string::npos) && now_seconds() < until) {
    struct pollfd ready = {master, POLLIN, 0};
    if (poll(&ready, 1, 50) <= 0) continue;
    char buffer[512];
    ssize_t got = read(master, buffer, sizeof buffer);
    if (got <= 0) break;  // the demo has closed the terminal
    seen->append(buffer, (size_t)got);
  }
  return *seen;
}

static int count_of(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) count++;
  return count;
}

struct AnswerCase {
  const char *typed;
  int questions;       // how often the question is asked
  const char *screen;  // the screen while the demo plays: switched to 640x480 for full screen
};

// Lines as long as the terminal's line buffer and longer: read whole, refused, asked again.
static const std::string line_255 = std::string(255, 'x') + "\nn\n";
static const std::string line_300 = std::string(300, 'x') + "\nn\n";

static const AnswerCase answer_cases[] = {
    {"\n", 1, "640 480"},          // Return answers Yes, as in the box
    {"y\n", 1, "640 480"},
    {"n\n", 1, "1024 768"},
    {"\x04", 1, "1024 768"},       // the end of input answers No
    {"maybe\nn\n", 2, "1024 768"}, // anything else asks again
    {line_255.c_str(), 2, "1024 768"},
    {line_300.c_str(), 2, "1024 768"},
};

TEST(StartQuestion, WithoutABoxItIsAskedOnTheTerminal) {
  XServer server = modes_server(true);
  ASSERT_FALSE(server.display.empty());
  DisplayScope scope(server.display);
  for (const AnswerCase &c : answer_cases) {
    int master = -1;
    pid_t pid = forkpty(&master, NULL, NULL, NULL);
    if (pid == 0) demo_exec();
    ASSERT_GT(pid, 0);
    std::string seen;
    pty_read_until(master, &seen, question, 30);
    ASSERT_NE(seen.find(question), std::string::npos) << seen;
    ASSERT_EQ(write(master, c.typed, strlen(c.typed)), (ssize_t)strlen(c.typed));
    std::string window = window_listening(window_title, 30);
    EXPECT_FALSE(window.empty()) << c.typed;
    EXPECT_EQ(screen_size(), c.screen) << c.typed;
    EXPECT_EQ(demo_escaped(window, pid), 0) << c.typed;
    pty_read_until(master, &seen, NULL, 1);
    close(master);
    EXPECT_EQ(count_of(seen, question), c.questions) << seen;
    EXPECT_EQ(screen_size(), "1024 768") << c.typed;  // the display's own mode is back
  }
  x_server_stop(&server);
}

TEST(StartQuestion, WithoutABoxOrATerminalItPlaysInAWindowAndSaysSo) {
  XServer server = modes_server(true);
  ASSERT_FALSE(server.display.empty());
  DisplayScope scope(server.display);
  std::string stderr_path = temp_dir() + "/stderr.txt";
  pid_t pid = fork();
  if (pid == 0) {
    freopen("/dev/null", "r", stdin);
    freopen(stderr_path.c_str(), "w", stderr);
    demo_exec();
  }
  std::string window = window_listening(window_title, 30);
  ASSERT_FALSE(window.empty());
  EXPECT_EQ(screen_size(), "1024 768");
  EXPECT_EQ(demo_escaped(window, pid), 0);
  std::string said = file_bytes(stderr_path);
  EXPECT_EQ(count_of(said, "\n"), 1) << said;
  EXPECT_EQ(said.rfind("xmas2004: no message box (", 0), 0u) << said;
  EXPECT_NE(said.find("; playing in a window\n"), std::string::npos) << said;
  x_server_stop(&server);
}

// --- the full-screen switch and the refresh rate ---

static int mode_fullscreen;

// A window made as the demo makes it: fullscreen_active, refresh rate, cursor shown, titled,
// the window's size, the screen while it is up and after it is gone, and the GL error left by
// one frame shown (scaled into the window where it is not 640x480).
static void window_made(char *line, size_t size) {
  window_class_register();
  int made = window_create(640, 480, 32, mode_fullscreen, window_title);
  SDL_Window *window = SDL_GL_GetCurrentWindow();
  Uint32 flags = window ? SDL_GetWindowFlags(window) : 0;
  int titled = window && !(flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS));
  int cursor = SDL_ShowCursor(SDL_QUERY) == SDL_ENABLE;
  int width = 0, height = 0;
  if (window) SDL_GetWindowSize(window, &width, &height);
  std::string during = screen_size();
  while (glGetError() != GL_NO_ERROR) {
  }
  window_pump_messages();
  glClear(GL_COLOR_BUFFER_BIT);
  window_swap();
  GLenum shown_error = glGetError();
  window_destroy();
  window_class_unregister();
  snprintf(line, size, "%d %d %.0f %d %d %dx%d|%s|%s|%u", made, fullscreen_active, refresh_rate, cursor, titled,
           width, height, during.c_str(), screen_size().c_str(), (unsigned)shown_error);
}

struct ModeCase {
  const char *name;
  bool mode_640;
  int fullscreen;
  const char *expected;  // made, fullscreen_active, refresh rate, cursor shown, titled, size | screens | GL error
};

static const ModeCase mode_cases[] = {
    {"full screen, 640x480 offered", true, 1, "1 1 73 0 0 640x480|640 480|1024 768|0"},
    // The desktop's own rate, not that of the full-screen mode nearest the window's size.
    {"a window, 640x480 offered", true, 0, "1 0 75 1 1 640x480|1024 768|1024 768|0"},
    // Full screen at the desktop's own mode, the picture to be scaled into it.
    {"full screen, no 640x480 mode", false, 1, "1 0 75 0 0 1024x768|1024 768|1024 768|0"},
};

// --- a start-up step that fails once the display was switched ---

// This program's allocator refuses blocks of exactly this size once it is set: the scratch
// arena's. Everything else goes to the C library's own.
// A zero-filled block may be asked for as calloc.
extern "C" void *__libc_malloc(size_t size);
extern "C" void *__libc_calloc(size_t count, size_t size);
static size_t malloc_refused_size;

extern "C" void *malloc(size_t size) {
  if (malloc_refused_size != 0 && size == malloc_refused_size) return NULL;
  return __libc_malloc(size);
}

extern "C" void *calloc(size_t count, size_t size) {
  if (malloc_refused_size != 0 && count * size == malloc_refused_size) return NULL;
  return __libc_calloc(count, size);
}

// The demo in full screen, the display switched to 640x480, with no memory for its scratch
// arena: exit code and stderr.
static void start_without_arena(char *line, size_t size) {
  std::string stderr_path = temp_dir() + "/stderr.txt";
  freopen(stderr_path.c_str(), "w", stderr);
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  malloc_refused_size = 8 * 1024 * 1024;
  int code = demo_run(1);
  malloc_refused_size = 0;
  fflush(stderr);
  snprintf(line, size, "%d %s", code, stderr_path.c_str());
}

TEST(DisplayMode, AStartUpStepThatFailsGivesTheDisplayItsOwnModeBack) {
  XServer server = modes_server(true);
  ASSERT_FALSE(server.display.empty());
  DisplayScope scope(server.display);
  std::string line = child_line(start_without_arena, 60);
  int code = -1;
  char stderr_path[200] = {0};
  ASSERT_EQ(sscanf(line.c_str(), "%d %199s", &code, stderr_path), 2) << line;
  std::string said = file_bytes(stderr_path);
  EXPECT_EQ(code, 1);
  EXPECT_NE(said.find("xmas2004: cannot allocate the scratch arena\n"), std::string::npos) << said;
  EXPECT_EQ(screen_size(), "1024 768");  // the display's own mode is back
  x_server_stop(&server);
}

TEST(DisplayMode, TheDisplaySwitchesWhereItOffersTheModeElseTheDesktopIsFilledAndTheRateIsItsCurrentModes) {
  XServer servers[2] = {modes_server(false), modes_server(true)};
  for (const ModeCase &c : mode_cases) {
    const XServer &server = servers[c.mode_640];
    ASSERT_FALSE(server.display.empty());
    DisplayScope scope(server.display);
    mode_fullscreen = c.fullscreen;
    EXPECT_EQ(child_line(window_made, 60), c.expected) << c.name;
  }
  for (XServer &server : servers) x_server_stop(&server);
}

// The command line is read before the question: --help and a wrong option end the run there,
// with no window asked for (no display is given them).
TEST(CommandLine, HelpAndAWrongOptionSayTheUsageAndEnd) {
  static const struct { const char *arguments; int code; const char *said; } cases[] = {
      {"--help", 0, "usage: xmas2004 [--gentle]"},
      {"--fewer", 2, "unknown option: --fewer"},
      {"--gentle --help", 0, "--gentle  plays with fewer flashes"},
  };
  for (const auto &c : cases) {
    int code = -1;
    std::string said = command_output("env -u DISPLAY -u WAYLAND_DISPLAY " + std::string(XMAS_DEMO_EXE) + " " + c.arguments + " 2>&1", &code);
    EXPECT_EQ(code, c.code) << c.arguments;
    EXPECT_NE(said.find(c.said), std::string::npos) << c.arguments << ": " << said;
  }
}

// The null system holds every function of the contract: the demo links over it alone, asks its
// question where no box or terminal answers, and stops at the window it cannot make.
TEST(NullSystem, TheDemoOverItAsksThenStopsAtTheWindowItCannotMake) {
  int code = -1;
  std::string said = command_output(std::string(XMAS_NULL_EXE) + " </dev/null 2>&1 >/dev/null", &code);
  EXPECT_EQ(code, 1);
  EXPECT_EQ(said, "xmas2004: no message box (the null system has none) and no terminal to ask on; playing in a window\n"
                  "xmas2004: raaaaa\n");
}
