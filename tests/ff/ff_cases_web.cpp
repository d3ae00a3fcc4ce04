// ff_cases_web.cpp -- draws the fixed-function cases through the browser's layer, then titles the page "cases drawn"
#include "tests/ff/ff_cases.h"
#include "platform/platform.h"
#include <emscripten/emscripten.h>

int main(int argc, char **argv) {
  if (!window_create(FF_CASE_WIDTH, FF_CASE_HEIGHT, 32, 0, "ff cases")) {
    EM_ASM({ document.title = 'failed: no WebGL 2'; });
    return 1;
  }
  ff_cases_build();
  ff_cases_draw();
  window_swap();
  EM_ASM({ document.title = 'cases drawn'; });
  return 0;
}
