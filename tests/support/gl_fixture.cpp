// gl_fixture.cpp -- a hidden 640x480 window with the demo's GL context, for tests that draw
#include "tests/support/gl_fixture.h"
#include "platform/platform.h"
#include <stdlib.h>

// Shares one hidden GL window among the tests of a program and gives them a known drawing state
// and a way to check single pixels. This flag records that the window exists, so the fixtures can
// call gl_test_window_open before every test. State reset and pixel reads work on the current
// context, so they come after it.
static int window_open;

void gl_test_window_open(void) {
  if (window_open) {
    gl_context_make_current(NULL);
    return;
  }
  window_set_hidden(1);
  window_class_register();
  if (!window_create(640, 480, 32, 0, "we are gzrm44tokqlwe")) {
    fprintf(stderr, "gl_fixture: no GL window: %s\n", platform_last_error());
    // Ends the whole test program, not just one test, as the void return leaves callers no failure
    // to check.
    abort();
  }
  window_open = 1;
}

void gl_test_state_reset(void) {
  glViewport(0, 0, 640, 480);
  glClearColor(0, 0, 0, 0);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
  // Plain GL starts with depth testing and face culling off; tests here begin with both on, so
  // back faces are not drawn.
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
  glColor4f(1, 1, 1, 1);
}

Rgb gl_test_pixel(int x, int y) {
  unsigned char rgb[3] = {0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  // GL counts rows from the bottom: y 0 reads row 479, and y 479 reads row 0.
  glReadPixels(x, 479 - y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  return Rgb{rgb[0], rgb[1], rgb[2]};
}

::testing::AssertionResult rgb_near(Rgb actual, Rgb expected) {
  // A difference of 3 passes and 4 fails, in each channel separately.
  if (abs(actual.r - expected.r) <= 3 && abs(actual.g - expected.g) <= 3 && abs(actual.b - expected.b) <= 3)
    return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "got (" << actual.r << ", " << actual.g << ", " << actual.b
                                       << "), expected (" << expected.r << ", " << expected.g << ", "
                                       << expected.b << ")";
}
