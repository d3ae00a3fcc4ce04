// sound_clock.cpp -- the music position every sound output publishes: what is heard, when, read by the frame loop without waiting
#include "platform/desktop/sound_clock.h"
#include "platform/desktop/frame_lead.h"
#include "platform/platform.h"
#include <atomic>
#include <stdio.h>

// Whom the position follows.
enum { CLOCK_FOLLOWS, CLOCK_SILENT, CLOCK_TO_THE_END };

// The pair (heard, at) behind a sequence number that is odd while it is being written.
static std::atomic<uint32_t> clock_sequence;
static std::atomic<int64_t> clock_heard_us{-1};
static std::atomic<int64_t> clock_at_ns;
static std::atomic_flag clock_writing = ATOMIC_FLAG_INIT;  // writers take turns; readers never wait
static std::atomic<int> clock_mode{CLOCK_FOLLOWS};
static std::atomic<int> clock_said;                        // the one line was said
static std::atomic<int64_t> clock_started_ns{-1};          // -1 until the output is asked to play
static uint32_t clock_last_ms;                             // frame loop only
static int clock_silence_told;                             // frame loop only

int64_t sound_clock_now_ns(void) {
  int64_t count = 0, hz = 1;
  timer_count(&count);
  timer_frequency(&hz);
  if (hz == 1000000000) return count;
  return (count / hz) * 1000000000 + (count % hz) * 1000000000 / hz;
}

static void clock_write(int64_t heard_us, int64_t at_ns) {
  while (clock_writing.test_and_set(std::memory_order_acquire)) {
  }
  uint32_t sequence = clock_sequence.load(std::memory_order_relaxed);
  clock_sequence.store(sequence + 1, std::memory_order_relaxed);
  std::atomic_thread_fence(std::memory_order_release);
  clock_heard_us.store(heard_us, std::memory_order_relaxed);
  clock_at_ns.store(at_ns, std::memory_order_relaxed);
  clock_sequence.store(sequence + 2, std::memory_order_release);
  clock_writing.clear(std::memory_order_release);
}

// The last pair, read without waiting: a write caught half-way is simply read again.
static void clock_read(int64_t *heard_us, int64_t *at_ns) {
  for (;;) {
    uint32_t sequence = clock_sequence.load(std::memory_order_acquire);
    *heard_us = clock_heard_us.load(std::memory_order_relaxed);
    *at_ns = clock_at_ns.load(std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_acquire);
    if ((sequence & 1) == 0 && clock_sequence.load(std::memory_order_relaxed) == sequence) return;
  }
}

void sound_clock_publish(int64_t heard_us, int64_t at_ns) {
  if (clock_mode.load(std::memory_order_relaxed) == CLOCK_FOLLOWS) clock_write(heard_us, at_ns);
}

// Leaves the output for `mode`; a clock with no pair yet starts at 0 at the start, or now when
// that has passed. Says `line` when it is the first to leave the output that way.
static void clock_leave(int mode, const char *line) {
  int follows = CLOCK_FOLLOWS;
  if (!clock_mode.compare_exchange_strong(follows, mode)) return;
  int64_t heard_us = 0, at_ns = 0, started = clock_started_ns.load();
  clock_read(&heard_us, &at_ns);
  if (heard_us < 0 && started >= 0) clock_write(0, sound_clock_now_ns());
  if (line != NULL && clock_said.exchange(1) == 0) platform_say(line);
}

void sound_clock_lost(void) { clock_leave(CLOCK_SILENT, "the sound server went away; playing on in silence, in time"); }

void sound_clock_end_handed(void) { clock_leave(CLOCK_TO_THE_END, NULL); }

void sound_clock_start(void) {
  clock_started_ns = sound_clock_now_ns();
  clock_silence_told = 0;
  int64_t heard_us = 0, at_ns = 0;
  clock_read(&heard_us, &at_ns);
  if (heard_us < 0 && clock_mode.load() != CLOCK_FOLLOWS) clock_write(0, clock_started_ns.load());
}

void sound_clock_run_free(void) {
  clock_mode = CLOCK_TO_THE_END;
  clock_write(0, sound_clock_now_ns());
}

int sound_clock_silent(void) { return clock_mode.load(std::memory_order_relaxed) == CLOCK_SILENT; }

int sound_clock_silence_due(void) {
  if (clock_silence_told || !sound_clock_silent()) return 0;
  clock_silence_told = 1;
  return 1;
}

// 1 when the output, asked to play, gave no reading within the deadline of the start or of its
// last reading.
static int clock_overdue(int64_t heard_us, int64_t at_ns, int64_t now_ns) {
  int64_t started = clock_started_ns.load(std::memory_order_relaxed);
  if (started < 0) return 0;
  int64_t since_ns = now_ns - (heard_us < 0 ? started : at_ns);
  return since_ns > (int64_t)SOUND_CLOCK_DEADLINE_MS * 1000000;
}

// Microseconds heard by now: the last pair run on by the monotonic clock since it was taken.
// Following an output, the run-on reaches at most the deadline, where the silent clock takes
// over from the same place, so the position neither stalls nor jumps.
static int64_t clock_heard_now_us(void) {
  int64_t heard_us = 0, at_ns = 0, now_ns = sound_clock_now_ns();
  clock_read(&heard_us, &at_ns);
  if (clock_mode.load(std::memory_order_relaxed) == CLOCK_FOLLOWS && clock_overdue(heard_us, at_ns, now_ns)) {
    clock_leave(CLOCK_SILENT, "the sound server does not answer; playing on in silence, in time");
    clock_read(&heard_us, &at_ns);
  }
  if (heard_us < 0) return 0;
  int64_t since_us = (now_ns - at_ns) / 1000;
  if (since_us < 0) since_us = 0;
  int64_t most_us = (int64_t)SOUND_CLOCK_DEADLINE_MS * 1000;
  if (clock_mode.load(std::memory_order_relaxed) == CLOCK_FOLLOWS && since_us > most_us) since_us = most_us;
  return heard_us + since_us;
}

// What is heard now, and the time the last frames took from reading it to the end of their swap.
uint32_t sound_clock_position_ms(int64_t total_ms, int audible) {
  frame_lead_read();
  int64_t heard_us = clock_heard_now_us();
  if (heard_us > 0 && audible) heard_us += frame_lead_us();  // nothing is heard in silence
  int64_t heard_ms = heard_us / 1000;
  uint32_t ms = (uint32_t)(heard_ms < total_ms ? heard_ms : total_ms);
  if (ms < clock_last_ms) ms = clock_last_ms;  // the play position never moves backwards
  clock_last_ms = ms;
  return ms;
}
