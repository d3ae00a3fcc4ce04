// sound_recording.h -- a sound server's null sink recorded, and the music's sharp events found in the recording, for the sound tests
#pragma once
#include <pulse/pulseaudio.h>
#include <string>
#include <vector>

enum { RECORDING_RATE = 44100 };

// --- a libpulse client on a threaded main loop ---
extern pa_threaded_mainloop *pulse_loop;
extern pa_context *pulse_context;
int pulse_connect(const std::string &address);  // 1 once connected; 0 when refused or absent
void pulse_disconnect(void);

// --- the recorder: the sink "demo"'s monitor, and when each of its samples was played ---
struct PlayedAt {
  long frames;     // frames recorded when the server was asked
  double sample0;  // when sample 0 would have been played (now_seconds()), at the rate and position reported then
};
extern std::vector<short> recorded;  // interleaved stereo, from the stream's first sample
extern std::vector<PlayedAt> played_at;
int record_start(void);              // 1 when the recording stream was asked for
int record_flowing(double limit);    // 1 once the monitor's samples arrive, within `limit` seconds
void record_stop(void);
std::vector<float> recorded_mono(void);  // left plus right
// The now_seconds() time the recording's frame 0 was played, by the median of the server's reports
// taken while frames `from` to `to` (both excluded) were recorded; by all reports when none was.
double recording_started(long from, long to);
// The now_seconds() time the recording's frame `frame` was played, from the server's reports in
// the second around it: the sink's clock need not keep the monotonic clock's pace over a run.
double played_time(long frame);
long recorded_frame_at(double at);  // where the recording holds what was played at `at`, by all reports

// --- the music and its events ---
std::vector<float> music_mono(const std::vector<unsigned char> &ogg);  // decoded, left plus right
// Sharp sounds only, as samples: the phrase starts and flash impacts of the opening (its first
// 10 s), then the hits, to half a second before `end_ms`; `events` is music_events.txt's text.
std::vector<long> events_picked(const std::string &events, double end_ms);
long first_sound(const std::vector<float> &samples);  // -1 when all is silence
// Where the music's sample `event` lies in the recording: the best match of the sound around it
// (5 ms before to 40 ms after) within 200 ms of `guess`; -1 when nothing matches closely.
long event_found(const std::vector<float> &music, const std::vector<float> &rec, long event, long guess);
double percentile(std::vector<double> values, double p);  // NAN for none

// A stretch of digital silence over 10 ms in the recording, from its first sound to `until`,
// where the music sounds: its first frame and its length.
struct Dropout {
  long at, frames;
};
std::vector<Dropout> dropouts_found(const std::vector<float> &music, const std::vector<float> &rec, long until);
