// ff_cases_web.cpp -- draws the fixed-function cases through the browser's layer, then titles the page "cases drawn"
//
// The frame is also read back through the layer (window.ffReadBack, RGB, bottom row first), so the
// test can hold it against the canvas.
#include "tests/ff/ff_cases.h"
#include "platform/platform.h"
#include "platform/web/ff.h"
#include <emscripten/emscripten.h>

static unsigned char read_back[FF_CASE_WIDTH * FF_CASE_HEIGHT * 3];

int main(int argc, char **argv) {
  if (!window_create(FF_CASE_WIDTH, FF_CASE_HEIGHT, 32, 0, "ff cases")) {
    EM_ASM({ document.title = 'failed: no WebGL 2'; });
    return 1;
  }
  ff_cases_build();
  ff_cases_draw();
  ff_read_pixels_rgb(FF_CASE_WIDTH, FF_CASE_HEIGHT, read_back);
  EM_ASM({ window.ffReadBack = HEAPU8.slice($0, $0 + $1); }, read_back, (int)sizeof read_back);
  window_swap();
  EM_ASM({ document.title = 'cases drawn'; });
  return 0;
}
