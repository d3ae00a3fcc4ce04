// test_long_run.cpp -- the whole demo on the silent clock, from the first frame to the closing entry
#include "platform/platform.h"
#include "platform/sound_backend.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/files.h"
#include "tests/processes.h"
#include "runtime/demo.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>

static double last_loading_frame_s;

static void loading_frame_seen(void) { last_loading_frame_s = now_seconds(); }

static void (*sound_setup)(void);  // chooses the sound the run plays on

// The whole demo on the sound `sound_setup` chose, never a sound server of the machine's: exit
// code, quit_flag, seconds played.
static void whole_run(char *line, size_t size) {
  setenv("PULSE_SERVER", "unix:/nonexistent/pulse", 1);
  setenv("PIPEWIRE_REMOTE", "/nonexistent/pipewire", 1);
  sound_setup();
  window_set_hidden(1);
  loading_frame_hook = loading_frame_seen;
  int code = demo_run(0);
  // The music starts 500 ms after the last loading frame; shutdown takes a few milliseconds.
  double played_s = now_seconds() - last_loading_frame_s - 0.5;
  snprintf(line, size, "%d %d %.3f", code, quit_flag, played_s);
}

struct RunSeen {
  int code, quit;
  double played_s;
};

static RunSeen whole_run_seen(void (*setup)(void)) {
  sound_setup = setup;
  std::string line = child_line(whole_run, 400);
  RunSeen seen = {-1, -1, 0};
  EXPECT_EQ(sscanf(line.c_str(), "%d %d %lf", &seen.code, &seen.quit, &seen.played_s), 3) << line;
  return seen;
}

// A sound driver that does not exist: the silent clock.
static void no_sound_device(void) { setenv("SDL_AUDIODRIVER", "no-such-driver", 1); }

TEST(LongRun, WithoutASoundDeviceTheSilentClockReachesTheClosingEntryOnTime) {
  RunSeen seen = whole_run_seen(no_sound_device);
  EXPECT_EQ(seen.code, 0);
  EXPECT_EQ(seen.quit, 0);  // the closing entry ended it, not a stop
  printf("silent clock: closing entry reached after %.3f s of playing\n", seen.played_s);
  EXPECT_NEAR(seen.played_s, 222.039, 222.039 * 0.01);
}

// --- SDL's own device, with a buffer far larger than the demo's ---

// 371 ms: longer than the position ever ran on from one reading to the next.
enum { LARGE_BUFFER_FRAMES = 16384 };

// SDL's disk writer, which takes each buffer at the pace it plays.
static void sdl_disk_device(void) {
  setenv("SDL_AUDIODRIVER", "disk", 1);
  setenv("SDL_DISKAUDIOFILE", (temp_dir() + "/sound.raw").c_str(), 1);
  sound_sdl_buffer_want(LARGE_BUFFER_FRAMES);
}

// The position counts what SDL holds and the silence after the music: it reaches the music's
// end, and so the closing entry, never before its time. The disk writer's pace is its own, a
// little slower than the clock's on a busy machine.
TEST(LongRun, OnSDLsDeviceWithALargeBufferTheClosingEntryIsReached) {
  RunSeen seen = whole_run_seen(sdl_disk_device);
  EXPECT_EQ(seen.code, 0);
  EXPECT_EQ(seen.quit, 0);
  printf("SDL, %d-frame buffer: closing entry reached after %.3f s of playing\n", LARGE_BUFFER_FRAMES, seen.played_s);
  EXPECT_GE(seen.played_s, 222.039 * 0.99);
}
