// test_stop.cpp -- every way to end the demo, run on the real program under the test's X display
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/processes.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>

static const char *const prompt_title = "xmas 2004 makes us gzrm44tokqlwe";
static const char *const window_title = "we are gzrm44tokqlwe";

static void key_to(const std::string &window, const char *key) {
  std::string command = "xdotool key --window " + window + " " + key + " 2>/dev/null";
  EXPECT_EQ(system(command.c_str()), 0);
}

static void window_close(const std::string &window) {
  std::string command = std::string(XMAS_CLOSE_EXE) + " " + window;
  EXPECT_EQ(system(command.c_str()), 0);
}

struct Demo {
  pid_t pid;
  int status;
};

static Demo demo_start(void) {
  Demo demo = {fork(), -1};
  if (demo.pid == 0) {
    freopen("/dev/null", "w", stderr);
    execl(XMAS_DEMO_EXE, XMAS_DEMO_EXE, (char *)NULL);
    _exit(127);
  }
  return demo;
}

// Seconds until the demo ended, or -1 after `limit` seconds (it is then killed).
static double demo_wait(Demo *demo, double limit) { return child_wait(demo->pid, limit, &demo->status); }

static int exit_code(const Demo &demo) { return exit_code_of(demo.status); }

// Answers the prompt with Escape (No) and returns the demo's window; "" if it never came.
static std::string demo_answered(Demo *demo) {
  std::string prompt = window_wait(prompt_title, 30);
  if (prompt.empty()) return "";
  // A key sent before the box listens is lost, so Escape is repeated until the window is up.
  std::string escape = "xdotool key --window " + prompt + " Escape 2>/dev/null";
  for (int tries = 0; tries < 60; tries++) {
    system(escape.c_str());  // fails harmlessly once the box has gone
    std::string window = window_wait(window_title, 0.5);
    if (!window.empty()) return window;
    if (child_ended(demo->pid, &demo->status)) return "";
  }
  return "";
}

// Starts the demo and answers its prompt. The virtual X server now and then resets a
// connection as it is opened, and the demo then ends with its error before showing a window;
// such a start is retried.
static std::string demo_windowed(Demo *demo) {
  for (int attempt = 0; attempt < 3; attempt++) {
    *demo = demo_start();
    std::string window = demo_answered(demo);
    if (!window.empty()) return window;
    if (demo_wait(demo, 5) < 0 || exit_code(*demo) != 1) break;
  }
  return "";
}

// Whether any process of the demo's name is still there.
static bool demo_process_left(void) { return !command_text("pgrep -x xmas2004").empty(); }

struct StopCase {
  double after_s;  // from the window's appearance: loading, its last frames and the pause, playing
  int close;       // 1: the close box, 0: Esc
  double limit_s;  // the step under way and the 500 ms pause may come before the end
};

static const StopCase stop_cases[] = {
    {0.0, 0, 1.5}, {0.0, 1, 1.5}, {0.6, 0, 1.5}, {0.6, 1, 1.5}, {1.0, 0, 1.5},
    {1.0, 1, 1.5}, {1.4, 0, 1.5}, {1.4, 1, 1.5}, {4.0, 0, 1.0}, {4.0, 1, 1.0},
};

TEST(Stopping, EscOrTheCloseBoxAtAnyMomentEndsPromptlyWithNothingLeft) {
  for (const StopCase &c : stop_cases) {
    Demo demo = {0, -1};
    std::string window = demo_windowed(&demo);
    ASSERT_FALSE(window.empty());
    usleep((useconds_t)(c.after_s * 1e6));
    if (c.close) window_close(window); else key_to(window, "Escape");
    double took = demo_wait(&demo, 5);
    printf("%s after %.1f s: exit %d in %.3f s\n", c.close ? "close" : "Esc", c.after_s, exit_code(demo), took);
    EXPECT_GE(took, 0) << c.after_s << " " << c.close;
    EXPECT_LT(took, c.limit_s) << c.after_s << " " << c.close;
    EXPECT_EQ(exit_code(demo), 0) << c.after_s << " " << c.close;
    EXPECT_FALSE(demo_process_left()) << c.after_s << " " << c.close;
  }
}

TEST(Stopping, EscapeInThePromptOpensThe640By480Window) {
  Demo demo = {0, -1};
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  std::string geometry = command_text("xwininfo -id " + window + " | grep -E 'Width|Height' | tr -d ' '");
  EXPECT_EQ(geometry, "Width:640\nHeight:480");
  key_to(window, "Escape");
  EXPECT_GE(demo_wait(&demo, 5), 0);
}

TEST(Stopping, EscapeHeldDownChangesNothingMore) {
  Demo demo = {0, -1};
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  sleep(3);
  std::string command = "xdotool key --window " + window + " --repeat 30 --delay 5 Escape 2>/dev/null";
  system(command.c_str());
  EXPECT_GE(demo_wait(&demo, 5), 0);
  EXPECT_EQ(exit_code(demo), 0);
  EXPECT_FALSE(demo_process_left());
}

// --- Esc that arrives in the 500 ms pause, after the loading screen's last frame ---

enum { LOADING_FRAMES = 73 };  // nine steps, then the 64-frame fade
static int loading_frames_seen;
static double escape_posted_s;

static void escape_on_last_loading_frame(void) {
  if (++loading_frames_seen != LOADING_FRAMES) return;
  window_post_event(WINDOW_EVENT_ESCAPE);
  escape_posted_s = now_seconds();
}

// The demo with Esc posted on the last loading frame: exit code, loading frames, seconds to the end.
static void run_escaping_in_the_pause(char *line, size_t size) {
  window_set_hidden(1);
  loading_frame_hook = escape_on_last_loading_frame;
  int code = demo_run(0);
  snprintf(line, size, "%d %d %.3f", code, loading_frames_seen, now_seconds() - escape_posted_s);
}

TEST(Stopping, EscapeDuringThePauseEndsWithinASecond) {
  std::string line = child_line(run_escaping_in_the_pause, 30);
  int code = -1, frames = 0;
  double took = -1;
  ASSERT_EQ(sscanf(line.c_str(), "%d %d %lf", &code, &frames, &took), 3) << line;
  EXPECT_EQ(code, 0);
  printf("Esc in the pause: exit %d, %.3f s after it was posted\n", code, took);
  EXPECT_EQ(frames, LOADING_FRAMES);
  EXPECT_GE(took, 0.5);  // the pause is not cut short
  EXPECT_LT(took, 1.0);
}

struct NoDisplayCase {
  const char *program;
  const char *message;
};

static const NoDisplayCase no_display_cases[] = {
    {XMAS_DEMO_EXE, "xmas2004: cannot ask the start question"},
    // The capture program must not fall back to drawing off screen either.
    {XMAS_CAPTURE_EXE " --end 100 --bench", "xmas2004-capture: "},
};

TEST(MissingPieces, NoDisplayIsAClearErrorNotAHang) {
  for (const NoDisplayCase &c : no_display_cases) {
    std::string out = command_text(std::string("env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 ") + c.program +
                                     " 2>&1; echo \"exit=$?\"");
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
  }
}
