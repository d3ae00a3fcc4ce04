// test_fade_bars.cpp -- the fade from black over 60 calls and the hit bars' draws and darkening
#include "scenes/fade_bars.h"

#include "tests/support/gl_fixture.h"
#include "tests/support/rng_inverse.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

#include <math.h>

namespace {

class FadeBars : public GlTest {
 protected:
  void clear_white() {
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
};

// The n-th call (from 0) leaves 255 * n / 60 of a white screen; from the 61st call on nothing.
TEST_F(FadeBars, FadeInOverSixtyCalls) {
  for (int n = 0; n < 64; n++) {
    clear_white();
    fx_fade_in(50000 - n, 0, 0, 0, 16);  // times out of order: the fade counts calls only
    int level = n < 60 ? (int)lround(255.0 * n * 0.016666668) : 255;
    Rgb expected = {level, level, level};
    EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), expected)) << "call " << n;
    EXPECT_TRUE(rgb_near(gl_test_pixel(0, 0), expected)) << "call " << n;
    EXPECT_TRUE(rgb_near(gl_test_pixel(639, 479), expected)) << "call " << n;
  }
}

struct BarsCase {
  unsigned music_ms;
  int hit;
};

// Rows of the screen, counted from the top, that each bar drawn from `seed` would cover,
// blended the way an 8-bit target does it.
int expected_row_level(unsigned seed, int row, bool *near_edge) {
  rng_seed(seed);
  double y = 240.0 - (row + 0.5);
  int level = 255;
  for (int i = 0; i < 11; i++) {
    float alpha = rng_next() * 3.0518509e-05f * 0.5f;
    float y0 = rng_next() * 3.0518509e-05f * 480.0f - 240.0f;
    float h = rng_next() * 3.0518509e-05f * 480.0f;
    if (fabs(y - y0) < 1.0 || fabs(y - (y0 + h)) < 1.0) *near_edge = true;
    if (y >= y0 && y < y0 + h) level = (int)lround(level * (1.0 - alpha));
  }
  return level;
}

TEST_F(FadeBars, BarsOnlyInsideHitWindows) {
  const BarsCase cases[] = {
    {20000, 0}, {21087, 1}, {21150, 1}, {21201, 0}, {127114, 0}, {127115, 1},
    {169754, 1}, {169755, 0}, {200000, 0},
  };
  const unsigned seed = 2004;
  sync_reset();
  for (const BarsCase &c : cases) {
    clear_white();
    rng_seed(seed);
    fx_bars((int)c.music_ms, 0, 0, 0, 16);
    EXPECT_EQ(rng_draws_since(seed, 100), c.hit ? 33 : 0) << "t = " << c.music_ms;
    int checked = 0;
    for (int row = 0; row < 480; row += 7) {
      bool near_edge = false;
      int level = c.hit ? expected_row_level(seed, row, &near_edge) : 255;
      if (near_edge) continue;
      checked++;
      Rgb expected = {level, level, level};
      EXPECT_TRUE(rgb_near(gl_test_pixel(3, row), expected)) << "t = " << c.music_ms << ", row " << row;
      EXPECT_TRUE(rgb_near(gl_test_pixel(636, row), expected)) << "t = " << c.music_ms << ", row " << row;
    }
    EXPECT_GT(checked, 40);
  }
}

}  // namespace
