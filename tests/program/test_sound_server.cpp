// test_sound_server.cpp -- when each event is heard through a real sound server, against when the demo showed it and when a compositor presented it
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "gfx/gl.h"
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/sound_recording.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <gtest/gtest.h>
#include <math.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

enum { RATE = 44100, FRAME_LIMIT = 40000 };

// --- the sound server: a child of this test, in a runtime folder of its own ---

struct ServerSetup {
  const char *name;
  const char *commands[5];  // each run by sh in the runtime folder, in this order; null ends the list
};

static const ServerSetup pulseaudio_server = {
    "pulseaudio",
    {"exec pulseaudio -n --daemonize=no --use-pid-file=no --exit-idle-time=-1 --disallow-exit "
     "-L module-native-protocol-unix",
     NULL}};

// Each program waits for the sockets it needs. PipeWire's session manager wants a session bus,
// so one of their own is started beside them.
static const ServerSetup pipewire_server = {
    "pipewire",
    {"exec dbus-daemon --session --nofork --address=\"$DBUS_SESSION_BUS_ADDRESS\"",
     "exec pipewire",
     "until [ -S bus ] && [ -S pipewire-0 ]; do sleep 0.05; done; exec wireplumber",
     "until [ -S pipewire-0 ]; do sleep 0.05; done; exec pipewire-pulse",
     NULL}};

// PipeWire with no session manager: streams are made, and never linked to a sink. Its PulseAudio
// server then never makes a stream ready; alone, its own streams are made and never run.
static const ServerSetup pipewire_bare_server = {
    "pipewire without a session manager",
    {"exec pipewire", "until [ -S pipewire-0 ]; do sleep 0.05; done; exec pipewire-pulse", NULL}};
static const ServerSetup pipewire_alone_server = {"pipewire alone, without a session manager", {"exec pipewire", NULL}};

struct Server {
  std::string dir;  // XDG_RUNTIME_DIR and HOME of the server and its clients
  pid_t pids[5];
  int count;
};

// The server's processes die with this test's process, so a failed or killed run leaves none.
// They get no X display, so nothing of theirs starts a session bus through it.
static pid_t server_spawn(const Server &server, const char *command) {
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    setenv("XDG_RUNTIME_DIR", server.dir.c_str(), 1);
    setenv("HOME", server.dir.c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", ("unix:path=" + server.dir + "/bus").c_str(), 1);
    unsetenv("DISPLAY");
    freopen((server.dir + "/server.log").c_str(), "a", stderr);
    freopen("/dev/null", "w", stdout);
    if (chdir(server.dir.c_str()) != 0) _exit(127);
    execl("/bin/sh", "sh", "-c", command, (char *)NULL);
    _exit(127);
  }
  return pid;
}

static std::string server_address(const Server &server) { return "unix:" + server.dir + "/pulse/native"; }

static void server_stop(Server *server) {
  for (int i = server->count - 1; i >= 0; i--) {
    int status = 0;
    kill(server->pids[i], SIGTERM);
    if (child_wait(server->pids[i], 10, &status) < 0) printf("%d needed SIGKILL\n", (int)server->pids[i]);
  }
  server->count = 0;
}

// --- the server's sink, through the test's libpulse client ---

static int source_found;

static void source_seen(pa_context *, const pa_source_info *info, int eol, void *) {
  if (eol == 0 && info != NULL) source_found = 1;
  if (eol != 0) pa_threaded_mainloop_signal(pulse_loop, 0);
}

