// linux_snd.cpp -- plays the music through the sound server's own stream, an SDL device, or silently on the clock
#include "platform/linux/linux_local.h"
#include "platform/desktop/music_decoder.h"
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "platform/desktop/sound_backend.h"
#include "platform/desktop/sound_clock.h"
#include <atomic>
#include <mutex>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { SOUND_CHANNELS = 2, SOUND_BUFFER_FRAMES = 1024 };
// SDL holds the buffer it filled last and, below it, the driver's: on ALSA two periods of a
// buffer's length each, so the frame heard is this many buffers before the end of those handed.
enum { SOUND_SDL_BUFFERS_HELD = 2 };
// Choosing the sound ends this long after it began, whatever hangs: a server that accepts and
// never answers leaves the demo on the silent clock.
enum { SOUND_CHOOSE_MS = 3000 };

// Chosen once by sound_init: the backend whose clock the position is.
enum { SOUND_SILENT, SOUND_PULSE, SOUND_PIPEWIRE, SOUND_SDL };

static int sound_backend = SOUND_SILENT;
static int sound_rate = 44100;
static SDL_AudioDeviceID sound_device;
static int sound_buffer_frames = SOUND_BUFFER_FRAMES;
static int sound_buffer_wanted = SOUND_BUFFER_FRAMES;
static SoundStream *sound_playing;  // read by the backend's thread under its lock
static int64_t sound_frames_handed; // SDL: frames given to the device since play, silence included

long sound_music_fill(short *out, long frames) { return sound_stream_fill(sound_playing, out, frames); }

// SDL's device thread: the frame heard now is the buffers SDL holds before the end of what it
// was given; the silence after the music counts, so the position reaches the music's end.
static void sound_sdl_fill(void *unused, Uint8 *out, int bytes) {
  long frames = bytes / (SOUND_CHANNELS * 2);
  long got = sound_music_fill((short *)out, frames);
  SDL_memset(out + got * SOUND_CHANNELS * 2, 0, (size_t)(frames - got) * SOUND_CHANNELS * 2);
  if (sound_playing == NULL) return;
  sound_frames_handed += frames;
  int64_t heard = sound_frames_handed - (int64_t)SOUND_SDL_BUFFERS_HELD * sound_buffer_frames;
  sound_clock_publish(heard < 0 ? 0 : heard * 1000000 / sound_rate, sound_clock_now_ns());
}

void sound_sdl_buffer_want(int frames) { sound_buffer_wanted = frames; }

// SDL's dummy and disk drivers take samples at a pace of their own timer, heard by nobody:
// following them would only put the picture out of time.
static int sound_sdl_driver_silent(void) {
  const char *driver = SDL_GetCurrentAudioDriver();
  return driver != NULL && (strcmp(driver, "dummy") == 0 || strcmp(driver, "disk") == 0);
}

// Opens the default SDL device; 0 when there is none, or only one that plays to nobody.
static SDL_AudioDeviceID sound_sdl_open(int mix_rate, int *buffer_frames) {
  SDL_AudioDeviceID device = 0;
  SDL_AudioSpec want, have;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
    SDL_zero(want);
    want.freq = mix_rate;
    want.format = AUDIO_S16SYS;
    want.channels = SOUND_CHANNELS;
    want.samples = (Uint16)sound_buffer_wanted;
    want.callback = sound_sdl_fill;
    device = SDL_OpenAudioDevice(NULL, 0, &want, &have, 0);
    if (device != 0) *buffer_frames = have.samples;
  }
  if (device != 0 && sound_sdl_driver_silent()) {
    SDL_CloseAudioDevice(device);
    SDL_SetError("SDL's %s sound driver plays to no device", SDL_GetCurrentAudioDriver());
    device = 0;
  }
  return device;
}

// A PulseAudio-protocol server first; PipeWire's own API when that server is PipeWire's, or when
// only PipeWire answers; then SDL; then the silent clock.
static int sound_backend_choose(int mix_rate) {
  int on_pipewire = 0;
  int pulse = sound_pulse_open(mix_rate, &on_pipewire);
  int pipewire = (!pulse || on_pipewire) && sound_pipewire_open(mix_rate);
  if (pipewire) {
    if (pulse) sound_pulse_close();
    return SOUND_PIPEWIRE;
  }
  if (pulse) return SOUND_PULSE;
  sound_device = sound_sdl_open(mix_rate, &sound_buffer_frames);
  return sound_device != 0 ? SOUND_SDL : SOUND_SILENT;
}

// The choice runs on a thread of its own, so a server that hangs holds neither the loading
// screen nor the window; one given up on closes what it opened once it returns.
static SDL_Thread *sound_chooser;
static std::mutex sound_choice_lock;
static int sound_choice = -1;         // the backend chosen, -1 while choosing; under the lock
static int sound_choice_given_up;     // under the lock
static char sound_choice_error[256];  // why there is no device, when there is none
static int64_t sound_choice_until_ns;
static int sound_choice_stderr = -1;  // stderr, kept off the terminal while the libraries probe
static int sound_choice_taken;        // the frame loop has taken the choice, or given up on it

