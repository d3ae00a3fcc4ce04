// linux_snd_pulse.cpp -- plays the music through a PulseAudio-protocol server's playback stream, whose own time is what is heard
#include "platform/linux/linux_local.h"
#include "platform/desktop/sound_backend.h"
#include <pulse/pulseaudio.h>
#include <pulse/rtclock.h>
#include <string.h>

enum { PULSE_CHANNELS = 2, PULSE_FRAME_BYTES = 4, PULSE_REQUEST_MS = 20 };
// The stream's timing is asked for this often, whatever the server's own updates do: the
// position always has a fresh reading.
enum { PULSE_TIMING_EVERY_MS = 50 };
// The priority the loop's thread asks for, as PipeWire's real-time clients' data threads do,
// within what the system or rtkit allows.
enum { PULSE_RT_PRIORITY = 20 };

static pa_threaded_mainloop *pulse_loop;
static pa_context *pulse_context;
static pa_stream *pulse_stream;
static int pulse_rate;
static int pulse_playing;     // the stream is fed; changed under the loop's lock
static int pulse_closing;     // a broken connection is then no loss
static int pulse_on_pipewire;
static int pulse_opened;      // a loss is said only of a stream that was ready
static pa_time_event *pulse_timer;

static void pulse_publish(void) {
  pa_usec_t heard = 0;
  if (pulse_playing && pa_stream_get_time(pulse_stream, &heard) == 0)
    sound_clock_publish((int64_t)heard, sound_clock_now_ns());
}

// Writes up to `bytes` of music into the stream, as much as there is.
static void pulse_feed(size_t bytes) {
  while (bytes >= PULSE_FRAME_BYTES) {
    void *data = NULL;
    size_t size = bytes;
    if (pa_stream_begin_write(pulse_stream, &data, &size) < 0 || size < PULSE_FRAME_BYTES) return;
    long got = sound_music_fill((short *)data, (long)(size / PULSE_FRAME_BYTES));
    if (got <= 0) {
      pa_stream_cancel_write(pulse_stream);
      return;
    }
    pa_stream_write(pulse_stream, data, (size_t)got * PULSE_FRAME_BYTES, NULL, 0, PA_SEEK_RELATIVE);
    bytes -= (size_t)got * PULSE_FRAME_BYTES;
  }
}

static void pulse_wants(pa_stream *stream, size_t bytes, void *unused) {
  if (pulse_playing) pulse_feed(bytes);
  pulse_publish();
}

static void pulse_timing_updated(pa_stream *stream, void *unused) { pulse_publish(); }

// The loop's thread, on the steady timer: asks for the stream's timing, and runs again.
static void pulse_timer_fired(pa_mainloop_api *api, pa_time_event *event, const struct timeval *tv, void *unused) {
  if (pulse_playing && pa_stream_get_state(pulse_stream) == PA_STREAM_READY) {
    pa_operation *op = pa_stream_update_timing_info(pulse_stream, NULL, NULL);
    if (op != NULL) pa_operation_unref(op);
  }
  pa_context_rttime_restart(pulse_context, event, pa_rtclock_now() + PULSE_TIMING_EVERY_MS * PA_USEC_PER_MSEC);
}

static void pulse_lost(void) {
  if (pulse_opened && !pulse_closing) sound_clock_lost();
}

static void pulse_context_changed(pa_context *context, void *unused) {
  pa_context_state_t state = pa_context_get_state(context);
  // On a reply, so on the loop's own thread; nothing is said when the system does not grant it.
  if (state == PA_CONTEXT_READY) rt_thread_realtime(PULSE_RT_PRIORITY);
  if (!PA_CONTEXT_IS_GOOD(state)) pulse_lost();
  pa_threaded_mainloop_signal(pulse_loop, 0);
}

static void pulse_stream_changed(pa_stream *stream, void *unused) {
  if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) pulse_lost();
  pa_threaded_mainloop_signal(pulse_loop, 0);
}

static void pulse_server_seen(pa_context *context, const pa_server_info *info, void *unused) {
  pulse_on_pipewire = info != NULL && info->server_name != NULL && strstr(info->server_name, "PipeWire") != NULL;
  pa_threaded_mainloop_signal(pulse_loop, 0);
}

// 1 once the context is ready; asks which server it is. Called under the loop's lock.
static int pulse_connect(void) {
  pa_context_set_state_callback(pulse_context, pulse_context_changed, NULL);
  if (pa_context_connect(pulse_context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0) return 0;
  pa_context_state_t state;
  while ((state = pa_context_get_state(pulse_context)) != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state))
    pa_threaded_mainloop_wait(pulse_loop);
  if (state != PA_CONTEXT_READY) return 0;
  pa_operation *op = pa_context_get_server_info(pulse_context, pulse_server_seen, NULL);
  while (op != NULL && pa_operation_get_state(op) == PA_OPERATION_RUNNING) pa_threaded_mainloop_wait(pulse_loop);
  if (op != NULL) pa_operation_unref(op);
  return 1;
}

