// sound_clock.cpp -- the music position every sound output publishes: what is heard, when, read by the frame loop without waiting
#include "platform/sound_clock.h"
#include "platform/frame_lead.h"
#include "platform/platform.h"
#include <atomic>
#include <stdio.h>

// Between two pairs the position runs on the monotonic clock, but never further than this: a
// stream that stopped being played stops the position soon after.
enum { SOUND_RUN_ON_MAX_US = 300000 };

// The pair (heard, at) behind a sequence number that is odd while it is being written.
static std::atomic<uint32_t> clock_sequence;
static std::atomic<int64_t> clock_heard_us{-1};
static std::atomic<int64_t> clock_at_ns;
static std::atomic<int> clock_free;  // 1: the position runs on with nothing to stop it
static uint32_t clock_last_ms;       // frame loop only

int64_t sound_clock_now_ns(void) {
  int64_t count = 0, hz = 1;
  clock_counter(&count);
  clock_counter_frequency(&hz);
  if (hz == 1000000000) return count;
  return (count / hz) * 1000000000 + (count % hz) * 1000000000 / hz;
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

void sound_clock_run_free(void) {
  clock_free = 1;
  sound_clock_publish(0, sound_clock_now_ns());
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

// What is heard now, and the time the last frames took from reading it to the end of their swap.
uint32_t sound_clock_position_ms(int64_t total_ms, int audible) {
  frame_lead_read();
  int64_t heard_us = sound_heard_us();
  if (heard_us > 0 && audible) heard_us += frame_lead_us();  // nothing is heard in silence
  int64_t heard_ms = heard_us / 1000;
  uint32_t ms = (uint32_t)(heard_ms < total_ms ? heard_ms : total_ms);
  if (ms < clock_last_ms) ms = clock_last_ms;  // the play position never moves backwards
  clock_last_ms = ms;
  return ms;
}
