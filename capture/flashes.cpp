// flashes.cpp -- the flashes of rendered frames per second, as broadcasters count them: the worst windows and the report
#include "capture/flashes.h"
#include "runtime/flash_count.h"
#include <vector>

static FlashCount flash_counted;
static std::vector<long> flash_frames_ms;
static std::vector<long> flash_general_ms, flash_red_ms;  // the screen's transitions

void flashes_start(int width, int height, long frames) {
  flash_count_start(&flash_counted, width, height);
  flash_frames_ms.clear();
  flash_frames_ms.reserve((size_t)frames);
  // A transition is at most one a frame in each measure.
  flash_general_ms.clear(), flash_red_ms.clear();
  flash_general_ms.reserve((size_t)frames), flash_red_ms.reserve((size_t)frames);
}

void flashes_frame(const unsigned char *rgb, long ms) {
  flash_count_measure(&flash_counted, rgb);
  int made = flash_count_take(&flash_counted);
  if (made & FLASH_GENERAL) flash_general_ms.push_back(ms);
  if (made & FLASH_RED) flash_red_ms.push_back(ms);
  flash_frames_ms.push_back(ms);
}

// Transitions in [from, from + 1000), as flashes; `first_ms` gets the earliest of them, if sooner.
static double flash_in_window(const std::vector<long> &times, long from, long *first_ms) {
  size_t first = 0, count = 0;
  while (first < times.size() && times[first] < from) first++;
  while (first + count < times.size() && times[first + count] < from + 1000) count++;
  if (count > 0 && (*first_ms < 0 || times[first] < *first_ms)) *first_ms = times[first];
  return count / 2.0;
}

// The second from the frame shown at `from`; it starts at its first transition, if it has one.
static FlashWindow flash_window(long from) {
  long first_ms = -1;
  double general = flash_in_window(flash_general_ms, from, &first_ms);
  double red = flash_in_window(flash_red_ms, from, &first_ms);
  return FlashWindow{general, red, first_ms >= 0 ? first_ms : from};
}

static int flash_worse(const FlashWindow &a, const FlashWindow &b) {
  return a.general > b.general || (a.general == b.general && a.red > b.red);
}

FlashWindow flashes_worst(void) {
  FlashWindow worst = {0, 0, flash_frames_ms.empty() ? 0 : flash_frames_ms[0]};
  for (long ms : flash_frames_ms) {
    FlashWindow window = flash_window(ms);
    if (flash_worse(window, worst)) worst = window;
  }
  return worst;
}

// The worst window starting within each whole second; prints each and the spans above three.
static void flash_seconds(FILE *out) {
  long span_from = -1;
  size_t i = 0;
  while (i < flash_frames_ms.size()) {
    long second = flash_frames_ms[i] / 1000;
    FlashWindow worst = flash_window(flash_frames_ms[i]);
    for (; i < flash_frames_ms.size() && flash_frames_ms[i] / 1000 == second; i++) {
      FlashWindow window = flash_window(flash_frames_ms[i]);
      if (flash_worse(window, worst)) worst = window;
    }
    int over = worst.general > 3 || worst.red > 3;
    fprintf(out, "%4ld s: %4.1f general, %4.1f red, from %ld ms%s\n", second, worst.general, worst.red,
            worst.start_ms, over ? "  above three" : "");
    if (over && span_from < 0) span_from = second;
    if (!over && span_from >= 0) fprintf(out, "span above three a second: %ld-%ld s\n", span_from, second), span_from = -1;
  }
  if (span_from >= 0) fprintf(out, "span above three a second: %ld-%ld s\n", span_from, flash_frames_ms.back() / 1000 + 1);
}

int flashes_report(FILE *out) {
  flash_seconds(out);
  FlashWindow worst = flashes_worst();
  fprintf(out, "worst second: %g general and %g red flashes, from %ld ms\n", worst.general, worst.red, worst.start_ms);
  return fflush(out) == 0;
}