// 1 when the connected server has the null sink's monitor.
static int pulse_has_monitor(void) {
  source_found = 0;
  pa_threaded_mainloop_lock(pulse_loop);
  pa_operation *op = pa_context_get_source_info_by_name(pulse_context, "demo.monitor", source_seen, NULL);
  while (op != NULL && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(pulse_loop);
  if (op != NULL) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(pulse_loop);
  return source_found;
}

static void module_loaded(pa_context *, uint32_t, void *) { pa_threaded_mainloop_signal(pulse_loop, 0); }

// Loads the null sink "demo" the demo plays into and the test records from.
static void pulse_load_sink(void) {
  pa_threaded_mainloop_lock(pulse_loop);
  pa_operation *op = pa_context_load_module(pulse_context, "module-null-sink", "sink_name=demo", module_loaded, NULL);
  while (op != NULL && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(pulse_loop);
  if (op != NULL) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(pulse_loop);
}

static void server_start(Server *server, const ServerSetup &c) {
  server->count = 0;
  fflush(stdout);
  for (int i = 0; c.commands[i] != NULL; i++) server->pids[server->count++] = server_spawn(*server, c.commands[i]);
}

// Connects once the server's socket answers and loads the sink; 1 once its monitor is there.
static int server_ready(const Server &server) {
  double until = now_seconds() + 30;
  while (!pulse_connect(server_address(server)) && now_seconds() < until) {
    pulse_disconnect();
    usleep(50000);
  }
  if (pulse_context == NULL || pa_context_get_state(pulse_context) != PA_CONTEXT_READY) return 0;
  pulse_load_sink();
  while (!pulse_has_monitor() && now_seconds() < until) usleep(50000);
  return pulse_has_monitor();
}

// The recording and the server's reports, as the recorder child leaves them in the server's folder.
static void record_save(const Server &server) {
  FILE *samples = fopen((server.dir + "/monitor.raw").c_str(), "wb");
  FILE *reports = fopen((server.dir + "/played_at.bin").c_str(), "wb");
  if (samples != NULL) fwrite(recorded.data(), sizeof(short), recorded.size(), samples);
  if (reports != NULL) fwrite(played_at.data(), sizeof(PlayedAt), played_at.size(), reports);
  if (samples != NULL) fclose(samples);
  if (reports != NULL) fclose(reports);
}

static void record_load(const Server &server) {
  std::string samples = file_bytes(server.dir + "/monitor.raw");
  std::string reports = file_bytes(server.dir + "/played_at.bin");
  recorded.assign((const short *)samples.data(), (const short *)(samples.data() + samples.size()));
  played_at.assign((const PlayedAt *)reports.data(), (const PlayedAt *)(reports.data() + reports.size()));
  remove((server.dir + "/monitor.raw").c_str());  // tens of megabytes; the frame log and offsets stay
}

struct Recorder {
  pid_t pid;
  int ready;  // a byte arrives here once the monitor's samples flow; end of file on failure
  int stop;   // closing it ends the recording
};

// Runs in a child: libpulse refuses to work in a process forked after it was used, so this
// test's own process never uses it and each demo it forks can.
static void recorder_child(const Server &server, int ready, int stop) {
  if (!server_ready(server) || !record_start() || !record_flowing(30)) _exit(1);
  if (write(ready, "r", 1) != 1) _exit(1);
  char byte;
  while (read(stop, &byte, 1) > 0) {
  }
  record_stop();
  pulse_disconnect();
  record_save(server);
  _exit(0);
}

static Recorder recorder_spawn(const Server &server) {
  int ready[2], stop[2];
  Recorder recorder = {-1, -1, -1};
  if (pipe(ready) != 0 || pipe(stop) != 0) return recorder;
  fflush(stdout);
  recorder.pid = fork();
  if (recorder.pid == 0) {
    close(ready[0]);
    close(stop[1]);
    recorder_child(server, ready[1], stop[0]);
  }
  close(ready[1]);
  close(stop[0]);
  recorder.ready = ready[0];
  recorder.stop = stop[1];
  return recorder;
}

// --- the demo, in a child: hidden window, the sound server's own stream, every frame logged ---

// What the test does to the demo while it plays. Every run ends with Esc at `end_ms` of music.
// KILL_BEFORE_START kills the server once the sound was chosen, on the loading screen.
enum Action { JUST_PLAY, KILL_SERVER, KILL_BEFORE_START };
enum { KILL_AT_MS = 10000, KILLED_FOR_S = 10, ESCAPE_TEST_MS = 8000 };

struct DemoPlan {
  Action action;
  uint32_t end_ms;
  int recorded;     // 0: the sink is not recorded, the server's sockets are only waited for
  double limit_s;   // the demo is taken for hung after this
  const Desktop *desktop;  // null: the window is hidden; else the demo is a Wayland client of it
};

static DemoPlan demo_plan;
static int demo_reached = -1;  // a byte goes here once the music reaches KILL_AT_MS
static int demo_go = -1;       // before the start, the test's byte here lets the demo go on
static int demo_loading_frames;
static double frame_at[FRAME_LIMIT], frame_swapped_at[FRAME_LIMIT], frame_shown_at[FRAME_LIMIT];
static uint32_t frame_music_ms[FRAME_LIMIT];
static int frame_count;
static double escape_at = -1;

static void demo_frame_seen(uint32_t music_ms) {
  if (frame_count < FRAME_LIMIT) {
    frame_at[frame_count] = now_seconds();
    frame_swapped_at[frame_count] = -1;
    frame_shown_at[frame_count] = -1;
    frame_music_ms[frame_count++] = music_ms;
  }
  if (demo_plan.action == KILL_SERVER && music_ms >= KILL_AT_MS && demo_reached >= 0) {
    if (write(demo_reached, "k", 1) != 1) printf("the test stopped listening\n");
    close(demo_reached);
    demo_reached = -1;
  }
}

// On the loading screen's last frame, long after the sound was chosen: the test is told, and
// kills the server before the demo goes on to the pause and the music.
enum { LOADING_FRAMES = 73 };  // nine steps, then the 64-frame fade

static void demo_loading_frame(void) {
  if (++demo_loading_frames != LOADING_FRAMES || demo_plan.action != KILL_BEFORE_START || demo_reached < 0) return;
  char byte = 'k';
  if (write(demo_reached, &byte, 1) != 1 || read(demo_go, &byte, 1) != 1) printf("the test stopped listening\n");
  close(demo_reached);
  demo_reached = -1;
}

// A frame is seen once its swap has completed and the GL has finished all its work. Esc is
// pressed then, once the music has reached the plan's end: the next frame's event pump sees it.
static void demo_frame_shown(void) {
  double swapped = now_seconds();
  glFinish();
  double now = now_seconds();
  if (frame_count > 0 && frame_count <= FRAME_LIMIT) frame_swapped_at[frame_count - 1] = swapped;
  if (frame_count > 0 && frame_count <= FRAME_LIMIT) frame_shown_at[frame_count - 1] = now;
  if (frame_count > 0 && frame_music_ms[frame_count - 1] >= demo_plan.end_ms && escape_at < 0) {
    escape_at = now;
    window_post_event(WINDOW_EVENT_ESCAPE);
  }
}

// Runs the demo once `go` has a byte, then writes "read swapped shown music_ms" per frame to
// `log_path` and the moment Esc was pressed last.
static void demo_child(const Server &server, int go, const std::string &log_path) {
  char byte;
  if (read(go, &byte, 1) != 1) _exit(3);
  freopen((server.dir + "/demo.stderr").c_str(), "w", stderr);
  setenv("PULSE_SERVER", server_address(server).c_str(), 1);
  setenv("XDG_RUNTIME_DIR", server.dir.c_str(), 1);
  unsetenv("PIPEWIRE_REMOTE");
  if (demo_plan.desktop != NULL) desktop_native_client(demo_plan.desktop);  // the sound server is named, not looked for
  else window_set_hidden(1);
  main_loop_frame_hook = demo_frame_seen;
  main_loop_shown_hook = demo_frame_shown;
  loading_frame_hook = demo_loading_frame;
  demo_go = go;
  int code = demo_run(0);
  FILE *log = fopen(log_path.c_str(), "w");
  for (int i = 0; log != NULL && i < frame_count; i++)
    fprintf(log, "%.6f %.6f %.6f %u\n", frame_at[i], frame_swapped_at[i], frame_shown_at[i], frame_music_ms[i]);
  if (log != NULL) fprintf(log, "escape %.6f\n", escape_at);
  if (log == NULL || fclose(log) != 0) _exit(4);
  fflush(stderr);
  _exit(code);
}

struct FrameLog {
  std::vector<double> at;         // monotonic seconds the main loop read the position
  std::vector<double> swapped;    // its swap returned
  std::vector<double> shown;      // and the GL had finished all its work
  std::vector<double> presented;  // the compositor presented the frame, -1 when unknown; empty with no compositor
  std::vector<double> ms;         // that position
  double escape_at;
};

static FrameLog frame_log_read(const std::string &path) {
  FrameLog log = {{}, {}, {}, {}, {}, -1};
  FILE *file = fopen(path.c_str(), "r");
  double at, swapped, shown;
  unsigned ms;
  while (file != NULL && fscanf(file, "%lf %lf %lf %u", &at, &swapped, &shown, &ms) == 4) {
    log.at.push_back(at);
    log.swapped.push_back(swapped);
    log.shown.push_back(shown);
    log.ms.push_back(ms + 0.5);  // a position read as m ms lies in [m, m + 1)
  }
  if (file != NULL && fscanf(file, "escape %lf", &log.escape_at) != 1) log.escape_at = -1;
  if (file != NULL) fclose(file);
  return log;
}

// The moment, by `times`, the demo's position crossed `ms`, interpolated between the frames
// around it; -1 if never.
static double frame_log_crossing(const FrameLog &log, const std::vector<double> &times, double ms) {
  for (size_t i = 1; i < log.at.size(); i++) {
    if (log.ms[i] < ms) continue;
    if (log.ms[i - 1] >= ms || times[i - 1] < 0 || times[i] < 0) return -1;
    double fraction = (ms - log.ms[i - 1]) / (log.ms[i] - log.ms[i - 1]);
    return times[i - 1] + fraction * (times[i] - times[i - 1]);
  }
  return -1;
}

// --- the measurement and its figures: the recording and the music's events (tests/sound_recording) ---

struct Offset {
  double music_ms;
  double read_ms;       // heard minus the moment the position was read: positive when the picture runs ahead
  double swapped_ms;    // heard minus the moment the frame's swap returned
  double seen_ms;       // heard minus the moment the frame was on the screen, as the demo tells it
  double presented_ms;  // heard minus the moment the compositor presented the frame; NAN with no compositor
  double late_ms;  // how much later than an unbroken playback from its first sound it was heard
  long found;      // where it was found in the recording
};

// Each event is looked for around where the recording was when the demo showed it: stalls in the
// server can delay the sound by more than a search window over a run.
static std::vector<Offset> offsets_measured(const FrameLog &log, const std::vector<float> &music,
                                            const std::vector<float> &rec, double end_ms) {
  std::vector<Offset> offsets;
  long start = first_sound(rec) - first_sound(music);
  for (long event : events_picked(file_bytes(XMAS_ASSET_DIR "/music_events.txt"), end_ms)) {
    double read_at = frame_log_crossing(log, log.at, event * 1000.0 / RATE);
    double swapped_at = frame_log_crossing(log, log.swapped, event * 1000.0 / RATE);
    double seen_at = frame_log_crossing(log, log.shown, event * 1000.0 / RATE);
    double presented_at = log.presented.empty() ? NAN : frame_log_crossing(log, log.presented, event * 1000.0 / RATE);
    if (read_at < 0 || swapped_at < 0 || seen_at < 0 || presented_at < 0) continue;
    long found = event_found(music, rec, event, recorded_frame_at(seen_at));
    if (found < 0) printf("event at sample %ld: not found in the recording\n", event);
    if (found < 0) continue;
    double heard = played_time(found);
    offsets.push_back({event * 1000.0 / RATE, (heard - read_at) * 1000.0, (heard - swapped_at) * 1000.0,
                       (heard - seen_at) * 1000.0, (heard - presented_at) * 1000.0,
                       (found - event - start) * 1000.0 / RATE, found});
  }
  return offsets;
}

struct Figures {
  int events;
  double music_s, median, p5, p95, drift;
};

static double median_within(const std::vector<Offset> &offsets, double Offset::*field, double from_ms, double to_ms) {
  std::vector<double> values;
  for (const Offset &o : offsets)
    if (o.music_ms >= from_ms && o.music_ms < to_ms) values.push_back(o.*field);
  return percentile(values, 0.5);
}

static Figures figures_of(const std::vector<Offset> &offsets, double Offset::*field) {
  Figures f = {(int)offsets.size(), 0, NAN, NAN, NAN, NAN};
  if (offsets.empty()) return f;
  std::vector<double> values;
  for (const Offset &o : offsets) values.push_back(o.*field);
  double first = offsets.front().music_ms, last = offsets.back().music_ms;
  f.music_s = (last - first) / 1000.0;
  f.median = percentile(values, 0.5);
  f.p5 = percentile(values, 0.05);
  f.p95 = percentile(values, 0.95);
  f.drift = median_within(offsets, field, last - 10000, last + 1) - median_within(offsets, field, first, first + 10000);
  return f;
}

// --- dropouts: where the music sounds, the recording must not fall silent or fall behind ---

struct Dropouts {
  int count;            // stretches of digital silence over 10 ms where the music sounds
  double longest_ms;
  double behind_ms;     // how far the sound fell behind its first event over the run
};

static Dropouts dropouts_counted(const std::vector<float> &music, const std::vector<float> &rec,
                                 const std::vector<Offset> &offsets, long until) {
  Dropouts d = {0, 0, 0};
  for (const Dropout &dropout : dropouts_found(music, rec, until)) {
    d.count++;
    d.longest_ms = std::max(d.longest_ms, dropout.frames * 1000.0 / RATE);
  }
  for (const Offset &o : offsets) d.behind_ms = std::max(d.behind_ms, o.late_ms - offsets.front().late_ms);
  return d;
}

// --- the load beside the demo, and the runs ---

// The load: stress-ng beside a build of the demo's own sources, compiled over and over into a
// folder of the test's, all in a process group of its own, which dies with this test's process.
static pid_t load_spawn(const std::string &dir) {
  std::string build = "cd '" XMAS_ASSET_DIR "/..' && while :; do for f in scenes/*.cpp gfx/*.cpp; do "
                      "c++ -std=gnu++17 -O2 -I. -c \"$f\" -o '" + dir + "/load.o' || exit 1; done; done";
  std::string command = "stress-ng --cpu 6 --vm 2 --vm-bytes 256M & " + build;
  fflush(stdout);
  pid_t pid = fork();
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    freopen("/dev/null", "w", stdout);
    freopen((dir + "/load.log").c_str(), "w", stderr);
    execl("/bin/sh", "sh", "-c", command.c_str(), (char *)NULL);
    _exit(127);
  }
  setpgid(pid, pid);
  return pid;
}

static void load_stop(pid_t pid) {
  int status = 0;
  kill(-pid, SIGKILL);
  child_wait(pid, 30, &status);
}

static void server_kill(Server *server) {
  for (int i = 0; i < server->count; i++) kill(server->pids[i], SIGKILL);
  for (int i = 0; i < server->count; i++) {
    int status = 0;
    child_wait(server->pids[i], 10, &status);
  }
  server->count = 0;
}

struct Demo {
  pid_t pid;
  int go;       // a byte written here starts it; closing it unstarted ends it
  int reached;  // a byte arrives here when the music reaches KILL_AT_MS
};

static Demo demo_spawn(const Server &server, const DemoPlan &plan) {
  int go[2], reached[2];
  Demo demo = {-1, -1, -1};
  if (pipe(go) != 0 || pipe(reached) != 0) return demo;
  fflush(stdout);
  demo.pid = fork();
  if (demo.pid == 0) {
    close(go[1]);
    close(reached[0]);
    demo_plan = plan;
    demo_reached = reached[1];
    demo_child(server, go[0], server.dir + "/frames.txt");
  }
  close(go[0]);
  close(reached[1]);
  demo.go = go[1];
  demo.reached = reached[0];
  return demo;
}

struct Run {
  FrameLog log;
  std::vector<Offset> offsets;
  Dropouts dropouts;
  double killed_at;      // monotonic seconds, -1 when the server lived
  double last_sound_at;  // when the last sound of the recording was heard
  int exit_code;
  std::string said;      // the demo's stderr
};

// Starts the demo once the recording flows, with the load beside it when `loaded`; for
// KILL_SERVER, kills the server once the music reaches KILL_AT_MS. Waits for the demo's end.
// 1 once the server's PipeWire socket is there, and its PulseAudio socket when it has one.
static int server_sockets_ready(const Server &server) {
  double until = now_seconds() + 30;
  int pulse = server.count > 1;
  while (now_seconds() < until) {
    if (access((server.dir + "/pipewire-0").c_str(), F_OK) == 0 &&
        (!pulse || access((server.dir + "/pulse/native").c_str(), F_OK) == 0))
      return 1;
    usleep(50000);
  }
  return 0;
}

static Run run_demo(Server *server, const DemoPlan &plan, int loaded) {
  Run run = {{}, {}, {0, 0, 0}, -1, -1, -1, ""};
  Demo demo = demo_spawn(*server, plan);
  Recorder recorder = {-1, -1, -1};
  if (plan.recorded) recorder = recorder_spawn(*server);
  char byte = 0;
  int recording = plan.recorded ? read(recorder.ready, &byte, 1) == 1 : server_sockets_ready(*server);
  EXPECT_TRUE(recording) << file_bytes(server->dir + "/server.log");
  pid_t load = loaded && recording ? load_spawn(server->dir) : -1;
  if (recording) {
    EXPECT_EQ(write(demo.go, "g", 1), 1);
  }
  if (plan.action != KILL_BEFORE_START) close(demo.go);
  if (plan.action != JUST_PLAY && read(demo.reached, &byte, 1) == 1) {
    server_kill(server);
    run.killed_at = now_seconds();
  }
  if (plan.action == KILL_BEFORE_START) {
    EXPECT_EQ(write(demo.go, "g", 1), 1);
    close(demo.go);
  }
  close(demo.reached);
  int status = 0;
  EXPECT_GE(child_wait(demo.pid, plan.limit_s, &status), 0) << "the demo never reached " << plan.end_ms << " ms";
  run.exit_code = exit_code_of(status);
  if (load > 0) load_stop(load);
  if (plan.recorded) {
    close(recorder.stop);
    close(recorder.ready);
    EXPECT_GE(child_wait(recorder.pid, 60, &status), 0);
  }
  if (plan.recorded && plan.action == JUST_PLAY) {
    EXPECT_EQ(exit_code_of(status), recording ? 0 : 1);
  }
  server_stop(server);
  run.said = file_bytes(server->dir + "/demo.stderr");
  run.log = frame_log_read(server->dir + "/frames.txt");
  return run;
}

// The offsets and dropouts of a run that played through, from its recording.
static void run_measure(Run *run, const Server &server, double end_ms) {
  record_load(server);
  std::vector<float> music = music_mono(asset_bytes("music.ogg")), rec = recorded_mono();
  run->offsets = offsets_measured(run->log, music, rec, end_ms);
  // The whole recording: a run whose frames came too far apart to match many events still
  // has every dropout counted (a silence that never ends, after the sound stopped, is none).
  run->dropouts = dropouts_counted(music, rec, run->offsets, (long)rec.size());
  long last = -1;
  for (long i = (long)rec.size() - 1; i >= 0 && last < 0; i--)
    if (rec[i] != 0) last = i;
  if (last >= 0) run->last_sound_at = played_time(last);
}

static void offsets_write(const std::vector<Offset> &offsets, const std::string &path) {
  FILE *file = fopen(path.c_str(), "w");
  for (size_t i = 0; file != NULL && i < offsets.size(); i++)
    fprintf(file, "%.1f %.2f %.2f %.2f %.2f %.2f\n", offsets[i].music_ms, offsets[i].read_ms,
            offsets[i].swapped_ms, offsets[i].seen_ms, offsets[i].presented_ms, offsets[i].late_ms);
  if (file != NULL) fclose(file);
}

// The steady span, where the frames come at the display's pace: from 45 to 75 s of music.
enum { STEADY_FROM_MS = 45000, STEADY_TO_MS = 75000 };
static const double one_frame_ms = 1000.0 / 60;

struct Steady {
  int events;
  double median, earliest, latest;  // latest is the most negative: the picture behind
};

static Steady steady_of(const std::vector<Offset> &offsets, double Offset::*field) {
  std::vector<double> values;
  for (const Offset &o : offsets)
    if (o.music_ms >= STEADY_FROM_MS && o.music_ms < STEADY_TO_MS) values.push_back(o.*field);
  Steady s = {(int)values.size(), percentile(values, 0.5), NAN, NAN};
  if (!values.empty()) s.earliest = *std::max_element(values.begin(), values.end());
  if (!values.empty()) s.latest = *std::min_element(values.begin(), values.end());
  return s;
}

static void figures_print(const char *name, const char *as, const Figures &f) {
  printf("%s, %s: %d events over %.1f s of music: median %.1f ms, p5 %.1f, p95 %.1f, spread %.1f, drift %.1f\n",
         name, as, f.events, f.music_s, f.median, f.p5, f.p95, f.p95 - f.p5, f.drift);
}

// The music measured: 75 s quiet, or XMAS_SYNC_MUSIC_MS; under load, the whole run, which the
// demo ends by itself at its closing entry.
enum { QUIET_RUNS = 3, PAST_THE_END_MS = 240000 };

static uint32_t sync_end_ms(int loaded) {
  const char *asked = getenv("XMAS_SYNC_MUSIC_MS");
  if (loaded) return PAST_THE_END_MS;
  return asked != NULL && atoi(asked) > 0 ? (uint32_t)atoi(asked) : 75000;
}

// Every run: no dropout, nothing behind by more than 10 ms, nothing said. Quiet, in the steady
// span, where the frames come at the display's pace: the median as seen within 3 ms and no event
// seen more than a frame late. Under load (stress-ng beside a build), the whole run, which the
// demo ends by itself. The figures over the whole span are printed: there the picture is as
// late as the renderer draws the opening entries (50 to 120 ms a frame on llvmpipe), which says
// how fast the machine draws, not where the clock is.
static void sync_checked(const ServerSetup &c, int loaded) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, c);
  DemoPlan plan = {JUST_PLAY, sync_end_ms(loaded), 1, 600, NULL};
  Run run = run_demo(&server, plan, loaded);
  EXPECT_EQ(run.exit_code, 0) << run.said;
  EXPECT_EQ(run.said, "");
  run_measure(&run, server, plan.end_ms);
  offsets_write(run.offsets, server.dir + "/offsets.txt");
  std::string label = std::string(c.name) + (loaded ? " under load" : "");
  const char *name = label.c_str();
  Figures read = figures_of(run.offsets, &Offset::read_ms), seen = figures_of(run.offsets, &Offset::seen_ms);
  figures_print(name, "as read", read);
  figures_print(name, "as seen", seen);
  Steady steady = steady_of(run.offsets, &Offset::seen_ms);
  printf("%s, as seen from 45 to 75 s: %d events, median %.1f ms, from %.1f to %.1f\n", name, steady.events,
         steady.median, steady.latest, steady.earliest);
  printf("%s: %d dropouts (longest %.1f ms), fell behind %.1f ms (%s)\n", name, run.dropouts.count,
         run.dropouts.longest_ms, run.dropouts.behind_ms, server.dir.c_str());
  EXPECT_EQ(run.dropouts.count, 0);
  EXPECT_LE(run.dropouts.behind_ms, 10);
  if (loaded) {
    EXPECT_LT(run.log.escape_at, 0) << "the demo did not end by itself";
  }
  if (plan.end_ms >= STEADY_TO_MS && !loaded) {
    EXPECT_GE(steady.events, 10);
    EXPECT_LE(fabs(steady.median), 3);
    EXPECT_GE(steady.latest, -one_frame_ms);  // no event seen more than a frame after it was heard
  }
}

