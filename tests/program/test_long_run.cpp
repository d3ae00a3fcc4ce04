// test_long_run.cpp -- the whole demo on the silent clock and on SDL's sound device, from the first frame to the closing entry
#include "platform/platform.h"
#include "platform/desktop/sound_backend.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "runtime/demo.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/prctl.h>
#include <unistd.h>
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

// A PulseAudio server of the test's own with only a null sink, which takes samples at the pace
// it plays them; it dies with this process, and its log tells who played into it.
struct PrivateServer {
  pid_t pid;
  std::string dir;  // its runtime folder, ALSA's configuration and its log
};

static PrivateServer private_server;

static int private_server_start(void) {
  private_server.dir = temp_dir();
  std::string dir = private_server.dir;
  fflush(stdout);
  private_server.pid = fork();
  if (private_server.pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("XDG_RUNTIME_DIR", dir.c_str(), 1);
    setenv("HOME", dir.c_str(), 1);
    unsetenv("DISPLAY");
    freopen((dir + "/server.log").c_str(), "w", stderr);
    execlp("pulseaudio", "pulseaudio", "-n", "--daemonize=no", "--use-pid-file=no", "--exit-idle-time=-1",
           "--disallow-exit", "--log-level=info", "--log-target=stderr", "-L", "module-native-protocol-unix", "-L",
           "module-null-sink sink_name=demo", (char *)NULL);
    _exit(127);
  }
  double until = now_seconds() + 30;
  while (access((dir + "/pulse/native").c_str(), F_OK) != 0 && now_seconds() < until) usleep(50000);
  return access((dir + "/pulse/native").c_str(), F_OK) == 0;
}

static void private_server_stop(void) {
  int status = 0;
  kill(private_server.pid, SIGTERM);
  child_wait(private_server.pid, 10, &status);
}

// SDL's ALSA driver, whose default device is ALSA's PulseAudio plugin aimed at the private
// server, while the demo's own PulseAudio and PipeWire clients find nothing.
static void sdl_alsa_device(void) {
  std::string address = "unix:" + private_server.dir + "/pulse/native";
  std::string config = private_server.dir + "/asound.conf";
  FILE *out = fopen(config.c_str(), "w");
  if (out != NULL) {
    fprintf(out, "pcm.!default { type pulse server \"%s\" }\n", address.c_str());
    fprintf(out, "ctl.!default { type pulse server \"%s\" }\n", address.c_str());
    fclose(out);
  }
  setenv("ALSA_CONFIG_PATH", ("/usr/share/alsa/alsa.conf:" + config).c_str(), 1);
  setenv("SDL_AUDIODRIVER", "alsa", 1);
  sound_sdl_buffer_want(LARGE_BUFFER_FRAMES);
}

// The position counts what SDL holds and the silence after the music: it reaches the music's
// end, and so the closing entry, never before its time. The pace is the sink's, through the
// server's buffers and ALSA's; the server's log shows that SDL's ALSA stream was what played.
TEST(LongRun, OnSDLsDeviceWithALargeBufferTheClosingEntryIsReached) {
  ASSERT_TRUE(private_server_start()) << file_bytes(private_server.dir + "/server.log");
  RunSeen seen = whole_run_seen(sdl_alsa_device);
  private_server_stop();
  std::string log = file_bytes(private_server.dir + "/server.log");
  EXPECT_EQ(seen.code, 0);
  EXPECT_EQ(seen.quit, 0);
  printf("SDL, %d-frame buffer: closing entry reached after %.3f s of playing\n", LARGE_BUFFER_FRAMES, seen.played_s);
  EXPECT_GE(seen.played_s, 222.039 * 0.99);
  EXPECT_NE(log.find("Created input 0 \"ALSA Playback\" on demo"), std::string::npos) << log;
}
