// win_memory.cpp -- the process's resident memory on Windows: its working set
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
