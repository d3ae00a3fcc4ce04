// loading.cpp -- the loading screen: one precalc step per frame behind a progress bar, then a fade
#include "runtime/loading.h"
#include "runtime/driver.h"
#include "platform/platform.h"

int loading_run(const PrecalcList *list) {
  for (uint32_t step = 0; step < list->count; step++) {
    window_pump_messages();
    window_swap();
    if (!list->steps[step]()) {
      quit_flag = 1;
      return 0;
    }
    if (quit_flag) break;
  }
  return 1;
}
