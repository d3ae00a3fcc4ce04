// sound_recording.cpp -- a sound server's null sink recorded, and the music's sharp events found in the recording, for the sound tests
#include "tests/support/sound_recording.h"
#include "platform/desktop/music_decoder.h"
#include "tests/support/processes.h"
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <algorithm>

// A callback on libpulse's own thread appends the monitor's samples to recorded and a clock report
// to played_at. The functions below then turn frames into clock times and look for the decoded
// music in the recording. The order is pulse_connect, record_start, record_flowing, record_stop,
// the evaluation, pulse_disconnect. The evaluation reads both vectors without the loop's lock, so
// recording must be over by then.
enum { RATE = RECORDING_RATE };
// In samples at 44100 Hz: 220 before an event and 1764 after it, 8820 to either side of the guess,
// and 441 for the longest silence still tolerated.
enum { TEMPLATE_BEFORE = RATE / 200, TEMPLATE_AFTER = RATE / 25, SEARCH = RATE / 5, DROPOUT_FRAMES = RATE / 100 };

pa_threaded_mainloop *pulse_loop;
pa_context *pulse_context;
std::vector<short> recorded;
std::vector<PlayedAt> played_at;
static pa_stream *record_stream;

static void pulse_signal(pa_context *, void *) { pa_threaded_mainloop_signal(pulse_loop, 0); }

int pulse_connect(const std::string &address) {
  pulse_loop = pa_threaded_mainloop_new();
  pulse_context = pa_context_new(pa_threaded_mainloop_get_api(pulse_loop), "xmas2004-test");
  pa_context_set_state_callback(pulse_context, pulse_signal, NULL);
  // Held from before the loop starts, so no state change can slip in between reading the state and
  // waiting; the wait releases the lock while it sleeps.
  pa_threaded_mainloop_lock(pulse_loop);
  pa_threaded_mainloop_start(pulse_loop);
  pa_context_state_t state = PA_CONTEXT_FAILED;
  if (pa_context_connect(pulse_context, address.c_str(), PA_CONTEXT_NOAUTOSPAWN, NULL) == 0) {
    for (;;) {
      state = pa_context_get_state(pulse_context);
      if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state)) break;
      pa_threaded_mainloop_wait(pulse_loop);
    }
  }
  pa_threaded_mainloop_unlock(pulse_loop);
  return state == PA_CONTEXT_READY;
}

void pulse_disconnect(void) {
  // A failed pulse_connect leaves the loop and context allocated, so this is needed then too; a
  // second call does nothing.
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
  // Zero bytes means an empty buffer, which must not be dropped; a hole has bytes but no data and
  // must be dropped to get past it.
  while (pa_stream_readable_size(stream) > 0 && pa_stream_peek(stream, &data, &bytes) == 0 && bytes > 0) {
    size_t at = recorded.size();
    recorded.resize(at + bytes / 2);
    if (data != NULL) memcpy(&recorded[at], data, bytes);  // a hole stays silent
    pa_stream_drop(stream);
  }
  pa_usec_t played = 0;
  // The stream's time is the position the sink plays now; a monitor reports the sink's latency.
  if (pa_stream_get_time(stream, &played) == 0)
    played_at.push_back({(long)recorded.size() / 2, now_seconds() - played * 1e-6});
}

int record_start(void) {
  recorded.clear();
  // Room for 400 s of stereo, so that the callback need not move the whole recording while it
  // grows.
  recorded.reserve((size_t)RATE * 2 * 400);
  played_at.clear();
  played_at.reserve(100000);
  pa_sample_spec format = {PA_SAMPLE_S16LE, RATE, 2};
  // The server chooses all but the last field, the fragment size: 441 frames of 4 bytes, or 10 ms.
  pa_buffer_attr attr = {(uint32_t)-1, (uint32_t)-1, (uint32_t)-1, (uint32_t)-1, RATE / 100 * 4};
  pa_threaded_mainloop_lock(pulse_loop);
  record_stream = pa_stream_new(pulse_context, "monitor", &format, NULL);
  pa_stream_set_read_callback(record_stream, record_read, NULL);
  int flags = PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE | PA_STREAM_ADJUST_LATENCY;
  int ok = pa_stream_connect_record(record_stream, "demo.monitor", &attr, (pa_stream_flags_t)flags) == 0;
  pa_threaded_mainloop_unlock(pulse_loop);
  return ok;
}

int record_flowing(double limit) {
  double until = now_seconds() + limit;
  for (;;) {
    pa_threaded_mainloop_lock(pulse_loop);
    size_t frames = recorded.size();
    pa_threaded_mainloop_unlock(pulse_loop);
    if (frames > 0 || now_seconds() > until) return frames > 0;
    usleep(10000);
  }
}

// Needs the stream from record_start and a loop that pulse_disconnect has not yet freed.
void record_stop(void) {
  pa_threaded_mainloop_lock(pulse_loop);
  pa_stream_disconnect(record_stream);
  pa_stream_unref(record_stream);
  record_stream = NULL;
  pa_threaded_mainloop_unlock(pulse_loop);
}

std::vector<float> recorded_mono(void) {
  std::vector<float> mono(recorded.size() / 2);
  // Added as floats, so two loud channels do not clip: 20000 and 20000 give 40000. Opposite
  // channels cancel to 0 and count as silence.
  for (size_t i = 0; i < mono.size(); i++) mono[i] = (float)recorded[2 * i] + recorded[2 * i + 1];
  return mono;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return NAN;
  std::sort(values.begin(), values.end());
  // The nearest rank, without interpolation: the median of four values is index (size_t)(0.5 * 3 +
  // 0.5) = 2, the upper middle one.
  return values[(size_t)(p * (values.size() - 1) + 0.5)];
}

