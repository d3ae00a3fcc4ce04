// ff_cases_native.cpp -- draws the fixed-function cases with the system's OpenGL and writes them as a PNG
// usage: xmas2004-ff-cases OUT.png
#include "tests/ff/ff_cases.h"
#include "capture/png_write.h"
#include "gfx/gl.h"
#include "platform/platform.h"
#include <stdio.h>
#include <vector>

// Draws the cases into the back buffer of a hidden window, reads the frame back and writes it as a
// PNG. Exit code 2 means wrong usage, 1 a failed window or write.
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: xmas2004-ff-cases OUT.png\n");
    return 2;
  }
  window_set_hidden(1);
  window_class_register();
  if (!window_create(FF_CASE_WIDTH, FF_CASE_HEIGHT, 32, 0, "ff cases")) {
    fprintf(stderr, "xmas2004-ff-cases: %s\n", platform_last_error());
    return 1;
  }
  ff_cases_build();
  ff_cases_draw();
  std::vector<unsigned char> pixels((size_t)FF_CASE_WIDTH * FF_CASE_HEIGHT * 3);
  // Rows come tightly packed, 640 * 3 = 1920 bytes each, which fills the vector exactly.
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, FF_CASE_WIDTH, FF_CASE_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
  int written = png_write(argv[1], pixels.data(), FF_CASE_WIDTH, FF_CASE_HEIGHT, 3, 1);
  window_destroy();
  window_class_unregister();
  return written ? 0 : 1;
}
