// gl_fixture.h -- a hidden 640x480 window with the demo's GL context, for tests that draw
#pragma once
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include <gtest/gtest.h>

struct Rgb {
  int r, g, b;
};

// Opens the window once per test program; later calls only make its context current.
void gl_test_window_open(void);
// The pixel at (x, y), counted from the window's top-left corner, read from the back buffer.
Rgb gl_test_pixel(int x, int y);
// Puts back the GL state a fresh context starts with, as far as the tests rely on it.
void gl_test_state_reset(void);

// Checks each channel against the expected colour within +-3 levels.
::testing::AssertionResult rgb_near(Rgb actual, Rgb expected);

class GlTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gl_test_window_open();
    gl_test_state_reset();
  }
};

// Like GlTest, with the render targets: one rtt_init for the program; every test starts with no
// buffer's image bound, and starts and ends with the window as the target.
class RttTest : public ::testing::Test {
 protected:
  void SetUp() override {
    static int made;
    gl_test_window_open();
    if (!made) {
      ASSERT_EQ(rtt_init(), 1);
      made = 1;
    }
    ASSERT_EQ(rtt_select(1), 1);  // selecting a buffer releases its image
    ASSERT_EQ(rtt_select(2), 1);
    ASSERT_EQ(rtt_select(0), 1);
    gl_test_state_reset();
  }
  void TearDown() override { rtt_select(0); }
};
