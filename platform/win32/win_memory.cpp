// win_memory.cpp -- the process's resident memory on Windows, its working set, and its processor time
#include "platform/platform.h"
#include <windows.h>
#include <psapi.h>

// Asks Windows for this process's memory counters afresh on each call and gives the working set,
// current or peak, in whole kilobytes rounded down; a failed query reads as 0.
static int memory_counters(PROCESS_MEMORY_COUNTERS *counters) {
  return GetProcessMemoryInfo(GetCurrentProcess(), counters, sizeof *counters) != FALSE;
}

long process_resident_kb(void) {
  PROCESS_MEMORY_COUNTERS counters;
  return memory_counters(&counters) ? (long)(counters.WorkingSetSize / 1024) : 0;
}

long process_peak_resident_kb(void) {
  PROCESS_MEMORY_COUNTERS counters;
  return memory_counters(&counters) ? (long)(counters.PeakWorkingSetSize / 1024) : 0;
}

// The kernel's and the user's time of every thread, counted in 100 ns steps.
double process_cpu_seconds(void) {
  FILETIME created, exited, kernel, user;
  if (!GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user)) return 0.0;
  ULARGE_INTEGER k, u;
  k.LowPart = kernel.dwLowDateTime, k.HighPart = kernel.dwHighDateTime;
  u.LowPart = user.dwLowDateTime, u.HighPart = user.dwHighDateTime;
  return (double)(k.QuadPart + u.QuadPart) * 1e-7;
}
