// win_clock.cpp -- the high-resolution counter and the sleeps and yields of the frame pacing on Windows
#include "platform/platform.h"
#include <windows.h>
#include <mmsystem.h>

int timer_count(int64_t *count) {
  LARGE_INTEGER now;
  if (!QueryPerformanceCounter(&now)) return 0;
  *count = now.QuadPart;
  return 1;
}

int timer_frequency(int64_t *hz) {
  LARGE_INTEGER frequency;
  if (!QueryPerformanceFrequency(&frequency) || frequency.QuadPart <= 0) return 0;
  *hz = frequency.QuadPart;
  return 1;
}

void timer_yield(void) { Sleep(0); }

void timer_sleep_ms(int ms) { Sleep((DWORD)ms); }

#ifndef CREATE_WAITABLE_TIMER_HIGH_RESOLUTION
#define CREATE_WAITABLE_TIMER_HIGH_RESOLUTION 0x00000002
#endif

// A high-resolution waitable timer (Windows 10 1803 on) wakes within about half a millisecond;
// without one, Sleep at a 1 ms timer period may be up to two late.
static HANDLE nap_timer;
static int nap_tried;
static double nap_early_seconds = 0.002;

// The timer, made on the first nap; without it the system's timer period is set to 1 ms for the
// rest of the run.
static void nap_prepare(void) {
  nap_tried = 1;
  nap_timer = CreateWaitableTimerExW(NULL, NULL, CREATE_WAITABLE_TIMER_HIGH_RESOLUTION, TIMER_ALL_ACCESS);
  if (nap_timer != NULL) nap_early_seconds = 0.0006;
  else timeBeginPeriod(1);
}

void timer_nap(double seconds) {
  if (!nap_tried) nap_prepare();
  if (!(seconds > nap_early_seconds)) return;
  double sleep_seconds = seconds - nap_early_seconds;
  if (nap_timer == NULL) {
    Sleep((DWORD)(sleep_seconds * 1000.0));
    return;
  }
  LARGE_INTEGER due;
  due.QuadPart = -(LONGLONG)(sleep_seconds * 1e7);  // relative, in 100 ns steps
  if (SetWaitableTimer(nap_timer, &due, 0, NULL, NULL, FALSE)) WaitForSingleObject(nap_timer, INFINITE);
}
