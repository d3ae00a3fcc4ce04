// web_clock.cpp -- the browser's clock for the frame clock: microseconds of performance.now()
#include "platform/platform.h"
#include <emscripten/emscripten.h>

int timer_count(int64_t *count) {
  *count = (int64_t)(emscripten_get_now() * 1000.0);
  return 1;
}

int timer_frequency(int64_t *hz) {
  *hz = 1000000;
  return 1;
}

void timer_yield(void) {}         // the browser paces the frames
void timer_sleep_ms(int ms) {}    // nothing may block the page
void timer_nap(double seconds) {}
