// sound_server.cpp -- asks a PulseAudio-protocol sound server how far behind our stream's writes it plays
#include "platform/sound_server.h"
#include <pulse/pulseaudio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

// A question that outlived its wait is STALE: its answer, when it comes, is dropped.
enum { ANSWER_NONE, ANSWER_PENDING, ANSWER_READY, ANSWER_STALE };

static pa_mainloop *server_loop;
static pa_context *server_context;
// Moves from NONE to PENDING in server_ask, to READY in server_inputs_seen, and back to NONE once
// the number is taken; no second question goes out before that.
static int server_answer_state;
static int64_t server_latency_us;  // the stream's queue in the server plus its sink's latency

int sound_server_connect(void) {
  server_loop = pa_mainloop_new();
  if (server_loop == NULL) return 0;
  server_context = pa_context_new(pa_mainloop_get_api(server_loop), "xmas2004 latency");
  if (server_context == NULL ||
      pa_context_connect(server_context, NULL, PA_CONTEXT_NOAUTOSPAWN, NULL) < 0) {
    // Also frees what was made so far, so server_context is NULL and later latency calls return 0
    // at once.
    sound_server_disconnect();
    return 0;
  }
  return 1;
}

static int input_is_ours(const pa_sink_input_info *info) {
  const char *pid = pa_proplist_gets(info->proplist, PA_PROP_APPLICATION_PROCESS_ID);
  // The process id arrives as text; a corked stream is skipped because it is not playing.
  return pid != NULL && atol(pid) == (long)getpid() && !info->corked;
}

// Called once for each playback stream, then once with eol non-zero. The first match wins, since
// READY no longer passes the PENDING test.
static void server_inputs_seen(pa_context *context, const pa_sink_input_info *info, int eol, void *unused) {
  if (eol == 0 && info != NULL && input_is_ours(info) && server_answer_state == ANSWER_PENDING) {
    server_latency_us = (int64_t)info->buffer_usec + (int64_t)info->sink_usec;
    server_answer_state = ANSWER_READY;
  }
  // The list's end also clears PENDING without a match and STALE, so that a new question can be
  // asked.
  if (eol != 0 && server_answer_state != ANSWER_READY) server_answer_state = ANSWER_NONE;
}

static int64_t server_now_us(void) { return (int64_t)pa_rtclock_now(); }

// Runs the client's main loop without blocking, then waits for a pending answer until `until_us`;
// 0 when the connection broke.
static int server_run_until(int64_t until_us) {
  while (pa_mainloop_iterate(server_loop, 0, NULL) > 0) {
  }
  while (server_answer_state == ANSWER_PENDING && server_now_us() < until_us) {
    // The clock may pass the deadline between the two readings, and a negative timeout would make
    // the poll wait without limit.
    int64_t left = until_us - server_now_us();
    if (pa_mainloop_prepare(server_loop, left > 0 ? (int)left : 0) < 0) return 0;
    if (pa_mainloop_poll(server_loop) < 0 || pa_mainloop_dispatch(server_loop) < 0) return 0;
  }
  return PA_CONTEXT_IS_GOOD(pa_context_get_state(server_context));
}

static int server_ask(void) {
  if (pa_context_get_state(server_context) != PA_CONTEXT_READY || server_answer_state != ANSWER_NONE) return 0;
  pa_operation *op = pa_context_get_sink_input_info_list(server_context, server_inputs_seen, NULL);
  if (op == NULL) return 0;
  // Dropping our reference does not cancel the request; its callback still comes.
  pa_operation_unref(op);
  // The callback cannot run before this, as it is called only while server_run_until turns the
  // loop.
  server_answer_state = ANSWER_PENDING;
  return 1;
}

int sound_server_latency(int64_t *latency_us, int wait_us) {
  if (server_context == NULL) return 0;
  int64_t start = server_now_us();
  // With the deadline already reached this does not wait: it only handles what has arrived, such
  // as connection progress or a late answer.
  if (!server_run_until(start)) {
    sound_server_disconnect();
    return 0;
  }
  if (!server_ask()) return 0;
  if (!server_run_until(start + wait_us)) {
    sound_server_disconnect();
    return 0;
  }
  if (server_answer_state == ANSWER_PENDING) server_answer_state = ANSWER_STALE;
  if (server_answer_state != ANSWER_READY) return 0;
  server_answer_state = ANSWER_NONE;
  *latency_us = server_latency_us;
  return 1;
}

void sound_server_disconnect(void) {
  if (server_context != NULL) {
    // The context goes before the loop whose API it uses.
    pa_context_disconnect(server_context);
    pa_context_unref(server_context);
  }
  if (server_loop != NULL) pa_mainloop_free(server_loop);
  server_context = NULL;
  server_loop = NULL;
  server_answer_state = ANSWER_NONE;
}
