// test_drift.cpp -- colour drift periods and branches, colour jitter, the GL colour, sphere scatter
#include "content/drift.h"

#include "tests/support/gl_fixture.h"
#include "tests/support/rng_inverse.h"

#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

namespace {

// Five colours, all channels different, so every pick and every blend can be told apart.
const float test_keys[5][4] = {
  {0.10f, 0.20f, 0.30f, 0.40f},
  {0.90f, 0.80f, 0.70f, 0.60f},
  {0.15f, 0.55f, 0.35f, 0.25f},
  {0.50f, 0.05f, 0.95f, 0.45f},
  {0.65f, 0.75f, 0.12f, 0.85f},
};
const unsigned SEED = 4242;

ColourDrift drift_from(int from, int to, unsigned start_ms) {
  ColourDrift d;
  memcpy(d.from_colour, test_keys[from], sizeof d.from_colour);
  memcpy(d.to_colour, test_keys[to], sizeof d.to_colour);
  d.period_start_ms = start_ms;
  return d;
}

struct StepCase {
  unsigned since_start_ms;
  unsigned start_advance_ms;
  int draws;  // 0: inside the period; 1: one period turned over; 2: several
  float t;    // blend phase within the new period
};

const StepCase step_cases[] = {
  {0, 0, 0, 0.0f},
  {25000, 0, 0, 0.5f},
  {50000, 0, 0, 1.0f},            // p exactly 1 stays in the period and lands on to_colour
  {50001, 50000, 1, 0.00002f},
  {100000, 50000, 1, 1.0f},       // p exactly 2 turns over one period only
  {125000, 100000, 2, 0.5f},      // p 2.5: two new keyframes
  {175000, 150000, 2, 0.5f},
};

TEST(ColourDrift, StepBranches) {
  const unsigned start = 7000;
  for (const StepCase &c : step_cases) {
    ColourDrift d = drift_from(1, 3, start);
    float out[4];
    rng_seed(SEED);
    colour_drift_step(&d, out, start + c.since_start_ms, 0.02f, test_keys, 5);
    SCOPED_TRACE(c.since_start_ms);
    EXPECT_EQ(d.period_start_ms, start + c.start_advance_ms);
    EXPECT_EQ(rng_draws_since(SEED, 10), c.draws);

    rng_seed(SEED);
    int first = rng_next() % 5, second = rng_next() % 5;
    const float *from = c.draws == 0 ? test_keys[1] : c.draws == 1 ? test_keys[3] : test_keys[first];
    const float *to = c.draws == 0 ? test_keys[3] : c.draws == 1 ? test_keys[first] : test_keys[second];
    float s = sinf(c.t * 1.5707964f);
    for (int i = 0; i < 4; i++) {
      EXPECT_FLOAT_EQ(d.from_colour[i], from[i]);
      EXPECT_FLOAT_EQ(d.to_colour[i], to[i]);
      EXPECT_NEAR(out[i], from[i] + s * (to[i] - from[i]), 2e-5f) << "channel " << i;
    }
  }
}

// A time before the period start is far in the future as an unsigned difference: the drift
// catches up in one step and rests within one period of the time asked.
TEST(ColourDrift, TimeBeforeStartWrapsAround) {
  ColourDrift d = drift_from(0, 2, 1000);
  float out[4];
  rng_seed(SEED);
  colour_drift_step(&d, out, 999, 0.02f, test_keys, 5);
  EXPECT_EQ(rng_draws_since(SEED, 10), 2);
  EXPECT_LT((unsigned)(999u - d.period_start_ms), 50000u);
}

// Stepped every frame from 0 as the scenes do, the drift turns over at 50000 and 100000 ms,
// lands exactly on its keyframes there and never jumps.
TEST(ColourDrift, RunsOnWithoutJumps) {
  ColourDrift d;
  rng_seed(SEED);
  colour_drift_start(&d, 0, drift_keyframes, 6);
  float previous[4], out[4];
  colour_drift_step(&d, previous, 0, 0.02f, drift_keyframes, 6);
  unsigned turns[4] = {0, 0, 0, 0};
  int turn_count = 0;
  for (unsigned t = 16; t <= 160000; t += 16) {
    unsigned start_before = d.period_start_ms;
    colour_drift_step(&d, out, t, 0.02f, drift_keyframes, 6);
    if (d.period_start_ms != start_before && turn_count < 4) turns[turn_count++] = d.period_start_ms;
    if (t % 50000 == 0) {
      for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(out[i], d.to_colour[i]) << "t " << t;
    }
    for (int i = 0; i < 4; i++) EXPECT_LT(fabsf(out[i] - previous[i]), 0.001f) << "t " << t;
    memcpy(previous, out, sizeof out);
  }
  EXPECT_EQ(turn_count, 3);
  EXPECT_EQ(turns[0], 50000u);
  EXPECT_EQ(turns[1], 100000u);
  EXPECT_EQ(turns[2], 150000u);
}

TEST(ColourDrift, StartPicksTwoKeyframes) {
  ColourDrift d;
  rng_seed(SEED);
  colour_drift_start(&d, 1234, test_keys, 5);
  rng_seed(SEED);
  int first = rng_next() % 5, second = rng_next() % 5;
  EXPECT_EQ(memcmp(d.from_colour, test_keys[first], sizeof d.from_colour), 0);
  EXPECT_EQ(memcmp(d.to_colour, test_keys[second], sizeof d.to_colour), 0);
  EXPECT_EQ(d.period_start_ms, 1234u);
}

TEST(ColourDrift, EmptyKeyframeTableKeepsTheColours) {
  ColourDrift d = drift_from(2, 4, 0);
  float out[4];
  colour_drift_start(&d, 0, test_keys, 0);
  colour_drift_step(&d, out, 175000, 0.02f, test_keys, 0);
  EXPECT_EQ(memcmp(d.from_colour, test_keys[2], sizeof d.from_colour), 0);
  EXPECT_EQ(memcmp(d.to_colour, test_keys[4], sizeof d.to_colour), 0);
}

TEST(ColourJitter, RangeEnds) {
  const struct { int draw; float expected; } cases[] = {
    {0, -0.0078125f}, {32767, 0.0078130f}, {16383, 0.0f},
  };
  for (const auto &c : cases) {
    rng_seed(rng_seed_for(c.draw, 1));
    EXPECT_NEAR(colour_jitter(), c.expected, 2e-7f) << "draw " << c.draw;
  }
}

class DriftColourApply : public GlTest {};

// The drift steps first (one keyframe draw at a period turn), then the jitters come blue, green, red.
TEST_F(DriftColourApply, StepsThenJittersBlueGreenRed) {
  ColourDrift saved = scene_drift;
  memcpy(scene_drift.from_colour, drift_keyframes[0], sizeof scene_drift.from_colour);
  memcpy(scene_drift.to_colour, drift_keyframes[3], sizeof scene_drift.to_colour);
  scene_drift.period_start_ms = 0;
  rng_seed(SEED);
  drift_colour_apply(75000, 0.7f);
  float got[4];
  glGetFloatv(GL_CURRENT_COLOR, got);

  rng_seed(SEED);
  const float *to = drift_keyframes[rng_next() % 6];
  float jb = colour_jitter(), jg = colour_jitter(), jr = colour_jitter();
  float s = sinf(0.5f * 1.5707964f);
  const float *from = drift_keyframes[3];
  EXPECT_NEAR(got[0], from[0] + s * (to[0] - from[0]) + jr, 1e-5f);
  EXPECT_NEAR(got[1], from[1] + s * (to[1] - from[1]) + jg, 1e-5f);
  EXPECT_NEAR(got[2], from[2] + s * (to[2] - from[2]) + jb, 1e-5f);
  EXPECT_NEAR(got[3], 0.7f, 1e-6f);
  EXPECT_EQ(scene_drift.period_start_ms, 50000u);
  scene_drift = saved;
}

TEST(SphereScatter, PointsLieOnTheSphere) {
  static ScatterPoint points[901];
  for (ScatterPoint &p : points) p.w = 7.0f;
  points[900].x = 99.0f;
  rng_seed(SEED);
  sphere_scatter(points, 900, 20.0);
  EXPECT_EQ(rng_draws_since(SEED, 2000), 1800);
  int upper = 0, band = 0;
  for (int i = 0; i < 900; i++) {
    const ScatterPoint &p = points[i];
    EXPECT_NEAR(sqrt(p.x * p.x + p.y * p.y + p.z * p.z), 20.0, 2e-5) << "point " << i;
    EXPECT_EQ(p.w, 7.0f);
    upper += p.z > 0;
    band += fabsf(p.z) < 10.0f;
  }
  EXPECT_EQ(points[900].x, 99.0f);
  // Evenly spread over the surface: half above the equator, half within the middle band.
  EXPECT_NEAR(upper, 450, 60);
  EXPECT_NEAR(band, 450, 60);
}

TEST(SphereScatter, HeightDrawsReachThePoles) {
  const struct { int height_draw; float z; } cases[] = {{0, -5.0f}, {32767, 5.0f}};
  for (const auto &c : cases) {
    ScatterPoint p = {1, 1, 1, 1};
    rng_seed(rng_seed_for(c.height_draw, 2));
    sphere_scatter(&p, 1, 5.0);
    EXPECT_FLOAT_EQ(p.z, c.z);
    EXPECT_NEAR(p.x, 0.0f, 1e-6f);
    EXPECT_NEAR(p.y, 0.0f, 1e-6f);
  }
}

TEST(SphereScatter, NoCountWritesAndDrawsNothing) {
  for (int count : {0, -3}) {
    ScatterPoint p = {1, 2, 3, 4};
    rng_seed(SEED);
    sphere_scatter(&p, count, 5.0);
    EXPECT_EQ(rng_draws_since(SEED, 10), 0);
    EXPECT_EQ(p.x, 1.0f);
    EXPECT_EQ(p.z, 3.0f);
  }
}

}  // namespace
