// win_clock.cpp -- the high-resolution counter and the yields of the frame pacing on Windows
#include "platform/platform.h"
#include <windows.h>

int clock_counter(int64_t *count) {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return 0;
  *count = now.QuadPart;
  return 1;
}

int clock_counter_frequency(int64_t *hz) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
  *hz = frequency.QuadPart;
  return 1;
}

void clock_yield(void) { Sleep(0); }

void clock_sleep_ms(int ms) { Sleep((DWORD)ms); }
