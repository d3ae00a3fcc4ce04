// win_snd_listen.cpp -- records a sound server's null sink while the Windows probe plays into it, and measures the probe's position against what is heard
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include "tests/support/sound_recording.h"
#include <math.h>
#include <pulse/pulseaudio.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>
#include <algorithm>
#include <string>
#include <vector>

// Usage: win_snd_listen SERVER MUSIC.ogg EVENTS.txt -- COMMAND...
// Records SERVER's "demo.monitor" from before COMMAND (the probe under Wine) starts until it
// ends, reads the probe's lines ("p <counter ns> <ms>", "s <counter ns>") and says how far the
// position was from what was heard at each of the music's sharp events, and how long sound was
// heard after the silence. Exits 0 when the position follows what is heard and the silence is
// prompt, 1 when not, 2 when the measurement could not be made.

enum { RATE = 44100 };
// The goals. Wine's PulseAudio driver keeps only a few 10 ms periods in the server; on a busy
// machine its stream runs dry, music is lost and what is heard runs ahead of the position it
// counts, tens of ms at a time (never behind it). So a position behind what is heard passes up
// to BEHIND_MOST_MS, where a wrong unit or a stale clock would be far out within seconds; one
// ahead of what is heard does not (what was written rather than played would be 200 ms ahead).
// The silence comes within 100 ms, and enough events are found to say so.
enum { BEHIND_MOST_MS = 400, AHEAD_MOST_MS = 25, SILENCE_MOST_MS = 100, EVENTS_LEAST = 12 };

// A whole file's bytes; empty when it cannot be read.
static std::vector<unsigned char> file_vector(const char *path) {
  std::string bytes = file_bytes(path);
  return std::vector<unsigned char>(bytes.begin(), bytes.end());
}

// --- the probe, a child whose lines are stamped with the moment they arrive ---

struct ProbeLog {
  std::vector<double> at_ns;   // the probe's counter
  std::vector<double> ms;      // its position then
  std::vector<double> seen;    // now_seconds() when the line arrived
  double silence_ns;           // -1 when it never silenced
};

// Runs `argv` with its stdout read here; the child dies with this process.
static ProbeLog probe_run(char **argv, int *exit_code) {
  ProbeLog log = {{}, {}, {}, -1};
  int out[2];
  if (pipe(out) != 0) return log;
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    dup2(out[1], 1);
    close(out[0]);
    execvp(argv[0], argv);
    _exit(127);
  }
  close(out[1]);
  FILE *lines = fdopen(out[0], "r");
  char line[256];
  while (lines != NULL && fgets(line, sizeof line, lines) != NULL) {
    double seen = now_seconds(), at = 0;
    unsigned ms = 0;
    if (sscanf(line, "p %lf %u", &at, &ms) == 2) {
      log.at_ns.push_back(at);
      log.ms.push_back(ms + 0.5);  // a position read as m ms lies in [m, m + 1)
      log.seen.push_back(seen);
    } else if (sscanf(line, "s %lf", &at) == 1) {
      log.silence_ns = at;
    }
  }
  if (lines != NULL) fclose(lines);
  int status = 0;
  waitpid(pid, &status, 0);
  *exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return log;
}

// now_seconds() minus the probe's counter seconds: the least of the lines' delays, each line
// arriving a little after the counter it carries was read.
static double probe_clock_offset(const ProbeLog &log) {
  double offset = INFINITY;
  for (size_t i = 0; i < log.at_ns.size(); i++) offset = std::min(offset, log.seen[i] - log.at_ns[i] * 1e-9);
  return offset;
}

// The moment, in probe counter seconds, the position crossed `ms`; -1 if never.
static double probe_crossing(const ProbeLog &log, double ms) {
  for (size_t i = 1; i < log.at_ns.size(); i++) {
    if (log.ms[i] < ms) continue;
    if (log.ms[i - 1] >= ms) return -1;
    double fraction = (ms - log.ms[i - 1]) / (log.ms[i] - log.ms[i - 1]);
    return (log.at_ns[i - 1] + fraction * (log.at_ns[i] - log.at_ns[i - 1])) * 1e-9;
  }
  return -1;
}

// --- the music's events found in the recording (tests/sound_recording) ---

// Position minus heard, in ms, at each event found: positive when the position runs ahead.
static std::vector<double> offsets_measured(const ProbeLog &log, double offset, const std::vector<float> &music,
                                            const std::vector<float> &rec, const std::vector<long> &events) {
  std::vector<double> offsets;
  for (long event : events) {
    double crossed = probe_crossing(log, event * 1000.0 / RATE);
    if (crossed < 0) continue;
    long found = event_found(music, rec, event, recorded_frame_at(crossed + offset));
    if (found < 0) printf("event at sample %ld: not found in the recording\n", event);
    if (found < 0) continue;
    offsets.push_back((played_time(found) - (crossed + offset)) * 1000.0);
    printf("event at %.3f s of music: position minus heard %.1f ms\n", event / (double)RATE, offsets.back());
  }
  return offsets;
}

