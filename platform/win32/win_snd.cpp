// win_snd.cpp -- plays the music through the default WASAPI endpoint on a thread of its own, or silently on the clock
#include "platform/platform.h"
#include "platform/desktop/sound_backend.h"
#include "platform/desktop/sound_clock.h"
#include "platform/desktop/music_decoder.h"
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <atomic>
#include <stdio.h>
#include <stdlib.h>

enum { SND_CHANNELS = 2 };
// The engine wakes the thread each period; without it, the thread wakes this often.
enum { SND_PERIOD_MS = 20 };
enum { SND_HUNDRED_NS_PER_MS = 10000 };

// The device, all of it opened, used and released on the sound thread alone.
static IMMDevice *snd_device;
static IAudioClient *snd_client;
static IAudioRenderClient *snd_render;
static IAudioClock *snd_clock;
static UINT64 snd_clock_hz;
static UINT64 snd_last_position;  // the last position published
static UINT32 snd_buffer_frames;
static int snd_float;  // the device takes 32-bit floats: the decoded frames are converted

static int snd_rate = 44100;
static int snd_audible;  // an endpoint was found: the position is its clock
static HANDLE snd_thread;
static HANDLE snd_wake;   // set by the frame loop's side: a request is waiting
static HANDLE snd_period; // set by the engine: a period was played
static HANDLE snd_ready;  // set by the sound thread once the device is open or found missing
static char snd_reason[160];
static CRITICAL_SECTION snd_lock;  // guards snd_playing and its decoder
static SoundStream *snd_playing;

// Requests from the frame loop's side to the sound thread.
static std::atomic<int> snd_want_play, snd_want_silence, snd_want_quit;

long sound_music_fill(short *out, long frames) { return sound_stream_fill(snd_playing, out, frames); }

// The music asked for as 16-bit or float stereo at the mix rate.
static WAVEFORMATEX snd_format_of(int use_float) {
  WAVEFORMATEX format = {};
  format.wFormatTag = use_float ? WAVE_FORMAT_IEEE_FLOAT : WAVE_FORMAT_PCM;
  format.nChannels = SND_CHANNELS;
  format.nSamplesPerSec = (DWORD)snd_rate;
  format.wBitsPerSample = use_float ? 32 : 16;
  format.nBlockAlign = (WORD)(format.nChannels * format.wBitsPerSample / 8);
  format.nAvgBytesPerSec = format.nSamplesPerSec * format.nBlockAlign;
  return format;
}

enum {
  SND_WOKEN = AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
  SND_CONVERTED = AUDCLNT_STREAMFLAGS_AUTOCONVERTPCM | AUDCLNT_STREAMFLAGS_SRC_DEFAULT_QUALITY
};

// The ways of asking for the stream, best first: 16-bit converted by the engine where it can,
// else 16-bit or float as the engine's own mix format; woken by the engine each period where
// it will, else on the thread's own wakes.
static const struct SndAsk {
  DWORD flags;
  int use_float;
} snd_asks[] = {
    {SND_WOKEN | SND_CONVERTED, 0}, {SND_WOKEN, 0}, {SND_WOKEN, 1}, {SND_CONVERTED, 0}, {0, 0}, {0, 1},
};

// Shared mode with a buffer of SOUND_HOLD_MS, asked for each way in turn until one is taken.
static HRESULT snd_client_start_format(void) {
  REFERENCE_TIME hold = (REFERENCE_TIME)SOUND_HOLD_MS * SND_HUNDRED_NS_PER_MS;
  HRESULT hr = E_FAIL;
  for (const SndAsk &ask : snd_asks) {
    WAVEFORMATEX format = snd_format_of(ask.use_float);
    hr = snd_client->Initialize(AUDCLNT_SHAREMODE_SHARED, ask.flags, hold, 0, &format, NULL);
    if (FAILED(hr)) continue;
    snd_float = ask.use_float;
    return (ask.flags & SND_WOKEN) ? snd_client->SetEventHandle(snd_period) : S_OK;
  }
  return hr;
}

static void snd_release_all(void) {
  if (snd_clock != NULL) snd_clock->Release();
  if (snd_render != NULL) snd_render->Release();
  if (snd_client != NULL) snd_client->Release();
  if (snd_device != NULL) snd_device->Release();
  snd_clock = NULL;
  snd_render = NULL;
  snd_client = NULL;
  snd_device = NULL;
}

