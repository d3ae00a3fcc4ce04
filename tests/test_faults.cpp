// test_faults.cpp -- the demo on a machine that lacks something: a GL extension, an audio device
#include "gfx/extensions.h"
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/files.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char *const failure_caption = "CRRRRAPPPP!!";

static double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

static std::string command_output(const std::string &command) {
  std::string out;
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == NULL) return out;
  char buffer[256];
  while (fgets(buffer, sizeof buffer, pipe)) out += buffer;
  pclose(pipe);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

static std::string window_with_title(const char *title) {
  return command_output(std::string("xwininfo -root -tree 2>/dev/null | grep -F '\"") + title +
                        "\":' | awk '{print $1}' | head -n 1");
}

// The exit code of `pid`, or -1 when it had to be killed after `limit` seconds.
static int child_wait(pid_t pid, double limit) {
  int status = 0;
  double until = now_seconds() + limit;
  while (now_seconds() < until) {
    if (waitpid(pid, &status, WNOHANG) == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    usleep(10000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, &status, 0);
  return -1;
}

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
    std::string box;
    for (double until = now_seconds() + 30; box.empty() && now_seconds() < until; usleep(20000))
      box = window_with_title(failure_caption);
    EXPECT_FALSE(box.empty()) << c.hidden;
    // The box only listens once it is mapped, so the key is repeated until the program ends.
    int code = -1;
    for (int tries = 0; tries < 60 && !box.empty(); tries++) {
      system(("xdotool key --window " + box + " Escape 2>/dev/null").c_str());
      int status = 0;
      if (waitpid(pid, &status, WNOHANG) == pid) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid = 0;
        break;
      }
      usleep(100000);
    }
    if (pid != 0) code = child_wait(pid, 5);
    EXPECT_EQ(code, 1) << c.hidden;
    EXPECT_EQ(file_bytes(stderr_path), std::string("xmas2004: ") + c.message + "\n") << c.hidden;
    EXPECT_TRUE(window_with_title(failure_caption).empty()) << c.hidden;
  }
}

// --- no audio device: the silent clock keeps the demo in time ---

static double last_loading_frame_s;

static void loading_frame_seen(void) { last_loading_frame_s = now_seconds(); }

TEST(MissingPieces, WithoutAnAudioDeviceTheSilentClockReachesTheEndOnTime) {
  int report[2];
  ASSERT_EQ(pipe(report), 0);
  pid_t pid = fork();
  if (pid == 0) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    window_set_hidden(1);
    loading_frame_hook = loading_frame_seen;
    int code = demo_run(0);
    // The music starts 500 ms after the last loading frame; shutdown takes a few milliseconds.
    double played_s = now_seconds() - last_loading_frame_s - 0.5;
    char line[64];
    int length = snprintf(line, sizeof line, "%d %d %.3f", code, quit_flag, played_s);
    write(report[1], line, (size_t)length);
    _exit(0);
  }
  close(report[1]);
  ASSERT_EQ(child_wait(pid, 400), 0);
  char line[64] = {0};
  ASSERT_GT(read(report[0], line, sizeof line - 1), 0);
  close(report[0]);
  int code = -1, quit = -1;
  double played_s = 0;
  ASSERT_EQ(sscanf(line, "%d %d %lf", &code, &quit, &played_s), 3) << line;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(quit, 0);  // the closing entry ended it, not a stop
  printf("silent clock: closing entry reached after %.3f s of playing\n", played_s);
  EXPECT_NEAR(played_s, 222.039, 222.039 * 0.01);
}
