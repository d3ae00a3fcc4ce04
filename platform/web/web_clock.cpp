// web_clock.cpp -- the browser's clock for the frame clock: microseconds of performance.now()
#include "platform/platform.h"
#include <emscripten/emscripten.h>

int clock_counter(int64_t *count) {
  *count = (int64_t)(emscripten_get_now() * 1000.0);
  return 1;
}

int clock_counter_frequency(int64_t *hz) {
  *hz = 1000000;
  return 1;
}

void clock_yield(void) {}         // the browser paces the frames
void clock_sleep_ms(int ms) {}    // nothing may block the page
void clock_nap(double seconds) {}
