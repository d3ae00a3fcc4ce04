// test_gl_versions.cpp -- the capture program and the demo start and draw on drivers that offer only GL 1.3 to 2.1
#include "platform/platform_test.h"
#include "runtime/driver.h"
#include "runtime/test_hooks.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// Mesa's llvmpipe made to offer no more than each version; the drivers the demo was written for
// offer 1.3 and up.
static const char *const versions[] = {"1.3", "1.5", "2.0", "2.1"};
enum { VERSION_COUNT = sizeof versions / sizeof versions[0] };
static const char *const window_title = "we are gzrm44tokqlwe";
// Two moments of the first entries, cheap to reach.
static const char *const capture_moments = "14000,20000";
enum { SHELL_MS = 14000 };

// The largest difference of any channel of two pictures of one size; 256 when the sizes differ.
static int picture_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  if (a.size() != b.size() || a.empty()) return 256;
  int most = 0;
  for (size_t i = 0; i < a.size(); i++) most = std::max(most, abs((int)a[i] - (int)b[i]));
  return most;
}

// The capture program, given no more than `version`, writes its frames into `dir`; its pid.
static pid_t capture_start(const char *version, const std::string &dir) {
  pid_t pid = child_fork(dir + ".stderr");
  if (pid != 0) return pid;
  setenv("MESA_GL_VERSION_OVERRIDE", version, 1);
  execl(XMAS_CAPTURE_EXE, XMAS_CAPTURE_EXE, "--png", dir.c_str(), "--at", capture_moments, (char *)NULL);
  _exit(127);
}

TEST(GlVersions, TheCaptureProgramDrawsTheSameFramesAtEveryVersion) {
  std::string root = temp_dir();
  pid_t pids[VERSION_COUNT];
  std::string dirs[VERSION_COUNT];
  for (int i = 0; i < VERSION_COUNT; i++) {
    dirs[i] = root + "/" + versions[i];
    mkdir(dirs[i].c_str(), 0755);
    pids[i] = capture_start(versions[i], dirs[i]);
  }
  for (int i = 0; i < VERSION_COUNT; i++) {
    int status = -1;
    child_wait(pids[i], 600, &status);
    EXPECT_EQ(exit_code_of(status), 0) << versions[i] << ": " << file_bytes(dirs[i] + ".stderr");
  }
  std::vector<std::string> frames = dir_files(dirs[VERSION_COUNT - 1]);
  ASSERT_EQ(frames.size(), 2u);
  for (int i = 0; i < VERSION_COUNT - 1; i++) {
    EXPECT_EQ(dir_files(dirs[i]), frames) << versions[i];
    for (const std::string &frame : frames) {
      std::vector<unsigned char> drawn = png_pixels(dirs[i] + "/" + frame);
      std::vector<unsigned char> highest = png_pixels(dirs[VERSION_COUNT - 1] + "/" + frame);
      EXPECT_LE(picture_difference(drawn, highest), 3) << versions[i] << ", " << frame;
    }
  }
}

static void shell_moment(uint32_t music_ms) { null_sound_set_ms(SHELL_MS); }

// The demo in a window on `display`, given no more than `version`, held at a shell moment.
static pid_t demo_start(const char *version, const std::string &display, const std::string &stderr_path) {
  pid_t pid = child_fork(stderr_path);
  if (pid != 0) return pid;
  setenv("MESA_GL_VERSION_OVERRIDE", version, 1);
  setenv("DISPLAY", display.c_str(), 1);
  main_loop_frame_hook = shell_moment;
  _exit(demo_run(0));
}

static bool shell_blue(const unsigned char *rgb) { return rgb[2] > rgb[0] + 24 && rgb[2] > 48; }

// What the window shows once it shows the shell from edge to edge; empty after `seconds`.
static std::vector<unsigned char> shell_shown(const std::string &display, const std::string &window,
                                              double seconds) {
  double until = now_seconds() + seconds;
  do {
    Picture shown = picture_grab(display, window);
    Box box = picture_box(shown, shell_blue);
    if (box.width == 640 && box.height == 480) return shown.rgb;
    usleep(100000);
  } while (now_seconds() < until);
  return std::vector<unsigned char>();
}

// The demo's picture moves with the real time between frames as well as with the music, so only
// the capture program's frames are compared exactly; the demo has to start and show the shell.
TEST(GlVersions, TheDemoStartsAndShowsTheShellAtEveryVersion) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  ASSERT_FALSE(server.display.empty());
  for (int i = 0; i < VERSION_COUNT; i++) {
    std::string stderr_path = temp_dir() + "/stderr.txt";
    pid_t pid = demo_start(versions[i], server.display, stderr_path);
    std::string window;
    {
      DisplayScope scope(server.display);
      window = window_listening(window_title, 60);
    }
    EXPECT_FALSE(window.empty()) << versions[i] << ": " << file_bytes(stderr_path);
    std::vector<unsigned char> shown;
    if (!window.empty()) shown = shell_shown(server.display, window, 60);
    EXPECT_FALSE(shown.empty()) << versions[i];
    int status = -1;
    if (!window.empty()) {
      DisplayScope scope(server.display);
      window_key(window, "Escape");
    }
    if (!child_ended_within(pid, 20, &status)) {
      kill(-pid, SIGKILL);
      waitpid(pid, &status, 0);
    }
    EXPECT_EQ(exit_code_of(status), 0) << versions[i] << ": " << file_bytes(stderr_path);
  }
  x_server_stop(&server);
}
