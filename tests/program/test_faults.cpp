// test_faults.cpp -- the demo on a machine that lacks something: a GL extension, an audio device
#include "gfx/extensions.h"
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "runtime/demo.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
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
    std::string box = window_listening(failure_caption, 30);
    EXPECT_FALSE(box.empty()) << c.hidden;
    EXPECT_TRUE(window_key(box, "Escape")) << c.hidden;
    int status = 0;
    EXPECT_GE(child_wait(pid, 10, &status), 0) << c.hidden;
    EXPECT_EQ(exit_code_of(status), 1) << c.hidden;
    EXPECT_EQ(file_bytes(stderr_path), std::string("xmas2004: ") + c.message + "\n") << c.hidden;
  }
}

// --- no audio device: one plain line, and the silent clock keeps the demo in time ---

enum { SILENT_PLAY_MS = 20000 };
static double silent_first_s = -1, silent_last_s;
static uint32_t silent_first_ms, silent_last_ms;

// Notes the first and the latest frame's clock and music time; ends the run after 20 s of music.
static void silent_frame_seen(uint32_t music_ms) {
  double now = now_seconds();
  if (silent_first_s < 0) silent_first_s = now, silent_first_ms = music_ms;
  silent_last_s = now;
  silent_last_ms = music_ms;
  if (music_ms - silent_first_ms >= SILENT_PLAY_MS) quit_flag = 1;
}

// SDL's sound driver for the next silent run: ALSA with a device that cannot be opened (its
// library complains on stderr), or a driver that opens and plays to nobody at a pace of its own.
static const char *silent_driver;

// 20 s of the demo with no sound server and `silent_driver`: exit code, seconds of wall clock and
// of music between the first and the last frame.
static void silent_run(char *line, size_t size) {
  std::string stderr_path = temp_dir() + "/stderr.txt";
  freopen(stderr_path.c_str(), "w", stderr);
  setenv("SDL_AUDIODRIVER", silent_driver, 1);
  setenv("SDL_DISKAUDIOFILE", (temp_dir() + "/sound.raw").c_str(), 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);  // no sound server of the machine
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  setenv("AUDIODEV", "no-such-device", 1);
  window_set_hidden(1);
  main_loop_frame_hook = silent_frame_seen;
  int code = demo_run(0);
  fflush(stderr);
  snprintf(line, size, "%d %.6f %.3f %s", code, silent_last_s - silent_first_s,
           (silent_last_ms - silent_first_ms) / 1000.0, stderr_path.c_str());
}

TEST(MissingPieces, WithoutASoundDeviceOneLineSaysSoAndTheSilentClockKeepsTime) {
  for (const char *driver : {"alsa", "dummy", "disk"}) {
    silent_driver = driver;
    std::string line = child_line(silent_run, 120);
    int code = -1;
    double wall_s = 0, music_s = 0;
    char stderr_path[200] = {0};
    ASSERT_EQ(sscanf(line.c_str(), "%d %lf %lf %199s", &code, &wall_s, &music_s, stderr_path), 4) << driver << ": " << line;
    EXPECT_EQ(code, 0) << driver;
    std::string said = file_bytes(stderr_path);
    EXPECT_EQ(said.rfind("xmas2004: no sound device (", 0), 0u) << driver << ": " << said;
    EXPECT_NE(said.find("); playing in silence, in time\n"), std::string::npos) << driver << ": " << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << driver << ": " << said;
    double drift = (music_s - wall_s) / wall_s;
    printf("%s: silent clock: %.3f s of music in %.3f s, drift %+.4f %%\n", driver, music_s, wall_s, drift * 100);
    EXPECT_GE(music_s, SILENT_PLAY_MS / 1000.0) << driver;
    EXPECT_LE(fabs(drift), 0.0005) << driver;
  }
}

// --- a sound server that takes the connection and never answers ---

enum { SILENT_SERVER_PLAY_MS = 3000, CHOOSE_LIMIT_S = 25 };
static double mute_started_s, mute_first_frame_s = -1;
static int mute_escape_frame;  // the loading frame on which Esc is pressed; 0 for none
static int mute_loading_frames;

static void mute_frame_seen(uint32_t music_ms) {
  if (mute_first_frame_s < 0) mute_first_frame_s = now_seconds();
  if (music_ms >= SILENT_SERVER_PLAY_MS) quit_flag = 1;
}

static void mute_loading_frame(void) {
  if (++mute_loading_frames == mute_escape_frame) window_post_event(WINDOW_EVENT_ESCAPE);
}

// A socket in a folder of its own that queues connections and reads nothing: its path.
static std::string mute_server_open(void) {
  std::string path = temp_dir() + "/native";
  int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  struct sockaddr_un address;
  memset(&address, 0, sizeof address);
  address.sun_family = AF_UNIX;
  snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
  if (fd < 0 || bind(fd, (struct sockaddr *)&address, sizeof address) != 0 || listen(fd, 16) != 0) return "";
  return path;
}

// The demo on that server, every other way of playing sound found empty: exit code, seconds from
// the start to the first frame of music and to the end, the frame Esc was seen after, stderr.
static void mute_run(char *line, size_t size) {
  std::string dir = temp_dir(), stderr_path = dir + "/stderr.txt";
  std::string socket_path = mute_server_open();
  freopen(stderr_path.c_str(), "w", stderr);
  setenv("PULSE_SERVER", ("unix:" + socket_path).c_str(), 1);
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
  window_set_hidden(1);
  main_loop_frame_hook = mute_frame_seen;
  loading_frame_hook = mute_loading_frame;
  mute_started_s = now_seconds();
  int code = socket_path.empty() ? -1 : demo_run(0);
  fflush(stderr);
  double first = mute_first_frame_s < 0 ? -1 : mute_first_frame_s - mute_started_s;
  snprintf(line, size, "%d %.3f %.3f %d %s", code, first, now_seconds() - mute_started_s, mute_loading_frames,
           stderr_path.c_str());
}

struct MuteCase {
  const char *name;
  int escape_frame;  // 2: the first frame after the music was opened
  int plays;         // the music starts, on the silent clock
};

static const MuteCase mute_cases[] = {{"left alone", 0, 1}, {"Esc while it hangs", 2, 0}};

// libpulse alone waits 30 s for a reply; the demo gives choosing the sound a few seconds in
// all, and its window answers Esc meanwhile.
TEST(MissingPieces, ASoundServerThatNeverAnswersHoldsNothing) {
  for (const MuteCase &c : mute_cases) {
    mute_escape_frame = c.escape_frame;
    std::string line = child_line(mute_run, 200);
    int code = -1, frames = 0;
    double first = -1, ended = -1;
    char stderr_path[200] = {0};
    ASSERT_EQ(sscanf(line.c_str(), "%d %lf %lf %d %199s", &code, &first, &ended, &frames, stderr_path), 5)
        << c.name << ": " << line;
    std::string said = file_bytes(stderr_path);
    printf("%s: music from %.3f s, ended at %.3f s\n", c.name, first, ended);
    EXPECT_EQ(code, 0) << c.name;
    EXPECT_LT(ended, CHOOSE_LIMIT_S + (c.plays ? SILENT_SERVER_PLAY_MS / 1000 : 0)) << c.name;
    if (c.plays) {
      EXPECT_GE(first, 0) << c.name;
      EXPECT_EQ(said, "xmas2004: the sound server did not answer in 3 s; playing in silence, in time\n");
    } else {
      EXPECT_EQ(first, -1) << c.name;
      EXPECT_EQ(frames, c.escape_frame) << c.name;
      EXPECT_EQ(said, "") << c.name;
    }
  }
}
