// test_faults.cpp -- the demo on a machine that lacks something: a GL extension, an audio device
#include "gfx/extensions.h"
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/files.h"
#include "tests/processes.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

static const char *const failure_caption = "CRRRRAPPPP!!";

// --- a driver without an extension the demo needs ---

struct HiddenCase {
  const char *hidden;   // the names the driver seems to lack
  const char *message;  // the box's text, also the line on stderr
};

static const HiddenCase hidden_cases[] = {
    {"GL_ARB_texture_cube_map", "extension missing -> abort (haha)"},
    {"GL_ARB_framebuffer_object GL_EXT_framebuffer_object", "raaaaa"},
};

// The demo started past the question, in a child whose stderr goes to `stderr_path`.
static pid_t demo_without(const char *hidden, const std::string &stderr_path) {
  pid_t pid = fork();
  if (pid == 0) {
    freopen(stderr_path.c_str(), "w", stderr);
    extensions_hide(hidden);
    int code = demo_run(0);
    fflush(stderr);
    _exit(code);
  }
  return pid;
}

TEST(MissingPieces, ADriverWithoutANeededExtensionShowsTheMessageAndFails) {
  for (const HiddenCase &c : hidden_cases) {
    std::string stderr_path = temp_dir() + "/stderr.txt";
    pid_t pid = demo_without(c.hidden, stderr_path);
    std::string box = window_wait(failure_caption, 30);
    EXPECT_FALSE(box.empty()) << c.hidden;
    // The box only listens once it is mapped, so the key is repeated until the program ends.
    int status = 0, ended = 0;
    for (int tries = 0; tries < 60 && !box.empty() && !ended; tries++) {
      system(("xdotool key --window " + box + " Escape 2>/dev/null").c_str());
      usleep(100000);
      ended = child_ended(pid, &status);
    }
    if (!ended) child_wait(pid, 5, &status);
    int code = exit_code_of(status);
    EXPECT_EQ(code, 1) << c.hidden;
    EXPECT_EQ(file_bytes(stderr_path), std::string("xmas2004: ") + c.message + "\n") << c.hidden;
    EXPECT_TRUE(window_find(failure_caption).empty()) << c.hidden;
  }
}

// --- no audio device: the silent clock keeps the demo in time ---

static double last_loading_frame_s;

static void loading_frame_seen(void) { last_loading_frame_s = now_seconds(); }

// The whole demo with an audio driver that does not exist: exit code, quit_flag, seconds played.
static void silent_run(char *line, size_t size) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  window_set_hidden(1);
  loading_frame_hook = loading_frame_seen;
  int code = demo_run(0);
  // The music starts 500 ms after the last loading frame; shutdown takes a few milliseconds.
  double played_s = now_seconds() - last_loading_frame_s - 0.5;
  snprintf(line, size, "%d %d %.3f", code, quit_flag, played_s);
}

TEST(MissingPieces, WithoutAnAudioDeviceTheSilentClockReachesTheEndOnTime) {
  std::string line = child_line(silent_run, 400);
  int code = -1, quit = -1;
  double played_s = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%d %d %lf", &code, &quit, &played_s), 3) << line;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(quit, 0);  // the closing entry ended it, not a stop
  printf("silent clock: closing entry reached after %.3f s of playing\n", played_s);
  EXPECT_NEAR(played_s, 222.039, 222.039 * 0.01);
}