TEST(SoundServer, PulseAudioPlaysEachEventWhenTheDemoShowsIt) {
  for (int run = 0; run < QUIET_RUNS; run++) sync_checked(pulseaudio_server, 0);
}
TEST(SoundServer, PipeWirePlaysEachEventWhenTheDemoShowsIt) {
  for (int run = 0; run < QUIET_RUNS; run++) sync_checked(pipewire_server, 0);
}
TEST(SoundServer, PulseAudioUnderLoadNeverRunsDryAndStaysInStepToTheEnd) { sync_checked(pulseaudio_server, 1); }
TEST(SoundServer, PipeWireUnderLoadNeverRunsDryAndStaysInStepToTheEnd) { sync_checked(pipewire_server, 1); }

// --- on a Wayland desktop: each frame when weston presents it, from weston's own timeline ---

static const char *const window_title = "we are gzrm44tokqlwe";  // as weston describes the demo's surface
// A frame's commit is the first of its surface that weston took after the frame's position was
// read and not yet matched to an earlier frame, at most this long after its swap returned.
enum { COMMIT_AFTER_SWAP_MS = 100 };
// Over the steady span, heard minus presented: the median within this many ms, and no event
// presented more than one of weston's repaints (about 20 ms apart) after it was heard.
enum { PRESENTED_MEDIAN_MS = 5, WESTON_REPAINT_MS = 20 };