// Milliseconds from the silence to the last sound recorded; NAN without either.
static double silence_after_ms(const ProbeLog &log, double offset, const std::vector<float> &rec) {
  long last = (long)rec.size() - 1;
  while (last >= 0 && rec[last] == 0) last--;
  if (last < 0 || log.silence_ns < 0) return NAN;
  return (played_time(last) - (log.silence_ns * 1e-9 + offset)) * 1000.0;
}

// The recording's dropouts up to `until`, each said with where it began; how many.
static int dropouts_said(const std::vector<float> &music, const std::vector<float> &rec, long until) {
  std::vector<Dropout> dropouts = dropouts_found(music, rec, until);
  for (const Dropout &d : dropouts)
    printf("dropout of %.1f ms at %.3f s of the recording\n", d.frames * 1000.0 / RATE, d.at / (double)RATE);
  return (int)dropouts.size();
}

// --- the run ---

// Figures printed; 1 when they meet the goals.
static int figures_judged(const std::vector<double> &offsets, double after_ms) {
  double median = percentile(offsets, 0.5), p5 = percentile(offsets, 0.05), p95 = percentile(offsets, 0.95);
  printf("position minus heard: %d events: median %.1f ms, p5 %.1f, p95 %.1f, spread %.1f\n", (int)offsets.size(),
         median, p5, p95, p95 - p5);
  printf("silence: the last sound was heard %.1f ms after it\n", after_ms);
  return (int)offsets.size() >= EVENTS_LEAST && p5 >= -BEHIND_MOST_MS &&
         p95 <= AHEAD_MOST_MS && after_ms <= SILENCE_MOST_MS && after_ms >= -50;
}

// 1 once the monitor of the server at `address` is being recorded, within 30 s.
static int recorder_ready(const char *address) {
  double until = now_seconds() + 30;
  while (!pulse_connect(address) && now_seconds() < until) {
    pulse_disconnect();
    usleep(50000);
  }
  return pulse_context != NULL && record_start() && record_flowing(30);
}

// How closely the probe's counter is tied to this clock: the lines' delays past the least.
static void probe_clock_said(const ProbeLog &log, double offset) {
  std::vector<double> delays;
  for (size_t i = 0; i < log.at_ns.size(); i++) delays.push_back((log.seen[i] - log.at_ns[i] * 1e-9 - offset) * 1000);
  printf("the probe's lines arrived within %.3f ms (p95) of the least delay\n", percentile(delays, 0.95));
}

// The figures of a run that played through; 1 when they meet the goals.
static int run_judged(const ProbeLog &log, const char *music_path, const char *events_path) {
  double offset = probe_clock_offset(log);
  probe_clock_said(log, offset);
  std::vector<float> music = music_mono(file_vector(music_path)), rec = recorded_mono();
  double end_ms = 0;  // the position when the probe silenced it
  for (size_t i = 0; i < log.at_ns.size() && log.at_ns[i] <= log.silence_ns; i++) end_ms = log.ms[i];
  std::vector<double> offsets = offsets_measured(log, offset, music, rec, events_picked(file_bytes(events_path), end_ms));
  long silenced = recorded_frame_at(log.silence_ns * 1e-9 + offset);
  printf("dropouts before the silence: %d\n", dropouts_said(music, rec, silenced));
  return figures_judged(offsets, silence_after_ms(log, offset, rec));
}

int main(int argc, char **argv) {
  if (argc < 6 || strcmp(argv[4], "--") != 0) {
    fprintf(stderr, "usage: win_snd_listen SERVER MUSIC.ogg EVENTS.txt -- COMMAND...\n");
    return 2;
  }
  if (!recorder_ready(argv[1])) {
    fprintf(stderr, "win_snd_listen: nothing recorded from %s\n", argv[1]);
    return 2;
  }
  int code = -1;
  ProbeLog log = probe_run(argv + 5, &code);
  record_stop();
  pulse_disconnect();
  if (code != 0 || log.at_ns.empty() || log.silence_ns < 0) {
    fprintf(stderr, "win_snd_listen: the probe exited %d after %d lines\n", code, (int)log.at_ns.size());
    return 2;
  }
  return run_judged(log, argv[2], argv[3]) ? 0 : 1;
}
