// progress.cpp -- a progress line on stderr: frames done of total, frames per second, time left
#include "capture/progress.h"
#include "runtime/clock.h"
#include <stdio.h>
#include <unistd.h>

// Averages speed over the whole run since progress_start, which must come first because the total
// and the clock readings kept here feed each later line on stderr.
static long progress_total;
static int progress_on_terminal;
static double progress_started, progress_shown;

void progress_start(long total) {
  progress_total = total;
  progress_on_terminal = isatty(2);
  // Sharing one reading makes the first update wait a full interval too.
  progress_started = progress_shown = clock_seconds_now();
}

static void progress_print(long done, double now) {
  double spent = now - progress_started;
  double fps = spent > 0.0 ? done / spent : 0.0;
  // Rounds to the nearest second: 90 frames left at 40 fps is 2.25, plus 0.5, cut to 2.
  long left_s = fps > 0.0 ? (long)((progress_total - done) / fps + 0.5) : 0;
  int percent = progress_total > 0 ? (int)(done * 100 / progress_total) : 100;
  // On a terminal, \033[K erases what a longer previous line left behind.
  fprintf(stderr, "%sxmas2004-capture: frame %ld/%ld (%d%%) %.1f fps, %ld:%02ld left%s",
          progress_on_terminal ? "\r" : "", done, progress_total, percent, fps, left_s / 60, left_s % 60,
          progress_on_terminal ? "\033[K" : "\n");
  progress_shown = now;
}

void progress_update(long done) {
  double now = clock_seconds_now();
  double every = progress_on_terminal ? 0.25 : 5.0;
  if (now - progress_shown >= every) progress_print(done, now);
}

void progress_finish(long done) {
  // Skips the interval check, so the final count is printed however recent the last line.
  progress_print(done, clock_seconds_now());
  if (progress_on_terminal) fputc('\n', stderr);
}