// Fills the log's presented times from the commits of the window's surface; -1 for a frame none matched.
static void frames_presented(FrameLog *log, const std::vector<Presentation> &commits) {
  log->presented.assign(log->at.size(), -1);
  size_t next = 0;
  for (size_t i = 0; i < log->at.size(); i++) {
    while (next < commits.size() && commits[next].committed_s < log->at[i]) next++;
    if (next == commits.size()) break;
    if (log->swapped[i] < 0 || commits[next].committed_s > log->swapped[i] + COMMIT_AFTER_SWAP_MS / 1000.0) continue;
    log->presented[i] = commits[next++].presented_s;
  }
}

struct FrameTimes {
  int frames, presented;  // that read a position in the steady span; of them, seen presented
  double median_ms, p5_ms, p95_ms;  // from the swap's return to the presentation
};

// How long after its swap returned each frame of the steady span was presented.
static FrameTimes presented_after_swap(const FrameLog &log) {
  FrameTimes t = {0, 0, NAN, NAN, NAN};
  std::vector<double> values;
  for (size_t i = 0; i < log.at.size(); i++) {
    if (log.ms[i] < STEADY_FROM_MS || log.ms[i] >= STEADY_TO_MS) continue;
    t.frames++;
    if (log.presented[i] >= 0) values.push_back((log.presented[i] - log.swapped[i]) * 1000.0);
  }
  t.presented = (int)values.size();
  t.median_ms = percentile(values, 0.5);
  t.p5_ms = percentile(values, 0.05);
  t.p95_ms = percentile(values, 0.95);
  return t;
}