static void sound_choice_undo(int backend) {
  if (backend == SOUND_PULSE) sound_pulse_close();
  if (backend == SOUND_PIPEWIRE) sound_pipewire_close();
  if (backend == SOUND_SDL) SDL_CloseAudioDevice(sound_device);
}

static int sound_chooser_run(void *unused) {
  int backend = sound_backend_choose(sound_rate);
  if (backend == SOUND_SILENT) snprintf(sound_choice_error, sizeof sound_choice_error, "%s", SDL_GetError());
  std::lock_guard<std::mutex> hold(sound_choice_lock);
  if (sound_choice_given_up) sound_choice_undo(backend);
  if (!sound_choice_given_up) linux_stderr_restore(sound_choice_stderr);
  sound_choice = backend;
  return 0;
}

int sound_init(int mix_rate) {
  sound_rate = mix_rate;
  sound_choice = -1;
  sound_choice_given_up = 0;
  sound_choice_taken = 0;
  sound_choice_until_ns = sound_clock_now_ns() + (int64_t)SOUND_CHOOSE_MS * 1000000;
  sound_choice_stderr = linux_stderr_mute();
  sound_chooser = SDL_CreateThread(sound_chooser_run, "xmas2004-choose", NULL);
  if (sound_chooser == NULL) sound_chooser_run(NULL);
  return 1;
}

// Waits, the window answering, for the choice until its deadline or the viewer's quitting; says
// on one line when the demo is left to play in silence.
static void sound_choice_wait(void) {
  if (sound_choice_taken) return;
  sound_choice_taken = 1;
  int quit = 0;  // the viewer closed the window or pressed Esc meanwhile
  for (;;) {
    {
      std::lock_guard<std::mutex> hold(sound_choice_lock);
      if (sound_choice >= 0 || sound_choice_given_up) break;
      if (quit || sound_clock_now_ns() >= sound_choice_until_ns) {
        sound_choice_given_up = 1;
        linux_stderr_restore(sound_choice_stderr);
        if (!quit)
          fprintf(stderr, "xmas2004: the sound server did not answer in %d s; playing in silence, in time\n",
                  SOUND_CHOOSE_MS / 1000);
        break;
      }
    }
    quit = linux_window_events();
    timer_sleep_ms(5);
  }
  sound_backend = sound_choice_given_up ? SOUND_SILENT : sound_choice;
  if (!sound_choice_given_up && sound_backend == SOUND_SILENT)
    fprintf(stderr, "xmas2004: no sound device (%s); playing in silence, in time\n", sound_choice_error);
}

int sound_stream_play(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_chooser != NULL) sound_choice_wait();
  sound_playing = stream;  // no backend thread reads it before it is started below
  sound_clock_start();
  if (sound_backend == SOUND_SILENT) sound_clock_run_free();
  if (sound_clock_silent()) return 1;  // the output went away before the start
  if (sound_backend == SOUND_PULSE) sound_pulse_play();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_play();
  if (sound_backend == SOUND_SDL) SDL_PauseAudioDevice(sound_device, 0);
  return 1;
}

// What plays stops being heard at once.
static void sound_silence(void) {
  if (sound_backend == SOUND_PULSE) sound_pulse_stop();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_stop();
  if (sound_backend == SOUND_SDL) SDL_PauseAudioDevice(sound_device, 1);
}

// The music heard when the frame being drawn reaches the screen; the silent clock is the time.
uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_clock_silence_due()) sound_silence();  // what it would still play is out of step
  return sound_clock_position_ms(stream->total_frames * 1000 / sound_rate, sound_backend != SOUND_SILENT);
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
  sound_stream_free(stream);
  return 1;
}

// A choice still running is given up on: it closes what it opens, and SDL's sound stays up for it.
void sound_close(void) {
  int choosing = 0;
  if (sound_chooser != NULL) {
    std::lock_guard<std::mutex> hold(sound_choice_lock);
    choosing = sound_choice < 0;
    if (choosing) sound_choice_given_up = 1;
    if (choosing) linux_stderr_restore(sound_choice_stderr);
    if (!sound_choice_taken && !choosing) sound_backend = sound_choice;  // chosen, never played
  }
  if (sound_backend == SOUND_PULSE) sound_pulse_close();
  if (sound_backend == SOUND_PIPEWIRE) sound_pipewire_close();
  if (sound_backend == SOUND_SDL && sound_device != 0) SDL_CloseAudioDevice(sound_device);
  if (sound_chooser != NULL && choosing) SDL_DetachThread(sound_chooser);
  if (sound_chooser != NULL && !choosing) SDL_WaitThread(sound_chooser, NULL);
  sound_chooser = NULL;
  sound_device = 0;
  sound_backend = SOUND_SILENT;
  if (!choosing) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
