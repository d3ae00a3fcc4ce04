// win_snd_listen.cpp -- records a sound server's null sink while the Windows probe plays into it, and measures the probe's position against what is heard
#include "platform/vorbis_memory.h"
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

static double now_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

// --- the recorder, a libpulse client on a threaded main loop ---

static pa_threaded_mainloop *pulse_loop;
static pa_context *pulse_context;
static pa_stream *record_stream;
static std::vector<short> recorded;  // interleaved stereo from the stream's first sample
struct PlayedAt {
  long frames;     // frames recorded when the server was asked
  double sample0;  // when sample 0 was played, by the position reported then
};
static std::vector<PlayedAt> played_at;

static void pulse_signal(pa_context *, void *) { pa_threaded_mainloop_signal(pulse_loop, 0); }

static int pulse_connect(const char *address) {
  pulse_loop = pa_threaded_mainloop_new();
  pulse_context = pa_context_new(pa_threaded_mainloop_get_api(pulse_loop), "win-snd-listen");
  pa_context_set_state_callback(pulse_context, pulse_signal, NULL);
  pa_threaded_mainloop_lock(pulse_loop);
  pa_threaded_mainloop_start(pulse_loop);
  pa_context_state_t state = PA_CONTEXT_FAILED;
  if (pa_context_connect(pulse_context, address, PA_CONTEXT_NOAUTOSPAWN, NULL) == 0) {
    while ((state = pa_context_get_state(pulse_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
      pa_threaded_mainloop_wait(pulse_loop);
  }
  pa_threaded_mainloop_unlock(pulse_loop);
  return state == PA_CONTEXT_READY;
}

static void pulse_disconnect(void) {
  if (pulse_loop == NULL) return;
  pa_threaded_mainloop_stop(pulse_loop);
  pa_context_disconnect(pulse_context);
  pa_context_unref(pulse_context);
  pa_threaded_mainloop_free(pulse_loop);
  pulse_loop = NULL;
  pulse_context = NULL;
}

static void record_read(pa_stream *stream, size_t, void *) {
  const void *data;
  size_t bytes;
  while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    size_t at = recorded.size();
    recorded.resize(at + bytes / 2);
    if (data != NULL) memcpy(&recorded[at], data, bytes);  // a hole stays silent
    pa_stream_drop(stream);
  }
  pa_usec_t played = 0;
  // A monitor's time is the position the sink plays now.
  if (pa_stream_get_time(stream, &played) == 0)
    played_at.push_back({(long)recorded.size() / 2, now_seconds() - played * 1e-6});
}

static int record_start(void) {
  recorded.reserve((size_t)RATE * 2 * 120);
  pa_sample_spec format = {PA_SAMPLE_S16LE, RATE, 2};
  pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, RATE / 100 * 4};
  pa_threaded_mainloop_lock(pulse_loop);
  record_stream = pa_stream_new(pulse_context, "monitor", &format, NULL);
  pa_stream_set_read_callback(record_stream, record_read, NULL);
  int flags = PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY;
  int ok = pa_stream_connect_record(record_stream, "demo.monitor", &attr, (pa_stream_flags_t)flags) == 0;
  pa_threaded_mainloop_unlock(pulse_loop);
  return ok;
}

// 1 once the monitor's samples arrive within `limit` seconds.
static int record_flowing(double limit) {
  double until = now_seconds() + limit;
  for (;;) {
    pa_threaded_mainloop_lock(pulse_loop);
    size_t samples = recorded.size();
    pa_threaded_mainloop_unlock(pulse_loop);
    if (samples > 0 || now_seconds() > until) return samples > 0;
    usleep(10000);
  }
}

static void record_stop(void) {
  pa_threaded_mainloop_lock(pulse_loop);
  pa_stream_disconnect(record_stream);
  pa_stream_unref(record_stream);
  record_stream = NULL;
  pa_threaded_mainloop_unlock(pulse_loop);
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

// --- the music, its events and where they are found in the recording ---

static std::vector<float> music_mono(const char *path) {
  std::vector<unsigned char> ogg;
  FILE *file = fopen(path, "rb");
  unsigned char block[65536];
  size_t got;
  while (file != NULL && (got = fread(block, 1, sizeof block, file)) > 0) ogg.insert(ogg.end(), block, block + got);
  if (file != NULL) fclose(file);
  VorbisMemory vorbis = {ogg.data(), (unsigned)ogg.size(), 0, {}};
  std::vector<float> mono;
  if (!vorbis_memory_open(&vorbis)) return mono;
  short frames[4096 * 2];
  long count;
  while ((count = vorbis_memory_read(&vorbis, frames, 4096, 2)) > 0)
    for (long i = 0; i < count; i++) mono.push_back((float)frames[2 * i] + frames[2 * i + 1]);
  vorbis_memory_close(&vorbis);
  return mono;
}

// Sharp sounds only: the phrase starts of the opening, the flash impacts, then the hits, to
// half a second before `end_ms`.
static std::vector<long> events_picked(const char *path, double end_ms) {
  struct Pick {
    const char *kind;
    double from_ms, to_ms;
  } picks[] = {{"phrase", 0, 10000}, {"impact", 0, end_ms - 500}, {"onset", 10000, end_ms - 500}};
  std::vector<long> samples;
  FILE *file = fopen(path, "r");
  char line[256], kind[64];
  long sample;
  while (file != NULL && fgets(line, sizeof line, file)) {
    if (sscanf(line, "%ld %63s", &sample, kind) != 2) continue;
    double ms = sample * 1000.0 / RATE;
    for (const Pick &p : picks)
      if (strcmp(kind, p.kind) == 0 && ms >= p.from_ms && ms < p.to_ms) samples.push_back(sample);
  }
  if (file != NULL) fclose(file);
  std::sort(samples.begin(), samples.end());
  return samples;
}

enum { TEMPLATE_BEFORE = RATE / 200, TEMPLATE_AFTER = RATE / 25, SEARCH = RATE / 5 };

// Where the music's sample `event` lies in the recording: the best match of the sound around it
// (5 ms before to 40 ms after) within 200 ms of `guess`; -1 when nothing matches closely.
static long event_found(const std::vector<float> &music, const std::vector<float> &rec, long event, long guess) {
  long start = std::max(0L, event - TEMPLATE_BEFORE), length = TEMPLATE_BEFORE + TEMPLATE_AFTER;
  if (start + length > (long)music.size()) return -1;
  double energy = 0, best = 0;
  for (long i = 0; i < length; i++) energy += (double)music[start + i] * music[start + i];
  long best_at = -1;
  for (long lag = guess - SEARCH; lag <= guess + SEARCH; lag++) {
    long at = lag + (start - event);
    if (at < 0 || at + length > (long)rec.size()) continue;
    double dot = 0, power = 0;
    for (long i = 0; i < length; i++) {
      dot += (double)music[start + i] * rec[at + i];
      power += (double)rec[at + i] * rec[at + i];
    }
    double score = power > 0 ? dot / sqrt(energy * power) : 0;
    if (score > best) best = score, best_at = lag;
  }
  return best > 0.95 ? best_at : -1;
}

static double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  return values[(size_t)(p * (values.size() - 1) + 0.5)];
}

// The now_seconds() time the recording's frame `frame` was played, by the reports around it.
static double played_time(long frame) {
  std::vector<double> near;
  for (const PlayedAt &p : played_at)
    if (labs(p.frames - frame) < RATE) near.push_back(p.sample0);
  if (near.empty())
    for (const PlayedAt &p : played_at) near.push_back(p.sample0);
  return percentile(near, 0.5) + (double)frame / RATE;
}

static long recorded_frame_at(double at) {
  std::vector<double> starts;
  for (const PlayedAt &p : played_at) starts.push_back(p.sample0);
  return (long)((at - percentile(starts, 0.5)) * RATE);
}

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

static long first_sound(const std::vector<float> &samples) {
  for (size_t i = 0; i < samples.size(); i++)
    if (samples[i] != 0) return (long)i;
  return -1;
}

// 1 when the music holds a sample louder than the faintest step in [from, to).
static int music_sounds(const std::vector<float> &music, long from, long to) {
  for (long i = from < 0 ? 0 : from; i < to && i < (long)music.size(); i++)
    if (fabsf(music[i]) > 2) return 1;
  return 0;
}

// Stretches of digital silence over 10 ms in the recording where the music sounds, from its
// first sound to `until`, each printed with where it began.
static int dropouts_found(const std::vector<float> &music, const std::vector<float> &rec, long until) {
  long first = first_sound(rec), start = first - first_sound(music), run = 0;
  int count = 0;
  for (long i = first; i >= 0 && i < until && i < (long)rec.size(); i++) {
    if (rec[i] == 0) {
      run++;
      continue;
    }
    if (run > RATE / 100 && music_sounds(music, i - run - start, i - start)) {
      printf("dropout of %.1f ms at %.3f s of the recording\n", run * 1000.0 / RATE, (i - run) / (double)RATE);
      count++;
    }
    run = 0;
  }
  return count;
}

static std::vector<float> recorded_mono(void) {
  std::vector<float> mono(recorded.size() / 2);
  for (size_t i = 0; i < mono.size(); i++) mono[i] = (float)recorded[2 * i] + recorded[2 * i + 1];
  return mono;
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
  std::vector<float> music = music_mono(music_path), rec = recorded_mono();
  double end_ms = 0;  // the position when the probe silenced it
  for (size_t i = 0; i < log.at_ns.size() && log.at_ns[i] <= log.silence_ns; i++) end_ms = log.ms[i];
  std::vector<double> offsets = offsets_measured(log, offset, music, rec, events_picked(events_path, end_ms));
  long silenced = recorded_frame_at(log.silence_ns * 1e-9 + offset);
  printf("dropouts before the silence: %d\n", dropouts_found(music, rec, silenced));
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