// The demo as a native Wayland client of a private weston, its window shown, into PulseAudio.
// What the demo can tell of a frame ends at its swap; the compositor shows it at the repaint
// that takes the swap's commit, and it is that moment the music must match.
static void presented_checked(void) {
  Desktop desktop = desktop_start(1280, 720);
  ASSERT_FALSE(desktop.output.empty());
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, pulseaudio_server);
  pid_t timeline = weston_timeline_start(&desktop, server.dir + "/timeline.txt");
  DemoPlan plan = {JUST_PLAY, STEADY_TO_MS, 1, 600, &desktop};
  Run run = run_demo(&server, plan, 0);
  weston_timeline_stop(timeline);
  desktop_stop(&desktop);
  EXPECT_EQ(run.exit_code, 0) << run.said;
  EXPECT_EQ(run.said, "");
  frames_presented(&run.log, weston_timeline_presentations(file_bytes(server.dir + "/timeline.txt"), window_title));
  run_measure(&run, server, plan.end_ms);
  offsets_write(run.offsets, server.dir + "/offsets.txt");
  const char *name = "pulseaudio on weston";
  figures_print(name, "as read", figures_of(run.offsets, &Offset::read_ms));
  figures_print(name, "as swapped", figures_of(run.offsets, &Offset::swapped_ms));
  figures_print(name, "as presented", figures_of(run.offsets, &Offset::presented_ms));
  FrameTimes frames = presented_after_swap(run.log);
  Steady steady = steady_of(run.offsets, &Offset::presented_ms);
  printf("%s, from 45 to 75 s: %d of %d frames seen presented, %.1f ms after the swap returned (p5 %.1f, p95 %.1f); "
         "as presented: %d events, median %.1f ms, from %.1f to %.1f (%s)\n", name, frames.presented, frames.frames,
         frames.median_ms, frames.p5_ms, frames.p95_ms, steady.events, steady.median, steady.latest, steady.earliest,
         server.dir.c_str());
  EXPECT_EQ(run.dropouts.count, 0);
  EXPECT_GE(frames.presented, frames.frames * 99 / 100);
  EXPECT_GE(steady.events, 10);
  EXPECT_LE(fabs(steady.median), PRESENTED_MEDIAN_MS);
  EXPECT_GE(steady.latest, -WESTON_REPAINT_MS);
}

