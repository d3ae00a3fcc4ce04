// test_stop.cpp -- every way to end the demo, run on the real program under the test's X display
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

static const char *const prompt_title = "xmas 2004 makes us gzrm44tokqlwe";
static const char *const window_title = "we are gzrm44tokqlwe";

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

// The id of the first window with this exact title, waiting up to `seconds` for it; "" if none.
static std::string window_wait(const char *title, double seconds) {
  double until = now_seconds() + seconds;
  while (now_seconds() < until) {
    std::string id = command_output(std::string("xwininfo -root -tree 2>/dev/null | grep -F '\"") + title +
                                    "\":' | awk '{print $1}' | head -n 1");
    if (!id.empty()) return id;
    usleep(20000);
  }
  return "";
}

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
static double demo_wait(Demo *demo, double limit) {
  double start = now_seconds();
  while (now_seconds() - start < limit) {
    if (waitpid(demo->pid, &demo->status, WNOHANG) == demo->pid) return now_seconds() - start;
    usleep(5000);
  }
  kill(demo->pid, SIGKILL);
  waitpid(demo->pid, &demo->status, 0);
  return -1;
}

static int exit_code(const Demo &demo) { return WIFEXITED(demo.status) ? WEXITSTATUS(demo.status) : -1; }

// Answers the prompt with Escape (No) and returns the demo's window.
static std::string demo_windowed(Demo *demo) {
  std::string prompt = window_wait(prompt_title, 30);
  EXPECT_FALSE(prompt.empty());
  // A key sent before the box listens is lost, so Escape is repeated until the window is up.
  std::string escape = "xdotool key --window " + prompt + " Escape 2>/dev/null";
  for (int tries = 0; tries < 60; tries++) {
    system(escape.c_str());  // fails harmlessly once the box has gone
    std::string window = window_wait(window_title, 0.5);
    if (!window.empty()) return window;
  }
  return "";
}

TEST(Stopping, EscapeInTheMainLoopEndsWithinASecond) {
  Demo demo = demo_start();
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  std::string geometry = command_output("xwininfo -id " + window + " | grep -E 'Width|Height' | tr -d ' '");
  EXPECT_EQ(geometry, "Width:640\nHeight:480");
  sleep(4);  // loading, the pause and a few seconds of playing
  key_to(window, "Escape");
  double took = demo_wait(&demo, 5);
  EXPECT_GE(took, 0);
  EXPECT_LT(took, 1.0);
  EXPECT_EQ(exit_code(demo), 0);
}

TEST(Stopping, EscapeHeldDownChangesNothingMore) {
  Demo demo = demo_start();
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  sleep(3);
  std::string command = "xdotool key --window " + window + " --repeat 30 --delay 5 Escape 2>/dev/null";
  system(command.c_str());
  EXPECT_GE(demo_wait(&demo, 5), 0);
  EXPECT_EQ(exit_code(demo), 0);
}

TEST(Stopping, EscapeOrCloseDuringLoadingEndsWithinASecondOfThePause) {
  for (int close = 0; close <= 1; close++) {
    Demo demo = demo_start();
    std::string window = demo_windowed(&demo);
    ASSERT_FALSE(window.empty());
    if (close) window_close(window); else key_to(window, "Escape");
    double took = demo_wait(&demo, 5);
    EXPECT_GE(took, 0) << close;
    EXPECT_LT(took, 1.5) << close;  // the step under way, the 500 ms pause, shutdown
    EXPECT_EQ(exit_code(demo), 0) << close;
  }
}

TEST(Stopping, ClosingTheWindowInTheMainLoopEndsWithinASecond) {
  Demo demo = demo_start();
  std::string window = demo_windowed(&demo);
  ASSERT_FALSE(window.empty());
  sleep(4);
  window_close(window);
  double took = demo_wait(&demo, 5);
  EXPECT_GE(took, 0);
  EXPECT_LT(took, 1.0);
  EXPECT_EQ(exit_code(demo), 0);
}

TEST(MissingPieces, NoDisplayIsAClearErrorNotAHang) {
  std::string out = command_output(std::string("env -u DISPLAY -u WAYLAND_DISPLAY ") + XMAS_DEMO_EXE +
                                   " 2>&1; echo \"exit=$?\"");
  EXPECT_NE(out.find("xmas2004: cannot ask the start question"), std::string::npos) << out;
  EXPECT_NE(out.find("exit=1"), std::string::npos) << out;
}