// The default render endpoint's client, ready and stopped; 0 with snd_reason said when none.
static int snd_device_open(void) {
  IMMDeviceEnumerator *devices = NULL;
  const char *step = "no device enumerator";
  HRESULT hr = CoCreateInstance(__uuidof(MMDeviceEnumerator), NULL, CLSCTX_ALL, __uuidof(IMMDeviceEnumerator),
                                (void **)&devices);
  if (SUCCEEDED(hr) && (step = "no default audio endpoint"))
    hr = devices->GetDefaultAudioEndpoint(eRender, eConsole, &snd_device);
  if (SUCCEEDED(hr) && (step = "the endpoint has no audio client"))
    hr = snd_device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, NULL, (void **)&snd_client);
  if (SUCCEEDED(hr) && (step = "the endpoint takes no 44,100 Hz stereo")) hr = snd_client_start_format();
  if (SUCCEEDED(hr) && (step = "no buffer")) hr = snd_client->GetBufferSize(&snd_buffer_frames);
  if (SUCCEEDED(hr) && (step = "no render client"))
    hr = snd_client->GetService(__uuidof(IAudioRenderClient), (void **)&snd_render);
  if (SUCCEEDED(hr) && (step = "no audio clock")) hr = snd_client->GetService(__uuidof(IAudioClock), (void **)&snd_clock);
  if (SUCCEEDED(hr)) hr = snd_clock->GetFrequency(&snd_clock_hz);
  if (devices != NULL) devices->Release();
  if (SUCCEEDED(hr) && snd_clock_hz > 0) return 1;
  snprintf(snd_reason, sizeof snd_reason, "%s, error 0x%08lx", step, (unsigned long)hr);
  snd_release_all();
  return 0;
}

// 16-bit frames widened to floats in place, from the end so none is overwritten before it is read.
static void snd_widen(void *data, long frames) {
  short *in = (short *)data;
  float *out = (float *)data;
  for (long i = frames * SND_CHANNELS - 1; i >= 0; i--) out[i] = in[i] * (1.0f / 32768.0f);
}

// Tops the device's buffer up with music, as much as there is; the music's end is the stream's.
static HRESULT snd_feed(void) {
  UINT32 queued = 0;
  HRESULT hr = snd_client->GetCurrentPadding(&queued);
  if (FAILED(hr) || queued >= snd_buffer_frames) return hr;
  UINT32 room = snd_buffer_frames - queued;
  BYTE *data = NULL;
  hr = snd_render->GetBuffer(room, &data);
  if (FAILED(hr)) return hr;
  EnterCriticalSection(&snd_lock);
  long got = sound_music_fill((short *)data, (long)room);
  LeaveCriticalSection(&snd_lock);
  if (got < 0) got = 0;
  if (snd_float) snd_widen(data, got);
  return snd_render->ReleaseBuffer((UINT32)got, 0);
}

// The frame the device plays now, and when, on the counter's clock. Some engines move the
// position a period at a time and stamp it with the time it is asked: only a new position is
// published, stamped when it was first seen, so the pair is never older than a wake.
static HRESULT snd_publish(void) {
  UINT64 position = 0, at_100ns = 0;
  HRESULT hr = snd_clock->GetPosition(&position, &at_100ns);
  if (FAILED(hr) || position == snd_last_position) return hr;
  snd_last_position = position;
  int64_t now_ns = sound_clock_now_ns(), at_ns = (int64_t)at_100ns * 100;
  // A driver that gives no time of its own, or one off the counter, gets the time it was asked.
  if (at_100ns == 0 || at_ns > now_ns || now_ns - at_ns > 100000000) at_ns = now_ns;
  sound_clock_publish((int64_t)(position * 1000000 / snd_clock_hz), at_ns);
  return S_OK;
}

enum { SND_IDLE, SND_RUNNING, SND_SILENCED, SND_LOST };