TEST(SoundServer, OnWestonPulseAudioPlaysEachEventWhenTheFrameShowingItIsPresented) { presented_checked(); }

// --- the server killed mid-run, and Esc ---

// The largest gap, in ms, between how far the position moved and how far the monotonic clock
// moved from the last frame before `from` over the next `seconds`; -1 without frames to show it.
static double pace_error_ms(const FrameLog &log, double from, double seconds) {
  long k = -1;
  for (size_t i = 0; i < log.at.size(); i++)
    if (log.at[i] <= from) k = (long)i;
  if (k < 0 || log.at.back() < from + seconds) return -1;
  double worst = 0;
  for (size_t i = k + 1; i < log.at.size() && log.at[i] <= from + seconds; i++)
    worst = std::max(worst, fabs((log.ms[i] - log.ms[k]) - (log.at[i] - log.at[k]) * 1000.0));
  return worst;
}

static void server_killed_checked(const ServerSetup &c) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, c);
  DemoPlan plan = {KILL_SERVER, KILL_AT_MS + (KILLED_FOR_S + 1) * 1000, 1, 600, NULL};
  Run run = run_demo(&server, plan, 0);
  ASSERT_GT(run.killed_at, 0);
  double pace = pace_error_ms(run.log, run.killed_at, KILLED_FOR_S);
  printf("%s killed: the position kept pace within %.1f ms over %d s (%s)\n", c.name, pace, KILLED_FOR_S,
         server.dir.c_str());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GE(pace, 0);
  EXPECT_LE(pace, 50);
  EXPECT_EQ(run.said, "xmas2004: the sound server went away; playing on in silence, in time\n");
}

