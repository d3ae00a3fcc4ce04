// sound_device.cpp -- plays the music through the sound server's own stream, an SDL device, or silently on the clock
#include "platform/frame_lead.h"
#include "platform/platform.h"
#include "platform/sound_backend.h"
#include "platform/vorbis_memory.h"
#include <SDL.h>
#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

enum { SOUND_CHANNELS = 2, SOUND_BUFFER_FRAMES = 1024 };
// Between two pairs the position runs on the monotonic clock, but never further than this: a
// stream that stopped being played stops the position soon after.
enum { SOUND_RUN_ON_MAX_US = 300000 };

// Chosen once by sound_init: the backend whose clock the position is.
enum { SOUND_SILENT, SOUND_PULSE, SOUND_PIPEWIRE, SOUND_SDL };

struct SoundStream {
  VorbisMemory vorbis;
  int64_t total_frames;
};

static int sound_backend = SOUND_SILENT;
static int sound_rate = 44100;
static SDL_AudioDeviceID sound_device;
static int sound_buffer_frames = SOUND_BUFFER_FRAMES;
static SoundStream *sound_playing;  // read by the backend's thread under its lock
static int64_t sound_frames_handed; // SDL: decoded frames given to the device
static uint32_t sound_last_ms;

// The pair (heard, at) behind a sequence number that is odd while it is being written.
static std::atomic<uint32_t> clock_sequence;
static std::atomic<int64_t> clock_heard_us{-1};
static std::atomic<int64_t> clock_at_ns;
static std::atomic<int> clock_free;  // 1: the position runs on with nothing to stop it

int64_t sound_clock_now_ns(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (int64_t)now.tv_sec * 1000000000 + now.tv_nsec;
}

void sound_clock_publish(int64_t heard_us, int64_t at_ns) {
  uint32_t sequence = clock_sequence.load(std::memory_order_relaxed);
  clock_sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clock_heard_us.store(heard_us, std::memory_order_relaxed);
  clock_at_ns.store(at_ns, std::memory_order_relaxed);
  clock_sequence.store(sequence + 2, std::memory_order_release);
}

void sound_clock_lost(void) {
  if (clock_free.exchange(1) == 0)
    fprintf(stderr, "xmas2004: the sound server went away; playing on in silence, in time\n");
}

// The last pair, read without waiting: a write caught half-way is simply read again.
static void sound_clock_read(int64_t *heard_us, int64_t *at_ns) {
  for (;;) {
    uint32_t sequence = clock_sequence.load(std::memory_order_acquire);
    *heard_us = clock_heard_us.load(std::memory_order_relaxed);
    *at_ns = clock_at_ns.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((sequence & 1) == 0 && clock_sequence.load(std::memory_order_relaxed) == sequence) return;
  }
}

long sound_music_fill(short *out, long frames) {
  if (sound_playing == NULL) return 0;
  return vorbis_memory_read(&sound_playing->vorbis, out, frames, SOUND_CHANNELS);
}

// SDL's device thread: the frame heard now is one buffer before the end of what it was given.
static void sound_sdl_fill(void *unused, Uint8 *out, int bytes) {
  long frames = bytes / (SOUND_CHANNELS * 2);
  long got = sound_music_fill((short *)out, frames);
  SDL_memset(out + got * SOUND_CHANNELS * 2, 0, (size_t)(frames - got) * SOUND_CHANNELS * 2);
  if (sound_playing == NULL) return;
  sound_frames_handed += got;
  int64_t heard = sound_frames_handed - sound_buffer_frames;
  sound_clock_publish(heard < 0 ? 0 : heard * 1000000 / sound_rate, sound_clock_now_ns());
}

// Opens the default SDL device; 0 when there is none.
static SDL_AudioDeviceID sound_sdl_open(int mix_rate, int *buffer_frames) {
  int saved = platform_stderr_mute();
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec want, have;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_S16SYS;
    want.channels = SOUND_CHANNELS;
    want.samples = SOUND_BUFFER_FRAMES;
    want.callback = sound_sdl_fill;
    device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (device != 0) *buffer_frames = have.samples;
  }
  platform_stderr_restore(saved);
  return device;
}

