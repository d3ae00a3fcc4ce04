// test_trig.cpp -- the demo's own sine and cosine against the C library's, over the angles the effects reach
#include "runtime/trig.h"
#include <gtest/gtest.h>
#include <math.h>
#include <string.h>

struct TrigCase {
  const char *name;
  double (*ours)(double);
  double (*library)(double);
};

static const TrigCase trig_cases[] = {
    {"sin", trig_sin, sin},
    {"cos", trig_cos, cos},
};

// Phases run on for minutes before they wrap; a few thousand radians either way covers them.
TEST(TrigTest, DoublesAgreeWithTheLibraryToItsLastPlaces) {
  for (const TrigCase &c : trig_cases) {
    SCOPED_TRACE(c.name);
    double worst = 0.0;
    for (int i = -400000; i <= 400000; i++) {
      double x = i * 0.0123456789;
      worst = fmax(worst, fabs(c.ours(x) - c.library(x)));
    }
    EXPECT_LT(worst, 4e-15);
  }
}

// Each float is the one nearest the true value: compared with the library's double rounded to
// float, a difference of one step can only come from a value lying on the rounding boundary.
TEST(TrigTest, FloatsAreTheNearestFloat) {
  long differing = 0, total = 0;
  for (int i = -300000; i <= 300000; i++, total += 2) {
    float x = (float)i * 0.0031f;
    float ours[2] = {trig_sinf(x), trig_cosf(x)};
    float library[2] = {(float)sin((double)x), (float)cos((double)x)};
    for (int k = 0; k < 2; k++) {
      EXPECT_LE(fabsf(ours[k] - library[k]), nextafterf(fabsf(library[k]), 2.0f) - fabsf(library[k])) << x;
      differing += memcmp(&ours[k], &library[k], sizeof(float)) != 0;
    }
  }
  EXPECT_LT(differing, total / 10000) << differing << " of " << total;
}

TEST(TrigTest, QuarterTurnsLandOnTheAxes) {
  EXPECT_EQ(trig_sin(0.0), 0.0);
  EXPECT_EQ(trig_cos(0.0), 1.0);
  EXPECT_NEAR(trig_sin(M_PI / 2), 1.0, 1e-16);
  EXPECT_NEAR(trig_cos(M_PI), -1.0, 1e-16);
  EXPECT_NEAR(trig_sin(-M_PI / 2), -1.0, 1e-16);
  EXPECT_NEAR(trig_cos(3 * M_PI / 2), 0.0, 1e-15);
}