// 1 once the playback stream is ready, corked and empty. Called under the loop's lock.
static int pulse_stream_connect(void) {
  pa_sample_spec format = {PA_SAMPLE_S16LE, (uint32_t)pulse_rate, PULSE_CHANNELS};
  pulse_stream = pa_stream_new(pulse_context, "music", &format, NULL);
  if (pulse_stream == NULL) return 0;
  pa_stream_set_state_callback(pulse_stream, pulse_stream_changed, NULL);
  pa_stream_set_write_callback(pulse_stream, pulse_wants, NULL);
  pa_stream_set_latency_update_callback(pulse_stream, pulse_timing_updated, NULL);
  uint32_t per_ms = (uint32_t)pulse_rate * PULSE_FRAME_BYTES / 1000;
  // Playback starts at once and never waits to refill: the position stays with the server's clock.
  pa_buffer_attr attr = {(uint32_t)-1, per_ms * SOUND_HOLD_MS, 0, per_ms * PULSE_REQUEST_MS, (uint32_t)-1};
  int flags = PA_STREAM_START_CORKED | PA_STREAM_INTERPOLATE_TIMING | PA_STREAM_AUTO_TIMING_UPDATE;
  if (pa_stream_connect_playback(pulse_stream, NULL, &attr, (pa_stream_flags_t)flags, NULL, NULL) < 0) return 0;
  pa_stream_state_t state;
  while ((state = pa_stream_get_state(pulse_stream)) != PA_STREAM_READY && PA_STREAM_IS_GOOD(state))
    pa_threaded_mainloop_wait(pulse_loop);
  if (state != PA_STREAM_READY) return 0;
  pulse_timer = pa_context_rttime_new(pulse_context, pa_rtclock_now() + PULSE_TIMING_EVERY_MS * PA_USEC_PER_MSEC,
                                      pulse_timer_fired, NULL);
  return 1;
}

int sound_pulse_open(int rate, int *on_pipewire) {
  pulse_rate = rate;
  pulse_closing = 0;
  pulse_opened = 0;
  pulse_loop = pa_threaded_mainloop_new();
  if (pulse_loop == NULL) return 0;
  pulse_context = pa_context_new(pa_threaded_mainloop_get_api(pulse_loop), "xmas2004");
  if (pulse_context == NULL || pa_threaded_mainloop_start(pulse_loop) < 0) {
    sound_pulse_close();
    return 0;
  }
  pa_threaded_mainloop_lock(pulse_loop);
  int ok = pulse_connect() && pulse_stream_connect();
  pulse_opened = ok;
  pa_threaded_mainloop_unlock(pulse_loop);
  if (!ok) sound_pulse_close();
  *on_pipewire = pulse_on_pipewire;
  return ok;
}

void sound_pulse_play(void) {
  pa_threaded_mainloop_lock(pulse_loop);
  pulse_playing = 1;
  if (pa_stream_get_state(pulse_stream) == PA_STREAM_READY) pulse_feed(pa_stream_writable_size(pulse_stream));
  pa_operation *op = pa_stream_cork(pulse_stream, 0, NULL, NULL);
  if (op != NULL) pa_operation_unref(op);
  pa_threaded_mainloop_unlock(pulse_loop);
}

void sound_pulse_stop(void) {
  pa_threaded_mainloop_lock(pulse_loop);
  pulse_playing = 0;
  pa_operation *flushed = pa_stream_flush(pulse_stream, NULL, NULL);
  pa_operation *corked = pa_stream_cork(pulse_stream, 1, NULL, NULL);
  if (flushed != NULL) pa_operation_unref(flushed);
  if (corked != NULL) pa_operation_unref(corked);
  pa_threaded_mainloop_unlock(pulse_loop);
}

void sound_pulse_close(void) {
  if (pulse_loop == NULL) return;
  pa_threaded_mainloop_lock(pulse_loop);
  pulse_closing = 1;
  pulse_playing = 0;
  if (pulse_timer != NULL) pa_threaded_mainloop_get_api(pulse_loop)->time_free(pulse_timer);
  pulse_timer = NULL;
  if (pulse_stream != NULL) {
    pa_stream_disconnect(pulse_stream);
    pa_stream_unref(pulse_stream);
  }
  if (pulse_context != NULL) pa_context_disconnect(pulse_context);
  pa_threaded_mainloop_unlock(pulse_loop);
  pa_threaded_mainloop_stop(pulse_loop);
  if (pulse_context != NULL) pa_context_unref(pulse_context);
  pa_threaded_mainloop_free(pulse_loop);
  pulse_loop = NULL;
  pulse_context = NULL;
  pulse_stream = NULL;
}
