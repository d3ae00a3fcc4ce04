// sound_device.cpp -- plays the music through an SDL audio device, or silently on the clock without one
#include "platform/platform.h"
#include "platform/sound_server.h"
#include "platform/vorbis_memory.h"
#include <SDL.h>
#include <algorithm>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SOUND_CHANNELS = 2, SOUND_BUFFER_FRAMES = 1024 };
// The sound server is asked every quarter second, waiting at most 3 ms for its answer.
enum { DELAY_ASK_HZ = 4, DELAY_WAIT_US = 3000, DELAY_ANSWERS = 9 };

struct SoundStream {
  VorbisMemory vorbis;
  int64_t total_frames;
};

static SDL_AudioDeviceID sound_device;  // 0: no device, the silent clock stands in
static int sound_rate = 44100;
static int sound_buffer_frames = SOUND_BUFFER_FRAMES;
static SoundStream *sound_playing;      // read by the device thread under its lock
static int64_t sound_frames_handed;     // decoded frames given to the device
static int64_t sound_callback_count;    // clock counter at the last device callback
static int64_t sound_silent_start = -1; // clock counter at play, for the silent clock
static uint32_t sound_last_ms;
// Frames between the last frame handed at a callback and the one heard at that moment: SDL's
// buffer, which its device thread drains into the device as room appears, plus what a sound
// server reports holding after that (its queue for our stream and its sink's latency).
static int64_t sound_delay_frames = SOUND_BUFFER_FRAMES;
static int64_t sound_server_answers[DELAY_ANSWERS];  // frames the server held, as last reported
static int sound_server_count;
static int64_t sound_delay_asked = -1;  // clock counter when the server was last asked

static void sound_fill(void *unused, Uint8 *out, int bytes) {
  long frames = bytes / (SOUND_CHANNELS * 2);
  long got = 0;
  if (sound_playing) got = vorbis_memory_read(&sound_playing->vorbis, (short *)out, frames, SOUND_CHANNELS);
  SDL_memset(out + got * SOUND_CHANNELS * 2, 0, (size_t)(frames - got) * SOUND_CHANNELS * 2);
  sound_frames_handed += got;
  clock_counter(&sound_callback_count);
}

// Opens the default device; 0 when there is none, whose reason then goes on one line of its own.
static SDL_AudioDeviceID sound_device_open(int mix_rate, int *buffer_frames) {
  int saved = platform_stderr_mute();
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec want, have;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_S16SYS;
    want.channels = SOUND_CHANNELS;
    want.samples = SOUND_BUFFER_FRAMES;
    want.callback = sound_fill;
    device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (device != 0) *buffer_frames = have.samples;
  }
  platform_stderr_restore(saved);
  return device;
}

int sound_init(int mix_rate) {
  sound_rate = mix_rate;
  sound_device = sound_device_open(mix_rate, &sound_buffer_frames);
  sound_delay_frames = sound_buffer_frames;
  if (sound_device != 0) sound_server_connect();
  if (sound_device == 0)
    fprintf(stderr, "xmas2004: no sound device (%s); playing in silence, in time\n", SDL_GetError());
  return 1;
}

SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  SoundStream *stream = (SoundStream *)calloc(1, sizeof(SoundStream));
  if (stream == NULL) return NULL;
  stream->vorbis.data = data;
  stream->vorbis.length = length;
  if (!vorbis_memory_open(&stream->vorbis)) {
    free(stream);
    return NULL;
  }
  stream->total_frames = ov_pcm_total(&stream->vorbis.file, -1);
  return stream;
}

int sound_stream_play(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_device == 0) return clock_counter(&sound_silent_start);
  SDL_LockAudioDevice(sound_device);
  sound_playing = stream;
  SDL_UnlockAudioDevice(sound_device);
  SDL_PauseAudioDevice(sound_device, 0);
  return 1;
}

static int64_t sound_counts_to_frames(int64_t counts) {
  int64_t hz = 1;
  clock_counter_frequency(&hz);
  return (int64_t)((double)counts / (double)hz * sound_rate);
}

// The median of the server's last few answers, so one late reply does not jolt the clock.
static int64_t sound_server_median(int64_t frames) {
  sound_server_answers[sound_server_count++ % DELAY_ANSWERS] = frames;
  int n = sound_server_count < DELAY_ANSWERS ? sound_server_count : DELAY_ANSWERS;
  int64_t sorted[DELAY_ANSWERS];
  memcpy(sorted, sound_server_answers, sizeof sorted);
  std::nth_element(sorted, sorted + n / 2, sorted + n);
  return sorted[n / 2];
}

// Asks the sound server, now and then, how long what it was given takes to be heard.
static void sound_delay_update(void) {
  int64_t now = 0, hz = 1, latency_us = 0;
  clock_counter(&now);
  clock_counter_frequency(&hz);
  if (sound_delay_asked >= 0 && now - sound_delay_asked < hz / DELAY_ASK_HZ) return;
  sound_delay_asked = now;
  if (!sound_server_latency(&latency_us, DELAY_WAIT_US)) return;
  sound_delay_frames = sound_buffer_frames + sound_server_median(latency_us * sound_rate / 1000000);
}

static int64_t sound_silent_frames(SoundStream *stream) {
  int64_t now = 0;
  clock_counter(&now);
  if (sound_silent_start < 0) return 0;
  int64_t frames = sound_counts_to_frames(now - sound_silent_start);
  return frames < stream->total_frames ? frames : stream->total_frames;
}

static void sound_device_progress(int64_t *handed, int64_t *at) {
  SDL_LockAudioDevice(sound_device);
  *handed = sound_frames_handed;
  *at = sound_callback_count;
  SDL_UnlockAudioDevice(sound_device);
}

// Frames heard so far: what the device was given, less what SDL and the server still hold, plus
// the time since its last callback, so the position grows smoothly between callbacks. The server
// is asked only once the music flows: before, it holds the silence SDL wrote while paused.
static int64_t sound_frames_heard(SoundStream *stream) {
  if (sound_device == 0) return sound_silent_frames(stream);
  int64_t handed = 0, at = 0, now = 0;
  sound_device_progress(&handed, &at);
  if (handed == 0) return 0;
  sound_delay_update();
  sound_device_progress(&handed, &at);
  clock_counter(&now);
  int64_t since = sound_counts_to_frames(now - at);
  if (since > sound_buffer_frames) since = sound_buffer_frames;
  int64_t heard = handed - sound_delay_frames + since;
  return heard < 0 ? 0 : heard;
}

uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  uint32_t ms = (uint32_t)(sound_frames_heard(stream) * 1000 / sound_rate);
  if (ms < sound_last_ms) ms = sound_last_ms;  // the play position never moves backwards
  sound_last_ms = ms;
  return ms;
}

int sound_stream_stop(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_device != 0) SDL_PauseAudioDevice(sound_device, 1);
  sound_silent_start = -1;
  return 1;
}

int sound_stream_close(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_device != 0) SDL_LockAudioDevice(sound_device);
  if (sound_playing == stream) sound_playing = NULL;
  if (sound_device != 0) SDL_UnlockAudioDevice(sound_device);
  vorbis_memory_close(&stream->vorbis);
  free(stream);
  return 1;
}

void sound_close(void) {
  sound_server_disconnect();
  if (sound_device != 0) SDL_CloseAudioDevice(sound_device);
  sound_device = 0;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
