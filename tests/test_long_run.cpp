// test_long_run.cpp -- the whole demo on the silent clock, from the first frame to the closing entry
#include "platform/platform.h"
#include "platform/sound_backend.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/files.h"
#include "tests/processes.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

static double last_loading_frame_s;

static void loading_frame_seen(void) { last_loading_frame_s = now_seconds(); }

// The whole demo with a sound driver that does not exist: exit code, quit_flag, seconds played.
static void silent_run(char *line, size_t size) {
  setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);  // no sound server of the machine
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  window_set_hidden(1);
  loading_frame_hook = loading_frame_seen;
  int code = demo_run(0);
  // The music starts 500 ms after the last loading frame; shutdown takes a few milliseconds.
  double played_s = now_seconds() - last_loading_frame_s - 0.5;
  snprintf(line, size, "%d %d %.3f", code, quit_flag, played_s);
}

TEST(LongRun, WithoutASoundDeviceTheSilentClockReachesTheClosingEntryOnTime) {
  std::string line = child_line(silent_run, 400);
  int code = -1, quit = -1;
  double played_s = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%d %d %lf", &code, &quit, &played_s), 3) << line;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(quit, 0);  // the closing entry ended it, not a stop
  printf("silent clock: closing entry reached after %.3f s of playing\n", played_s);
  EXPECT_NEAR(played_s, 222.039, 222.039 * 0.01);
}

// --- SDL's own device, with a buffer far larger than the demo's ---

// 371 ms: longer than the position ever ran on from one reading to the next.
enum { LARGE_BUFFER_FRAMES = 16384 };

// The whole demo on SDL's disk writer, which takes each buffer at the pace it plays.
static void sdl_run(char *line, size_t size) {
  std::string dir = temp_dir();
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (dir + "/sound.raw").c_str(), 1);
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  sound_sdl_buffer_want(LARGE_BUFFER_FRAMES);
  window_set_hidden(1);
  loading_frame_hook = loading_frame_seen;
  int code = demo_run(0);
  double played_s = now_seconds() - last_loading_frame_s - 0.5;
  snprintf(line, size, "%d %d %.3f", code, quit_flag, played_s);
}

// The position counts what SDL holds and the silence after the music: it reaches the music's
// end, and so the closing entry, never before its time. The disk writer's pace is its own, a
// little slower than the clock's on a busy machine.
TEST(LongRun, OnSDLsDeviceWithALargeBufferTheClosingEntryIsReached) {
  std::string line = child_line(sdl_run, 400);
  int code = -1, quit = -1;
  double played_s = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%d %d %lf", &code, &quit, &played_s), 3) << line;
  EXPECT_EQ(code, 0);
  EXPECT_EQ(quit, 0);
  printf("SDL, %d-frame buffer: closing entry reached after %.3f s of playing\n", LARGE_BUFFER_FRAMES, played_s);
  EXPECT_GE(played_s, 222.039 * 0.99);
}
