// bench_pacing.cpp -- the main thread's share of a core and the frames per second while the demo plays a span in a window
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "runtime/driver.h"
#include "runtime/test_hooks.h"
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Shared with the demo's process: the frames it has shown.
static volatile long *frames_shown;
static uint32_t span_start_ms;
static int64_t first_frame_at = -1;

static double seconds_now(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return (double)now.tv_sec + now.tv_nsec * 1e-9;
}

// The music runs on from the span's start in real time, whatever the demo reads.
static void span_moment(uint32_t music_ms) {
  int64_t now = 0;
  timer_count(&now);
  if (first_frame_at < 0) first_frame_at = now;
  int64_t hz = 1;
  timer_frequency(&hz);
  null_sound_set_ms(span_start_ms + (uint32_t)((now - first_frame_at) * 1000 / hz));
}

static void frame_counted(void) { __sync_fetch_and_add(frames_shown, 1); }

// CPU seconds the thread `tid` of `pid` has used so far; -1 when it cannot be read.
static double thread_cpu_seconds(pid_t pid, pid_t tid) {
  char path[64];
  snprintf(path, sizeof path, "/proc/%d/task/%d/stat", (int)pid, (int)tid);
  FILE *file = fopen(path, "r");
  if (file == NULL) return -1;
  char line[1024];
  size_t got = fread(line, 1, sizeof line - 1, file);
  fclose(file);
  line[got] = '\0';
  const char *after = strrchr(line, ')');  // the name may hold spaces
  unsigned long user = 0, system = 0;
  if (after == NULL || sscanf(after + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu", &user, &system) != 2)
    return -1;
  return (double)(user + system) / (double)sysconf(_SC_CLK_TCK);
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bench_pacing START_MS SECONDS  (on $DISPLAY or $WAYLAND_DISPLAY)\n");
    return 2;
  }
  span_start_ms = (uint32_t)atol(argv[1]);
  double seconds = atof(argv[2]);
  frames_shown = (volatile long *)mmap(NULL, sizeof(long), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  *frames_shown = 0;
  fflush(NULL);
  pid_t pid = fork();
  if (pid == 0) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    main_loop_frame_hook = span_moment;
    main_loop_shown_hook = frame_counted;
    _exit(demo_run(0));
  }
  double give_up = seconds_now() + 120;
  while (*frames_shown == 0 && seconds_now() < give_up) usleep(10000);
  usleep(1000000);  // past the first frames, which load the entry
  long frames_before = *frames_shown;
  double cpu_before = thread_cpu_seconds(pid, pid), start = seconds_now();
  usleep((useconds_t)(seconds * 1e6));
  long frames_after = *frames_shown;
  double cpu_after = thread_cpu_seconds(pid, pid), took = seconds_now() - start;
  kill(pid, SIGKILL);
  waitpid(pid, NULL, 0);
  if (frames_before == 0 || cpu_before < 0 || cpu_after < 0) {
    fprintf(stderr, "bench_pacing: the demo showed no frame\n");
    return 1;
  }
  printf("from %u ms for %.1f s: main thread %.1f%% of a core, %.1f frames/s\n", span_start_ms, took,
         100.0 * (cpu_after - cpu_before) / took, (double)(frames_after - frames_before) / took);
  return 0;
}