TEST(SoundServer, PulseAudioKilledMidRunThePictureGoesOnInTime) { server_killed_checked(pulseaudio_server); }
TEST(SoundServer, PipeWireKilledMidRunThePictureGoesOnInTime) { server_killed_checked(pipewire_server); }

// The sound was heard up to the Esc, and not later than 100 ms after it.
static void escape_checked(const ServerSetup &c) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, c);
  DemoPlan plan = {JUST_PLAY, ESCAPE_TEST_MS, 1, 600, NULL};
  Run run = run_demo(&server, plan, 0);
  run_measure(&run, server, plan.end_ms);
  double after_ms = (run.last_sound_at - run.log.escape_at) * 1000.0;
  printf("%s: the last sound was heard %.1f ms after Esc (%s)\n", c.name, after_ms, server.dir.c_str());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GT(run.log.escape_at, 0);
  EXPECT_GE(after_ms, -50);
  EXPECT_LE(after_ms, 100);
}

TEST(SoundServer, PulseAudioEscapeSilencesTheSound) { escape_checked(pulseaudio_server); }
TEST(SoundServer, PipeWireEscapeSilencesTheSound) { escape_checked(pipewire_server); }

// --- a stream that never gives a reading: the silent clock takes over within the deadline ---

enum { SILENT_START_MS = 8000, SILENT_PACE_FROM_S = 2, SILENT_PACE_FOR_S = 5 };

// The position keeps the monotonic clock's pace once the deadline has passed, and one line
// says the demo plays in silence.
static void silent_start_checked(const ServerSetup &c, Action action, int recorded, const char *said = NULL) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, c);
  DemoPlan plan = {action, SILENT_START_MS, recorded, 60, NULL};
  Run run = run_demo(&server, plan, 0);
  server_stop(&server);
  ASSERT_FALSE(run.log.at.empty()) << run.said;
  double pace = pace_error_ms(run.log, run.log.at.front() + SILENT_PACE_FROM_S, SILENT_PACE_FOR_S);
  printf("%s: the position kept pace within %.1f ms over %d s (%s)\n", c.name, pace, SILENT_PACE_FOR_S,
         server.dir.c_str());
  EXPECT_EQ(run.exit_code, 0);
  EXPECT_GE(pace, 0);
  EXPECT_LE(pace, 50);
  EXPECT_EQ(std::count(run.said.begin(), run.said.end(), '\n'), 1) << run.said;
  EXPECT_NE(run.said.find(" in silence, in time\n"), std::string::npos) << run.said;
  if (said != NULL) {
    EXPECT_EQ(run.said, said);
  }
}

TEST(SoundServer, PulseAudioKilledBeforeTheStartThePictureGoesOnInTime) {
  silent_start_checked(pulseaudio_server, KILL_BEFORE_START, 1,
                       "xmas2004: the sound server went away; playing on in silence, in time\n");
}
TEST(SoundServer, PipeWireKilledBeforeTheStartThePictureGoesOnInTime) {
  silent_start_checked(pipewire_server, KILL_BEFORE_START, 1,
                       "xmas2004: the sound server went away; playing on in silence, in time\n");
}
TEST(SoundServer, PipeWireWithoutASessionManagerThePictureGoesOnInTime) {
  silent_start_checked(pipewire_bare_server, JUST_PLAY, 0,
                       "xmas2004: the sound server did not answer in 3 s; playing in silence, in time\n");
  silent_start_checked(pipewire_alone_server, JUST_PLAY, 0,
                       "xmas2004: the sound server does not answer; playing on in silence, in time\n");
}

// --- the position while the stream plays, read as often as a frame loop would ---

enum { STEADY_READ_MS = 16, STEADY_FOR_S = 12 };
static std::string steady_server_address;

// `body`'s line from a child while the server's sink is recorded, the server stopped after; ""
// when the recording never started.
static std::string child_line_recorded(Server *server, void (*body)(char *line, size_t size), double limit) {
  Recorder recorder = recorder_spawn(*server);
  char byte = 0;
  int recording = read(recorder.ready, &byte, 1) == 1;
  EXPECT_TRUE(recording) << file_bytes(server->dir + "/server.log");
  std::string line = recording ? child_line(body, limit) : "";
  close(recorder.stop);
  close(recorder.ready);
  int status = 0;
  child_wait(recorder.pid, 60, &status);
  server_stop(server);
  return line;
}

// In a child: the sound chosen among the server at `address` and the others, the music opened
// and started at once, as the demo does after its loading screen.
static std::vector<unsigned char> child_music;

static SoundStream *music_started_at_once(const std::string &address) {
  setenv("PULSE_SERVER", address.c_str(), 1);
  unsetenv("PIPEWIRE_REMOTE");
  child_music = asset_bytes("music.ogg");
  sound_init(44100);
  SoundStream *stream = sound_stream_open(child_music.data(), (unsigned)child_music.size());
  sound_stream_play(stream);
  return stream;
}

// In a child: the sound chosen, the music opened and started at once, the position read every
// 16 ms, a frame's time: after it first moved, the most reads in a row that found it standing
// still, and its largest step beyond the clock's, in ms.
static void steady_run(char *line, size_t size) {
  SoundStream *stream = music_started_at_once(steady_server_address);
  double start = now_seconds(), last_at = -1, jump = 0;
  uint32_t last_ms = 0;
  int still = 0, stall = 0;
  while (now_seconds() - start < STEADY_FOR_S) {
    uint32_t ms = sound_stream_time_ms(stream);
    double at = now_seconds();
    if (last_ms > 0 && ms == last_ms) stall = std::max(stall, ++still);
    if (ms != last_ms) still = 0;
    if (last_ms > 0) jump = std::max(jump, (ms - last_ms) - (at - last_at) * 1000.0);
    last_ms = ms;
    last_at = at;
    timer_sleep_ms(STEADY_READ_MS);
  }
  sound_stream_close(stream);
  sound_close();
  snprintf(line, size, "%d %.1f %u", stall, jump, last_ms);
}

