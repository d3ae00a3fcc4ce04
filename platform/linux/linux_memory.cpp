// linux_memory.cpp -- the process's resident memory and processor time, from /proc and the kernel's figures
#include "platform/platform.h"
#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

static int memory_statm = -1;  // /proc/self/statm, kept open so a reading allocates nothing

long process_resident_kb(void) {
  if (memory_statm < 0) memory_statm = open("/proc/self/statm", O_RDONLY | O_CLOEXEC);
  char text[128];
  ssize_t got = memory_statm >= 0 ? pread(memory_statm, text, sizeof text - 1, 0) : -1;
  if (got <= 0) return 0;
  text[got] = '\0';
  long size = 0, resident = 0;
  int fields = sscanf(text, "%ld %ld", &size, &resident);
  return fields == 2 ? resident * (sysconf(_SC_PAGESIZE) / 1024) : 0;
}

long process_peak_resident_kb(void) {
  struct rusage usage;
  return getrusage(RUSAGE_SELF, &usage) == 0 ? usage.ru_maxrss : 0;
}

double process_cpu_seconds(void) {
  struct timespec t;
  if (clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t) != 0) return 0.0;
  return (double)t.tv_sec + (double)t.tv_nsec * 1e-9;
}