// A PulseAudio-protocol server first; PipeWire's own API when that server is PipeWire's, or when
// only PipeWire answers; then SDL; then the silent clock.
static int sound_backend_choose(int mix_rate) {
  int on_pipewire = 0;
  int saved = platform_stderr_mute();
  int pulse = sound_pulse_open(mix_rate, &on_pipewire);
  int pipewire = (!pulse || on_pipewire) && sound_pipewire_open(mix_rate);
  platform_stderr_restore(saved);
  if (pipewire) {
    if (pulse) sound_pulse_close();
    return SOUND_PIPEWIRE;
  }
  if (pulse) return SOUND_PULSE;
  sound_device = sound_sdl_open(mix_rate, &sound_buffer_frames);
  return sound_device != 0 ? SOUND_SDL : SOUND_SILENT;
}

int sound_init(int mix_rate) {
  sound_rate = mix_rate;
  sound_backend = sound_backend_choose(mix_rate);
  if (sound_backend == SOUND_SILENT)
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
  sound_playing = stream;  // no backend thread reads it before it is started below
  if (sound_backend == SOUND_SILENT) {
    clock_free = 1;
    sound_clock_publish(0, sound_clock_now_ns());
  }
  if (sound_backend == SOUND_PULSE) sound_pulse_play();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_play();
  if (sound_backend == SOUND_SDL) SDL_PauseAudioDevice(sound_device, 0);
  return 1;
}

// Microseconds heard by now: the last pair run on by the monotonic clock since it was taken.
static int64_t sound_heard_us(void) {
  int64_t heard_us = 0, at_ns = 0;
  sound_clock_read(&heard_us, &at_ns);
  if (heard_us < 0) return 0;
  int64_t since_us = (sound_clock_now_ns() - at_ns) / 1000;
  if (since_us < 0) since_us = 0;
  if (!clock_free.load(std::memory_order_relaxed) && since_us > SOUND_RUN_ON_MAX_US) since_us = SOUND_RUN_ON_MAX_US;
  return heard_us + since_us;
}

// The music heard when the frame being drawn reaches the screen: what is heard now, and the time
// the last frames took from reading it to the end of their swap. The silent clock is the time.
uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  frame_lead_read();
  int64_t total_ms = stream->total_frames * 1000 / sound_rate;
  int64_t heard_us = sound_heard_us();
  if (heard_us > 0 && sound_backend != SOUND_SILENT) heard_us += frame_lead_us();  // nothing is heard in silence
  int64_t heard_ms = heard_us / 1000;
  uint32_t ms = (uint32_t)(heard_ms < total_ms ? heard_ms : total_ms);
  if (ms < sound_last_ms) ms = sound_last_ms;  // the play position never moves backwards
  sound_last_ms = ms;
  return ms;
}

void sound_silence(void) {
  if (sound_backend == SOUND_PULSE) sound_pulse_stop();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_stop();
  if (sound_backend == SOUND_SDL) SDL_PauseAudioDevice(sound_device, 1);
}

int sound_stream_stop(SoundStream *stream) {
  if (stream == NULL) return 0;
  sound_silence();
  return 1;
}

int sound_stream_close(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_backend == SOUND_SDL) SDL_LockAudioDevice(sound_device);
  if (sound_playing == stream) sound_playing = NULL;  // the backends feed nothing once stopped
  if (sound_backend == SOUND_SDL) SDL_UnlockAudioDevice(sound_device);
  vorbis_memory_close(&stream->vorbis);
  free(stream);
  return 1;
}

void sound_close(void) {
  if (sound_backend == SOUND_PULSE) sound_pulse_close();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_close();
  if (sound_device != 0) SDL_CloseAudioDevice(sound_device);
  sound_device = 0;
  sound_backend = SOUND_SILENT;
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