double recording_started(long from, long to) {
  std::vector<double> starts;
  for (const PlayedAt &p : played_at)
    if (p.frames > from && p.frames < to) starts.push_back(p.sample0);
  if (starts.empty())
    for (const PlayedAt &p : played_at) starts.push_back(p.sample0);
  return percentile(starts, 0.5);
}

// Frame 88200 takes the reports between frames 44100 and 132300 and adds 2 s to their median.
double played_time(long frame) { return recording_started(frame - RATE, frame + RATE) + (double)frame / RATE; }

long recorded_frame_at(double at) { return (long)((at - recording_started(LONG_MIN, LONG_MAX)) * RATE); }

std::vector<float> music_mono(const std::vector<unsigned char> &ogg) {
  std::vector<float> mono;
  MusicDecoder *decoder = music_decoder_open(ogg.data(), (unsigned)ogg.size());
  if (decoder == NULL) return mono;
  short block[4096 * 2];
  long got;
  while ((got = music_decoder_read(decoder, block, 4096)) > 0)
    for (long i = 0; i < got; i++) mono.push_back((float)block[2 * i] + block[2 * i + 1]);
  music_decoder_close(decoder);
  return mono;
}

std::vector<long> events_picked(const std::string &events, double end_ms) {
  // Each range includes its start and excludes its end; with end_ms at 200000, onsets count from
  // 10000 up to 199500 ms.
  struct Pick {
    const char *kind;  // as written in music_events.txt
    double from_ms, to_ms;
  } picks[] = {{"phrase", 0, 10000}, {"impact", 0, 10000}, {"onset", 10000, end_ms - 500}};
  std::vector<long> samples;
  char kind[64];
  long sample;
  for (size_t at = 0; at < events.size();) {
    size_t end = events.find('\n', at);
    if (end == std::string::npos) end = events.size();
    std::string line = events.substr(at, end - at);
    at = end + 1;
    // Skips lines that do not start with a number and a word; the width 63 leaves room for the
    // terminator in kind.
    if (sscanf(line.c_str(), "%ld %63s", &sample, kind) != 2) continue;
    double ms = sample * 1000.0 / RATE;
    for (const Pick &p : picks)
      if (strcmp(kind, p.kind) == 0 && ms >= p.from_ms && ms < p.to_ms) samples.push_back(sample);
  }
  std::sort(samples.begin(), samples.end());
  return samples;
}

long first_sound(const std::vector<float> &samples) {
  for (size_t i = 0; i < samples.size(); i++)
    if (samples[i] != 0) return (long)i;
  return -1;
}

// Slides the music's excerpt over the recording and scores each lag by normalised correlation, so
// a different playback volume does not lower the score.
long event_found(const std::vector<float> &music, const std::vector<float> &rec, long event, long guess) {
  long start = std::max(0L, event - TEMPLATE_BEFORE), length = TEMPLATE_BEFORE + TEMPLATE_AFTER;
  if (start + length > (long)music.size()) return -1;
  double energy = 0, best = 0;
  for (long i = 0; i < length; i++) energy += (double)music[start + i] * music[start + i];
  long best_at = -1;
  for (long lag = guess - SEARCH; lag <= guess + SEARCH; lag++) {
    // The excerpt starts before the event, so its place is shifted from the lag by as much:
    // normally 220 samples, but only 100 for an event at sample 100.
    long at = lag + (start - event);
    if (at < 0 || at + length > (long)rec.size()) continue;
    double dot = 0, power = 0;
    for (long i = 0; i < length; i++) {
      dot += (double)music[start + i] * rec[at + i];
      power += (double)rec[at + i] * rec[at + i];
    }
    // A silent stretch of recording scores 0. A silent excerpt gives 0 or NaN, neither of which
    // beats best, so the result is -1.
    double score = power > 0 ? dot / sqrt(energy * power) : 0;
    if (score > best) best = score, best_at = lag;
  }
  return best > 0.95 ? best_at : -1;
}

// 1 when the music holds a sample louder than the faintest step in [from, to).
static int music_sounds(const std::vector<float> &music, long from, long to) {
  for (long i = from < 0 ? 0 : from; i < to && i < (long)music.size(); i++)
    if (fabsf(music[i]) > 2) return 1;
  return 0;
}

std::vector<Dropout> dropouts_found(const std::vector<float> &music, const std::vector<float> &rec, long until) {
  std::vector<Dropout> dropouts;
  // Lines up the two first sounds: at 5000 in the recording and 300 in the music, start is 4700,
  // and recording frame 10000 is compared with music frame 5300.
  long first = first_sound(rec), start = first - first_sound(music), run = 0;
  // A silent recording has first at -1, which ends the loop at once.
  for (long i = first; i >= 0 && i <= until && i < (long)rec.size(); i++) {
    if (rec[i] == 0) {
      run++;
      continue;
    }
    // A run is judged only when sound returns, so silence lasting up to the end of the range is
    // not reported. Pauses in the music itself are left out.
    if (run > DROPOUT_FRAMES && music_sounds(music, i - run - start, i - start)) dropouts.push_back({i - run, run});
    run = 0;
  }
  return dropouts;
}
