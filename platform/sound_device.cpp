// sound_device.cpp -- plays the music through the sound server's own stream, an SDL device, or silently on the clock
#include "platform/platform.h"
#include "platform/sound_backend.h"
#include "platform/sound_clock.h"
#include "platform/vorbis_memory.h"
#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SOUND_CHANNELS = 2, SOUND_BUFFER_FRAMES = 1024 };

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
  if (sound_backend == SOUND_SILENT) sound_clock_run_free();
  if (sound_backend == SOUND_PULSE) sound_pulse_play();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_play();
  if (sound_backend == SOUND_SDL) SDL_PauseAudioDevice(sound_device, 0);
  return 1;
}

// The music heard when the frame being drawn reaches the screen; the silent clock is the time.
uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  return sound_clock_position_ms(stream->total_frames * 1000 / sound_rate, sound_backend != SOUND_SILENT);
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