// One wake of the sound thread: the requests first, then the buffer and the position.
static int snd_step(int state) {
  if (snd_want_silence && state == SND_RUNNING) {
    snd_client->Stop();  // what the engine holds is dropped too: silence within a period
    snd_client->Reset();
    return SND_SILENCED;
  }
  HRESULT hr = S_OK;
  if (snd_want_play && !snd_want_silence && state == SND_IDLE) {
    hr = snd_feed();  // a full buffer first: the engine starts with no gap
    if (SUCCEEDED(hr)) hr = snd_client->Start();
    if (SUCCEEDED(hr)) state = SND_RUNNING;
  }
  if (SUCCEEDED(hr) && state == SND_RUNNING) hr = snd_feed();
  if (SUCCEEDED(hr) && state == SND_RUNNING) hr = snd_publish();
  if (SUCCEEDED(hr)) return state;
  sound_clock_lost();  // the endpoint went away (unplugged, disabled, the engine restarted)
  return SND_LOST;
}

static DWORD WINAPI snd_thread_main(void *unused) {
  CoInitializeEx(NULL, COINIT_MULTITHREADED);
  snd_audible = snd_device_open();
  snd_last_position = UINT64_MAX;
  SetEvent(snd_ready);
  int state = SND_IDLE;
  while (snd_audible && !snd_want_quit) {
    if (state != SND_LOST && state != SND_SILENCED) state = snd_step(state);
    HANDLE woken[2] = {snd_wake, snd_period};
    WaitForMultipleObjects(2, woken, FALSE, SND_PERIOD_MS);
  }
  if (snd_client != NULL && state == SND_RUNNING) snd_client->Stop();
  snd_release_all();
  CoUninitialize();
  return 0;
}

int sound_init(int mix_rate) {
  snd_rate = mix_rate;
  snd_want_play = snd_want_silence = snd_want_quit = 0;
  InitializeCriticalSection(&snd_lock);
  snd_wake = CreateEventA(NULL, FALSE, FALSE, NULL);
  snd_ready = CreateEventA(NULL, TRUE, FALSE, NULL);
  snd_period = CreateEventA(NULL, FALSE, FALSE, NULL);
  snprintf(snd_reason, sizeof snd_reason, "no sound thread");
  snd_audible = 0;
  snd_thread = CreateThread(NULL, 0, snd_thread_main, NULL, 0, NULL);
  if (snd_thread != NULL) WaitForSingleObject(snd_ready, INFINITE);
  if (!snd_audible) {
    char line[256];
    snprintf(line, sizeof line, "no sound device (%s); playing in silence, in time", snd_reason);
    platform_say(line);
  }
  return 1;
}

int sound_stream_play(SoundStream *stream) {
  if (stream == NULL) return 0;
  EnterCriticalSection(&snd_lock);
  snd_playing = stream;
  LeaveCriticalSection(&snd_lock);
  sound_clock_start();
  if (!snd_audible) sound_clock_run_free();
  if (sound_clock_silent()) return 1;  // the device went away before the start
  snd_want_play = 1;
  SetEvent(snd_wake);
  return 1;
}

// What plays stops being heard at once: the sound thread drops what the engine holds.
static void sound_silence(void) {
  snd_want_silence = 1;
  if (snd_wake != NULL) SetEvent(snd_wake);
}

// The music heard when the frame being drawn reaches the screen; the silent clock is the time.
uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (sound_clock_silence_due()) sound_silence();  // what the device would still play is out of step
  return sound_clock_position_ms(stream->total_frames * 1000 / snd_rate, snd_audible);
}

int sound_stream_stop(SoundStream *stream) {
  if (stream == NULL) return 0;
  sound_silence();
  return 1;
}

int sound_stream_close(SoundStream *stream) {
  if (stream == NULL) return 0;
  EnterCriticalSection(&snd_lock);
  if (snd_playing == stream) snd_playing = NULL;  // the thread feeds nothing more
  LeaveCriticalSection(&snd_lock);
  sound_stream_free(stream);
  return 1;
}

void sound_close(void) {
  snd_want_quit = 1;
  if (snd_thread != NULL) {
    SetEvent(snd_wake);
    WaitForSingleObject(snd_thread, INFINITE);
    CloseHandle(snd_thread);
  }
  if (snd_wake != NULL) CloseHandle(snd_wake);
  if (snd_ready != NULL) CloseHandle(snd_ready);
  if (snd_period != NULL) CloseHandle(snd_period);
  if (snd_wake != NULL) DeleteCriticalSection(&snd_lock);
  snd_thread = snd_wake = snd_ready = snd_period = NULL;
  snd_audible = 0;
}
