// test_window_extensions.cpp -- the window system's extension list, asked for before and after the window exists
#include "gfx/extensions.h"
#include "platform/platform.h"
#include "tests/support/gl_fixture.h"

// Alone in its program, so no window exists before it: without a GL library there is no entry
// point, every name answers 0, and the empty cache lets a later call find the list once the
// window is up.
TEST(WindowExtensionTest, NoEntryPointAnswersZeroAndIsAskedForAgain) {
  EXPECT_EQ(has_window_extension("GLX_ARB_create_context"), 0);
  EXPECT_EQ(has_window_extension("GLX_ARB_create_context"), 0);
  gl_test_window_open();
  EXPECT_EQ(has_window_extension("GLX_ARB_create_context"), 1);
  EXPECT_EQ(has_window_extension("ARB_create_context"), 1);  // ends a token
  EXPECT_EQ(has_window_extension("GLX_ARB_create"), 0);      // only begins one
  EXPECT_EQ(has_window_extension("GLX_no_such_extension"), 0);
}