// Started right after the stream was made, the server's own timing updates come ever further
// apart; the position still moves on every read and never jumps.
TEST(SoundServer, PulseAudioStartedAtOnceThePositionNeverStallsOrJumps) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, pulseaudio_server);
  steady_server_address = server_address(server);
  std::string line = child_line_recorded(&server, steady_run, 60);
  int stall = -1;
  double jump = -1;
  unsigned last_ms = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%d %lf %u", &stall, &jump, &last_ms), 3) << line;
  printf("PulseAudio started at once: stood still for at most %d reads in a row, stepped at most %.1f ms "
         "beyond the clock, %u ms played\n", stall, jump, last_ms);
  EXPECT_GE(last_ms, (STEADY_FOR_S - 2) * 1000u);
  EXPECT_LE(stall, 1);  // never still over one frame
  EXPECT_LE(jump, 20);
}

// --- the graph's quantum changed while the music plays ---

// The position measured without a window: read every 2 ms, so each event's moment is the
// clock's alone, with no frame's drawing in it.
enum { QUANTUM_READ_MS = 2, QUANTUM_CHANGE_MS = 8000, QUANTUM_END_MS = 30000 };
static std::string quantum_server_dir;
static int quantum_frames;

// The graph made to run every `quantum_frames` from now, as when a client asking for a shorter
// latency joins; 1 when it was told.
static int quantum_force(void) {
  std::string command = "pw-metadata -n settings 0 clock.force-quantum " + std::to_string(quantum_frames);
  return system((command + " >/dev/null").c_str()) == 0;
}

static void quantum_run(char *line, size_t size) {
  setenv("XDG_RUNTIME_DIR", quantum_server_dir.c_str(), 1);  // PipeWire's own socket, and pw-metadata's
  SoundStream *stream = music_started_at_once("unix:" + quantum_server_dir + "/pulse/native");
  FILE *log = fopen((quantum_server_dir + "/frames.txt").c_str(), "w");
  int forced = 0;
  uint32_t ms = 0;
  while (log != NULL && ms < QUANTUM_END_MS) {
    double at = now_seconds();
    ms = sound_stream_time_ms(stream);
    fprintf(log, "%.6f %.6f %.6f %u\n", at, at, at, ms);
    if (!forced && ms >= QUANTUM_CHANGE_MS) forced = quantum_force() ? 1 : -1;
    timer_sleep_ms(QUANTUM_READ_MS);
  }
  if (log != NULL) fclose(log);
  sound_stream_close(stream);
  sound_close();
  snprintf(line, size, "%d %u", forced, ms);
}

// When each recorded frame was played by the sink's clock, which is the monotonic clock: 1/RATE s
// after the frame before, from the moment the server's reports gave up to `until_frame`. The
// reports themselves move with the quantum, as the server's model of its own latency does.
static double played_by_sink_clock(long frame, long until_frame) {
  return recording_started(RATE, until_frame) + (double)frame / RATE;
}

// Heard minus what the clock said, by the sink's clock, before and after the quantum changed:
// the same. The recording must have lost no frame for the sink's clock to hold; the stream may
// fall behind in a cycle the graph runs without it, and the position follows that.
static void quantum_change_checked(int frames) {
  Server server = {temp_dir(), {0}, 0};
  server_start(&server, pipewire_server);
  quantum_server_dir = server.dir;
  quantum_frames = frames;
  std::string line = child_line_recorded(&server, quantum_run, 120);
  int forced = 0;
  ASSERT_EQ(sscanf(line.c_str(), "%d", &forced), 1) << line;
  ASSERT_EQ(forced, 1);
  Run run = {frame_log_read(server.dir + "/frames.txt"), {}, {0, 0, 0}, -1, -1, -1, ""};
  run_measure(&run, server, QUANTUM_END_MS);
  offsets_write(run.offsets, server.dir + "/offsets.txt");
  ASSERT_FALSE(run.offsets.empty());
  long change_frame = run.offsets.front().found;
  for (const Offset &o : run.offsets)
    if (o.music_ms < QUANTUM_CHANGE_MS) change_frame = o.found;
  std::vector<double> before, after;
  for (const Offset &o : run.offsets) {
    double read_at = played_time(o.found) - o.read_ms / 1000;
    double heard_after_ms = (played_by_sink_clock(o.found, change_frame) - read_at) * 1000;
    (o.music_ms < QUANTUM_CHANGE_MS ? before : after).push_back(heard_after_ms);
    EXPECT_GE(o.late_ms, run.offsets.front().late_ms - 1) << "the recording lost frames";
  }
  double before_ms = percentile(before, 0.5), after_ms = percentile(after, 0.5);
  printf("PipeWire, quantum forced to %d at %d ms: heard %.1f ms after the clock said before, %.1f after; "
         "by the server's reports %.1f and %.1f (%s)\n", frames, QUANTUM_CHANGE_MS, before_ms, after_ms,
         median_within(run.offsets, &Offset::read_ms, 0, QUANTUM_CHANGE_MS),
         median_within(run.offsets, &Offset::read_ms, QUANTUM_CHANGE_MS, QUANTUM_END_MS), server.dir.c_str());
  EXPECT_GE(before.size(), 4u);
  EXPECT_GE(after.size(), 4u);
  EXPECT_LE(fabs(after_ms - before_ms), 3);
}

// The recorder asks the graph for a quantum of 256 frames; the change makes it 8 or 4 times longer.
TEST(SoundServer, PipeWireQuantumChangedMidRunThePositionStaysWhatIsHeard) {
  quantum_change_checked(2048);
  quantum_change_checked(1024);
}
