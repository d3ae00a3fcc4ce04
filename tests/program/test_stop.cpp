// test_stop.cpp -- every way to end the demo, run on the real program under the test's X display
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/support/processes.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <thread>
#include <unistd.h>

static const char *const prompt_title = "xmas 2004 makes us gzrm44tokqlwe";
static const char *const window_title = "we are gzrm44tokqlwe";

struct Demo {
  pid_t pid;
  int status;
};

// The demo in a process group of its own, so that whatever it starts can be found.
static Demo demo_start(void) {
  Demo demo = {fork(), -1};
  if (demo.pid > 0) setpgid(demo.pid, demo.pid);
  if (demo.pid == 0) {
    setpgid(0, 0);
    freopen("/dev/null", "w", stderr);
    setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);  // no sound server of the machine
    setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
    execl(XMAS_DEMO_EXE, XMAS_DEMO_EXE, (char *)NULL);
    _exit(127);
  }
  return demo;
}

// Seconds until the demo ended, or -1 after `limit` seconds (it is then killed).
static double demo_wait(Demo *demo, double limit) { return child_wait(demo->pid, limit, &demo->status); }

static int exit_code(const Demo &demo) { return exit_code_of(demo.status); }

// Starts the demo, answers its prompt with Escape (No) once the box takes keys, and returns the
// demo's window once it takes keys; "" if either never came.
static std::string demo_windowed(Demo *demo) {
  *demo = demo_start();
  std::string prompt = window_listening(prompt_title, 30);
  if (prompt.empty() || !window_key(prompt, "Escape")) return "";
  return window_listening(window_title, 30);
}

// Whether the demo, or anything it started, is still there once it has been waited for.
static bool demo_process_left(const Demo &demo) { return kill(-demo.pid, 0) == 0; }

struct StopCase {
  double after_s;  // from the window's appearance: loading, its last frames and the pause, playing
  int close;       // 1: the close box, 0: Esc
};

// The step under way and the 500 ms pause come before the end: about 0.6 s on a quiet machine
// (printed for each case). The limit is several times that, so a busy machine passes, yet far
// below the loading's remaining steps or the rest of the music that a stop left waiting would take.
static const double stop_limit_s = 4.0;

static const StopCase stop_cases[] = {
    {0.0, 0}, {0.0, 1}, {0.6, 0}, {0.6, 1}, {1.0, 0}, {1.0, 1}, {1.4, 0}, {1.4, 1}, {4.0, 0}, {4.0, 1},
};

TEST(Stopping, EscOrTheCloseBoxAtAnyMomentEndsPromptlyWithNothingLeft) {
  for (const StopCase &c : stop_cases) {
    Demo demo = {0, -1};
    std::string window = demo_windowed(&demo);
    ASSERT_FALSE(window.empty());
    usleep((useconds_t)(c.after_s * 1e6));
    EXPECT_TRUE(c.close ? window_close(window) : window_key(window, "Escape"));
    double took = demo_wait(&demo, 30);
    printf("%s after %.1f s: exit %d in %.3f s\n", c.close ? "close" : "Esc", c.after_s, exit_code(demo), took);
    EXPECT_GE(took, 0) << c.after_s << " " << c.close;
    EXPECT_LT(took, stop_limit_s) << c.after_s << " " << c.close;
    EXPECT_EQ(exit_code(demo), 0) << c.after_s << " " << c.close;
    EXPECT_FALSE(demo_process_left(demo)) << c.after_s << " " << c.close;
  }
}

TEST(Stopping, EscapeInThePromptOpensThe640By480Window) {
  Demo demo = {0, -1};
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  std::string geometry = window_geometry(window);
  EXPECT_EQ(geometry.substr(0, 8), "640 480 ") << geometry;
  EXPECT_TRUE(window_key(window, "Escape"));
  EXPECT_GE(demo_wait(&demo, 30), 0);
}

TEST(Stopping, ClosingThePromptOnceAnswersNoAndOpensThe640By480Window) {
  Demo demo = demo_start();
  std::string prompt = window_listening(prompt_title, 30);
  ASSERT_FALSE(prompt.empty());
  EXPECT_TRUE(window_close(prompt));
  std::string window = window_listening(window_title, 30);
  ASSERT_FALSE(window.empty()) << "the question was asked again";
  std::string geometry = window_geometry(window);
  EXPECT_EQ(geometry.substr(0, 8), "640 480 ") << geometry;
  EXPECT_TRUE(window_key(window, "Escape"));
  EXPECT_GE(demo_wait(&demo, 30), 0);
  EXPECT_EQ(exit_code(demo), 0);
}

TEST(Stopping, EscapeHeldDownChangesNothingMore) {
  Demo demo = {0, -1};
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  sleep(3);  // into the main loop
  EXPECT_TRUE(window_key(window, "Escape", 30));
  EXPECT_GE(demo_wait(&demo, 30), 0);
  EXPECT_EQ(exit_code(demo), 0);
  EXPECT_FALSE(demo_process_left(demo));
}

// --- Esc on a loading frame: in the middle of the loading, or on its last frame before the pause ---

