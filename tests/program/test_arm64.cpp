// test_arm64.cpp -- the arm64 build under qemu's user-mode emulator: its frames against this machine's, the start question, its window and Esc
#include "tests/support/arm64.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/frames.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

static const char *const question_caption = "xmas 2004 makes us gzrm44tokqlwe";
static const char *const window_title = "we are gzrm44tokqlwe";

// --- frames: the arm64 capture program against this machine's ---

// First frames of entries and one 400 ms in, of the entries that render quickly under the
// emulator. An entry that opens on the noise and the shell, on the pictures or on the scroller
// starts with the same bytes as here; where one opens on the particles, the city or the orbit,
// arm64's llvmpipe rounds a level or so apart from x86-64's (with Mesa's softpipe the particle
// field's first frame is 4 pixels apart, by one level), and the feedback carries it on. The bound
// covers every moment measured (docs/linux.md): a channel at most 16 levels off, 1.5 levels on
// average.
static const Arm64FrameCase frame_cases[] = {
    {{"shell, first frame", 9737, 9737}, 0, 0.0},
    {{"pink shell, first frame", 110278, 110278}, 0, 0.0},
    {{"pictures, first frame", 140523, 140523}, 0, 0.0},
    {{"end scroller, first frame", 169755, 169755}, 0, 0.0},
    {{"end scroller", 169755, 170155}, 0, 0.0},
    {{"particle field, 16-layer halo, first frame", 0, 0}, arm64_largest, arm64_mean},
    {{"city, 16-layer halo, first frame", 68792, 68792}, arm64_largest, arm64_mean},
    {{"shell", 9737, 10137}, arm64_largest, arm64_mean},
};

TEST(Arm64, FramesMatchThisMachinesWithinTheMeasuredBounds) {
  expect_arm64_frames(frame_cases, sizeof frame_cases / sizeof frame_cases[0]);
}

// --- the demo: the question, the window and Esc ---

// The arm64 demo under the emulator on the test's display, its sound on no server: the silent clock.
static pid_t arm64_demo_start(const std::string &errors) {
  pid_t pid = child_fork(errors);
  if (pid == 0) {
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);  // no sound server of the machine
    setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
    execlp(ARM64_EMULATOR, ARM64_EMULATOR, XMAS_ARM64_DIR "/xmas2004", (char *)NULL);
    _exit(127);
  }
  return pid;
}

struct AnswerCase {
  const char *key;       // the key pressed in the question's box
  const char *geometry;  // the demo window's "width height x y" (its place only for full screen)
};

static const AnswerCase answer_cases[] = {
    {"Escape", "640 480 "},       // No: a 640x480 window
    {"Return", "1024 768 0 0"},   // Yes, where the display offers no 640x480 mode: its own, filled
};

static bool lit(const unsigned char *rgb) { return rgb[0] > 3 || rgb[1] > 3 || rgb[2] > 3; }

// Within a minute of loading and playing, a look at the window finds something drawn in it.
static bool arm64_demo_draws(const std::string &display, const std::string &window) {
  for (double until = now_seconds() + 60; now_seconds() < until; usleep(300000)) {
    Picture picture = picture_grab(display, window);
    if (picture.width > 0 && picture_box(picture, lit).width > 0) return true;
  }
  return false;
}

TEST(Arm64, TheDemoAsksOpensItsWindowDrawsAndEndsOnEsc) {
  for (const AnswerCase &answer : answer_cases) {
    SCOPED_TRACE(answer.key);
    XServer server = x_server_start("-screen 0 1024x768x24");
    ASSERT_FALSE(server.display.empty());
    DisplayScope scope(server.display);
    std::string errors = temp_dir() + "/stderr.txt";
    pid_t demo = arm64_demo_start(errors);
    ASSERT_GT(demo, 0);
    std::string box = window_listening(question_caption, 60);
    EXPECT_NE(box, "") << "the question never showed: " << file_bytes(errors);
    EXPECT_TRUE(!box.empty() && window_key(box, answer.key));
    std::string window = window_listening(window_title, 60);
    EXPECT_NE(window, "") << "no window came up: " << file_bytes(errors);
    if (!window.empty()) {
      std::string geometry = window_geometry(window);
      EXPECT_EQ(geometry.substr(0, strlen(answer.geometry)), answer.geometry);
      EXPECT_TRUE(arm64_demo_draws(server.display, window)) << "nothing was drawn in the window";
      EXPECT_TRUE(window_key(window, "Escape"));
    }
    int status = -1;
    EXPECT_GE(child_wait(demo, 60, &status), 0) << "it did not end";
    EXPECT_EQ(exit_code_of(status), 0) << file_bytes(errors);
    kill(-demo, SIGKILL);  // anything it left
    EXPECT_EQ(screen_size(), "1024 768") << "the display's own mode is back";
    x_server_stop(&server);
  }
}
