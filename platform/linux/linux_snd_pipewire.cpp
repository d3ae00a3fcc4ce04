// linux_snd_pipewire.cpp -- plays the music through a PipeWire stream, whose graph clock says what is heard
#include "platform/linux/linux_local.h"
#include "platform/desktop/sound_backend.h"
#include <errno.h>
#include <pipewire/pipewire.h>
#include <spa/param/audio/format-utils.h>
#include <stdio.h>
#include <string.h>
#include <atomic>

enum { PIPEWIRE_CHANNELS = 2, PIPEWIRE_FRAME_BYTES = 4, PIPEWIRE_CONNECT_NS = 2000000000 };

static pw_thread_loop *pipewire_loop;
static pw_context *pipewire_context;
static pw_core *pipewire_core;
static pw_stream *pipewire_stream;
static spa_hook pipewire_core_listener, pipewire_stream_listener;
static int pipewire_rate;
static std::atomic<int> pipewire_playing;  // the data thread feeds the stream music, else silence
static int pipewire_closing;
static int pipewire_opened;                // a loss is said only of a stream that was connected
static int64_t pipewire_handed;            // frames given to the stream since play; data thread only
static int64_t pipewire_taken;             // of those, the frames of the buffer the graph takes this cycle

// The frame heard at the graph's last cycle: what was handed less the buffer the graph takes in
// this cycle (the stream hands on what was queued a cycle before), what the stream still queues,
// what its resampler holds and the delay from the stream to the device. The buffer is as long as
// the graph's quantum, so a change of quantum moves the frame heard with it.
static void pipewire_publish(void) {
  pw_time time;
  if (pw_stream_get_time_n(pipewire_stream, &time, sizeof time) < 0 || time.rate.denom == 0 || time.now <= 0) return;
  double delay_s = (double)time.delay * time.rate.num / time.rate.denom;
  double heard = (double)(pipewire_handed - pipewire_taken) - (double)time.queued - (double)time.buffered -
                 delay_s * pipewire_rate;
  if (heard < 0) heard = 0;
  sound_clock_publish((int64_t)(heard * 1000000.0 / pipewire_rate), time.now);
}

// The data thread, once per graph cycle while active.
static void pipewire_process(void *unused) {
  pw_buffer *buffer = pw_stream_dequeue_buffer(pipewire_stream);
  if (buffer == NULL) return;
  spa_data *data = &buffer->buffer->datas[0];
  if (data->data == NULL) {
    pw_stream_queue_buffer(pipewire_stream, buffer);
    return;
  }
  long frames = (long)(data->maxsize / PIPEWIRE_FRAME_BYTES);
  if (buffer->requested > 0 && (long)buffer->requested < frames) frames = (long)buffer->requested;
  int playing = pipewire_playing.load();
  long got = playing ? sound_music_fill((short *)data->data, frames) : 0;
  memset((char *)data->data + got * PIPEWIRE_FRAME_BYTES, 0, (size_t)(frames - got) * PIPEWIRE_FRAME_BYTES);
  data->chunk->offset = 0;
  data->chunk->stride = PIPEWIRE_FRAME_BYTES;
  data->chunk->size = (uint32_t)(frames * PIPEWIRE_FRAME_BYTES);
  buffer->size = (uint64_t)frames;
  if (playing) pipewire_publish();
  pw_stream_queue_buffer(pipewire_stream, buffer);
  pipewire_handed += frames;
  pipewire_taken = frames;
}

static void pipewire_state_changed(void *unused, pw_stream_state old, pw_stream_state state, const char *error) {
  if (state == PW_STREAM_STATE_ERROR && pipewire_opened && !pipewire_closing) sound_clock_lost();
  pw_thread_loop_signal(pipewire_loop, false);
}

static void pipewire_core_error(void *unused, uint32_t id, int seq, int res, const char *message) {
  if (id == PW_ID_CORE && res == -EPIPE && pipewire_opened && !pipewire_closing) sound_clock_lost();
  pw_thread_loop_signal(pipewire_loop, false);
}

static pw_stream_events pipewire_stream_events;
static pw_core_events pipewire_core_events;

static void pipewire_events_set(void) {
  pipewire_stream_events.version = PW_VERSION_STREAM_EVENTS;
  pipewire_stream_events.state_changed = pipewire_state_changed;
  pipewire_stream_events.process = pipewire_process;
  pipewire_core_events.version = PW_VERSION_CORE_EVENTS;
  pipewire_core_events.error = pipewire_core_error;
}

// The stream asks the graph for a quantum as long as what the server should hold; the server
// caps it at its largest.
static pw_properties *pipewire_stream_properties(void) {
  char latency[32];
  snprintf(latency, sizeof latency, "%d/%d", pipewire_rate * SOUND_HOLD_MS / 1000, pipewire_rate);
  return pw_properties_new(PW_KEY_MEDIA_TYPE, "Audio", PW_KEY_MEDIA_CATEGORY, "Playback", PW_KEY_MEDIA_ROLE,
                           "Music", PW_KEY_APP_NAME, "xmas2004", PW_KEY_NODE_LATENCY, latency, NULL);
}