enum { LOADING_FRAMES = 73 };       // nine steps, then the 64-frame fade
enum { ESCAPE_LOADING_FRAME = 2 };  // the music was opened on the frame before
static int escape_frame;            // the loading frame Esc is posted on
static int loading_frames_seen;
static double escape_posted_s;

static void escape_on_loading_frame(void) {
  if (++loading_frames_seen != escape_frame) return;
  window_post_event(WINDOW_EVENT_ESCAPE);
  escape_posted_s = now_seconds();
}

// The demo with Esc posted on loading frame `escape_frame`: exit code, loading frames, seconds to the end.
static void run_escaping_on_a_loading_frame(char *line, size_t size) {
  window_set_hidden(1);
  loading_frame_hook = escape_on_loading_frame;
  int code = demo_run(0);
  snprintf(line, size, "%d %d %.3f", code, loading_frames_seen, now_seconds() - escape_posted_s);
}

struct EscapeSeen {
  int code, frames;
  double took;  // seconds from Esc to the end
};

static EscapeSeen escape_on_frame(int frame) {
  escape_frame = frame;
  std::string line = child_line(run_escaping_on_a_loading_frame, 30);
  EscapeSeen seen = {-1, 0, -1};
  EXPECT_EQ(sscanf(line.c_str(), "%d %d %lf", &seen.code, &seen.frames, &seen.took), 3) << line;
  printf("Esc on loading frame %d: exit %d, %.3f s after it was posted\n", frame, seen.code, seen.took);
  return seen;
}

TEST(Stopping, EscapeDuringThePauseEndsOnceThePauseIsOver) {
  EscapeSeen seen = escape_on_frame(LOADING_FRAMES);
  EXPECT_EQ(seen.code, 0);
  EXPECT_EQ(seen.frames, LOADING_FRAMES);
  EXPECT_GE(seen.took, 0.5);  // the pause is not cut short
  EXPECT_LT(seen.took, stop_limit_s);  // nor is the music started
}

// Esc ends the loading where it is seen: no further step, no pause, no music.
TEST(Stopping, EscapeDuringTheLoadingEndsItThere) {
  EscapeSeen seen = escape_on_frame(ESCAPE_LOADING_FRAME);
  EXPECT_EQ(seen.code, 0);
  EXPECT_EQ(seen.frames, ESCAPE_LOADING_FRAME);
  EXPECT_LT(seen.took, 0.5);  // the 500 ms pause is not waited for
}

// --- the close box takes the window off the screen at once ---

static int close_frame;          // the loading frame at which the close box is used
static int close_request[2];     // the demo asks the test to use the close box now
static int close_done[2];        // the test has used it
static int close_frames_seen;

static void close_box_at_frame(void) {
  if (++close_frames_seen != close_frame) return;
  char byte = 'c';
  if (write(close_request[1], &byte, 1) == 1) read(close_done[0], &byte, 1);
}

// The demo, its close box used at one loading frame: exit code, and when it ended.
static void run_closing_at_frame(char *line, size_t size) {
  loading_frame_hook = close_box_at_frame;
  int code = demo_run(0);
  snprintf(line, size, "%d %.6f", code, now_seconds());
}

// Answers the demo's request: watches its window, uses the close box, lets the demo go on.
static void close_box_use(FILE **watch) {
  char byte = 0;
  if (read(close_request[0], &byte, 1) != 1) return;
  std::string window = window_listening(window_title, 10);
  if (!window.empty()) {
    *watch = window_watch(window, 20);
    EXPECT_TRUE(window_close(window));
  }
  write(close_done[1], &byte, 1);
}

struct CloseCase {
  const char *when;
  int frame;
  int paused;  // the 500 ms pause still follows the close
};

// The first loading frame, which ends the loading there, and the last, after which the close is
// seen in the 500 ms pause.
static const CloseCase close_cases[] = {{"loading", 1, 0}, {"pause", LOADING_FRAMES, 1}};

TEST(Stopping, TheCloseBoxTakesTheWindowAwayAtOnceAndEndsTheLoadingThere) {
  for (const CloseCase &c : close_cases) {
    ASSERT_EQ(pipe(close_request), 0);
    ASSERT_EQ(pipe(close_done), 0);
    close_frame = c.frame;
    FILE *watch = NULL;
    std::thread tester(close_box_use, &watch);
    std::string line = child_line(run_closing_at_frame, 60);
    close(close_request[1]);  // a demo that never asked lets the tester go
    tester.join();
    double gone = window_gone_at(watch);
    int code = -1;
    double ended = -1;
    ASSERT_EQ(sscanf(line.c_str(), "%d %lf", &code, &ended), 2) << c.when << " " << line;
    EXPECT_EQ(code, 0) << c.when;
    ASSERT_GE(gone, 0) << c.when;
    printf("close box in the %s: window gone %.3f s before the end\n", c.when, ended - gone);
    if (c.paused) {
      EXPECT_GT(ended - gone, 0.4) << c.when;  // gone before the 500 ms pause, not at shutdown
    } else {
      EXPECT_LT(ended - gone, 0.4) << c.when;  // no pause after the loading
    }
    for (int fd : {close_request[0], close_done[0], close_done[1]}) close(fd);
  }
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
