// null_clock.cpp -- the null system's timer: the C++ library's steady clock, in nanoseconds
#include "platform/platform.h"
#include <chrono>
#include <thread>

int timer_count(int64_t *count) {
  *count = (int64_t)std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch()).count();
  return 1;
}

int timer_frequency(int64_t *hz) {
  *hz = 1000000000;
  return 1;
}

void timer_yield(void) { std::this_thread::yield(); }

void timer_sleep_ms(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

// Wakes a millisecond early, about what a sleep may oversleep, for the yields to finish the wait.
void timer_nap(double seconds) {
  if (seconds > 0.001) std::this_thread::sleep_for(std::chrono::duration<double>(seconds - 0.001));
}