// 1 once the stream is connected and paused, inactive until play. Called under the loop's lock.
static int pipewire_stream_connect(void) {
  pipewire_stream = pw_stream_new(pipewire_core, "music", pipewire_stream_properties());
  if (pipewire_stream == NULL) return 0;
  pw_stream_add_listener(pipewire_stream, &pipewire_stream_listener, &pipewire_stream_events, NULL);
  uint8_t pod[1024];
  spa_pod_builder builder = SPA_POD_BUILDER_INIT(pod, sizeof pod);
  spa_audio_info_raw info;
  memset(&info, 0, sizeof info);
  info.format = SPA_AUDIO_FORMAT_S16_LE;
  info.rate = (uint32_t)pipewire_rate;
  info.channels = PIPEWIRE_CHANNELS;
  info.position[0] = SPA_AUDIO_CHANNEL_FL;
  info.position[1] = SPA_AUDIO_CHANNEL_FR;
  const spa_pod *params[1] = {spa_format_audio_raw_build(&builder, SPA_PARAM_EnumFormat, &info)};
  int flags = PW_STREAM_FLAG_AUTOCONNECT | PW_STREAM_FLAG_MAP_BUFFERS | PW_STREAM_FLAG_RT_PROCESS |
              PW_STREAM_FLAG_INACTIVE;
  if (pw_stream_connect(pipewire_stream, PW_DIRECTION_OUTPUT, PW_ID_ANY, (pw_stream_flags)flags, params, 1) < 0)
    return 0;
  pw_stream_state state;
  int64_t until = sound_clock_now_ns() + PIPEWIRE_CONNECT_NS;
  while ((state = pw_stream_get_state(pipewire_stream, NULL)) != PW_STREAM_STATE_PAUSED &&
         state != PW_STREAM_STATE_ERROR && sound_clock_now_ns() < until)
    pw_thread_loop_timed_wait(pipewire_loop, 1);
  return state == PW_STREAM_STATE_PAUSED;
}

int sound_pipewire_open(int rate) {
  pipewire_rate = rate;
  pipewire_closing = 0;
  pipewire_opened = 0;
  pw_init(NULL, NULL);
  pipewire_events_set();
  pipewire_loop = pw_thread_loop_new("xmas2004-sound", NULL);
  if (pipewire_loop == NULL) return 0;
  // PipeWire's configuration for real-time clients: the data thread is scheduled ahead of
  // ordinary programs where the system allows it, so a busy machine does not starve the stream.
  pw_properties *config = pw_properties_new(PW_KEY_CONFIG_NAME, "client-rt.conf", NULL);
  pipewire_context = pw_context_new(pw_thread_loop_get_loop(pipewire_loop), config, 0);
  if (pipewire_context == NULL || pw_thread_loop_start(pipewire_loop) < 0) {
    sound_pipewire_close();
    return 0;
  }
  pw_thread_loop_lock(pipewire_loop);
  pipewire_core = pw_context_connect(pipewire_context, NULL, 0);
  if (pipewire_core != NULL) pw_core_add_listener(pipewire_core, &pipewire_core_listener, &pipewire_core_events, NULL);
  int ok = pipewire_core != NULL && pipewire_stream_connect();
  pipewire_opened = ok;
  pw_thread_loop_unlock(pipewire_loop);
  if (!ok) sound_pipewire_close();
  return ok;
}

void sound_pipewire_play(void) {
  pw_thread_loop_lock(pipewire_loop);
  pipewire_handed = 0;
  pipewire_taken = 0;
  pipewire_playing = 1;
  pw_stream_set_active(pipewire_stream, true);
  pw_thread_loop_unlock(pipewire_loop);
}

// Flushing waits for the data thread, so no music is decoded once it returns.
void sound_pipewire_stop(void) {
  pw_thread_loop_lock(pipewire_loop);
  pipewire_playing = 0;
  pw_stream_flush(pipewire_stream, false);
  pw_stream_set_active(pipewire_stream, false);
  pw_thread_loop_unlock(pipewire_loop);
}

void sound_pipewire_close(void) {
  if (pipewire_loop == NULL) return;
  pw_thread_loop_lock(pipewire_loop);
  pipewire_closing = 1;
  pipewire_playing = 0;
  if (pipewire_stream != NULL) pw_stream_destroy(pipewire_stream);
  if (pipewire_core != NULL) pw_core_disconnect(pipewire_core);
  pw_thread_loop_unlock(pipewire_loop);
  pw_thread_loop_stop(pipewire_loop);
  if (pipewire_context != NULL) pw_context_destroy(pipewire_context);
  pw_thread_loop_destroy(pipewire_loop);
  pipewire_loop = NULL;
  pipewire_context = NULL;
  pipewire_core = NULL;
  pipewire_stream = NULL;
}
