// test_city.cpp -- city scene: gate and hand-overs, the lattice phases, block moves, drawn frames
#include "scenes/city.h"

#include "runtime/arena.h"
#include "runtime/rng.h"
#include "scenes/orbit.h"
#include "scenes/particles.h"
#include "sync/sync.h"
#include "tests/support/gl_fixture.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

struct GateCase {
  int music_ms, flags, gate;
};

TEST(CityGate, HitFramesGoElsewhereAndLateFramesNeedAHit) {
  const GateCase cases[] = {
      {70000, 0, CITY_DRAW},               {70000, SYNC_HIT, CITY_ORBIT},
      {95493, SYNC_HIT, CITY_ORBIT},       {95494, SYNC_HIT, CITY_PARTICLES},
      {96000, SYNC_HIT, CITY_PARTICLES},   {96906, SYNC_HIT, CITY_PARTICLES},
      {96907, SYNC_HIT, CITY_ORBIT},       {96000, SYNC_PHRASE, CITY_DRAW},
      {127114, 0, CITY_DRAW},              {127115, 0, CITY_SKIP},
      {127115, SYNC_HIT, CITY_ORBIT},      {129337, SYNC_HIT, CITY_ORBIT},
      {129338, SYNC_HIT, CITY_DRAW_RESET}, {129338, SYNC_PHRASE, CITY_SKIP},
  };
  for (const GateCase &c : cases)
    EXPECT_EQ(city_gate(c.music_ms, c.flags), c.gate) << c.music_ms << " flags " << c.flags;
}

const CityState raised = {0, 0.0f, 160.0f, 160.0f, 160.0f, 0.15f};
const float M2 = 2.0f / 48.0f;  // the dt that moves a line set by 2 units

struct LatticeCase {
  const char *what;
  CityState before;
  int since_ms;
  float dt;
  CityState after;
};

// Each row is one update; the phase changes carry on within the same frame.
const LatticeCase lattice_cases[] = {
    {"still 4000 ms into the entry", raised, 4000, 0.5f, raised},
    {"moving at 4001 ms", raised, 4001, 0.5f, {0, 0.0f, 136.0f, 160.0f, 160.0f, 0.15f}},
    {"x lines land, y lines start", {0, 0.0f, 1.0f, 160.0f, 160.0f, 0.15f}, 9000, M2,
     {1, 0.0f, 0.0f, 158.0f, 160.0f, 0.15f}},
    {"y lines at 128 hold the z lines", {1, 0.0f, 0.0f, 130.0f, 160.0f, 0.15f}, 9000, M2,
     {1, 0.0f, 0.0f, 128.0f, 160.0f, 0.15f}},
    {"y lines pass 128, z lines start", {1, 0.0f, 0.0f, 129.0f, 160.0f, 0.15f}, 9000, M2,
     {1, 0.0f, 0.0f, 127.0f, 158.0f, 0.15f}},
    {"y lines held at 0", {1, 0.0f, 0.0f, 1.0f, 100.0f, 0.15f}, 9000, M2, {1, 0.0f, 0.0f, 0.0f, 98.0f, 0.15f}},
    {"z lines land, the spin starts", {1, 0.0f, 0.0f, 0.0f, 1.0f, 0.15f}, 9000, M2,
     {2, M2 * 10.0f, 0.0f, 0.0f, 0.0f, 0.15f - M2 * 0.005f}},
    {"spin wraps", {2, 359.9f, 0.0f, 0.0f, 0.0f, 0.1f}, 9000, 0.02f, {2, 0.1f, 0.0f, 0.0f, 0.0f, 0.1f - 0.0001f}},
    {"haze held at 0", {2, 10.0f, 0.0f, 0.0f, 0.0f, 0.001f}, 9000, 1.0f, {2, 20.0f, 0.0f, 0.0f, 0.0f, 0.0f}},
};

TEST(CityLattice, PhasesAndTheirHandOvers) {
  for (const LatticeCase &c : lattice_cases) {
    CityState s = c.before;
    city_lattice_update(&s, c.since_ms, c.dt);
    EXPECT_EQ(s.phase, c.after.phase) << c.what;
    EXPECT_NEAR(s.spin, c.after.spin, 1e-3) << c.what;
    EXPECT_NEAR(s.x_lines_offset, c.after.x_lines_offset, 1e-4) << c.what;
    EXPECT_NEAR(s.y_lines_offset, c.after.y_lines_offset, 1e-4) << c.what;
    EXPECT_NEAR(s.z_lines_offset, c.after.z_lines_offset, 1e-4) << c.what;
    EXPECT_NEAR(s.flicker_alpha, c.after.flicker_alpha, 1e-6) << c.what;
  }
}

TEST(CityBlocks, GlideAndJumpWithWraps) {
  const struct {
    float z;
    int pulse;
    float dt, after;
  } cases[] = {
      {-200.0f, 1, 0.016f, 248.0f},        {-192.0f, 1, 0.0f, 256.0f},  {-191.0f, 1, 0.0f, -255.0f},
      {255.9f, 0, 0.5f / 32.0f, -255.6f},  {100.0f, 0, 0.5f, 116.0f},   {255.0f, 0, 1.0f / 32.0f, -256.0f},
  };
  for (const auto &c : cases) EXPECT_NEAR(city_block_move(c.z, c.pulse, c.dt), c.after, 1e-3) << c.z;
}

// Blocks, textures and particles are made once per program, as in precalc; each test starts
// on a white screen with the sync tracks rewound and snapshots of the three scenes' state.
class CityScene : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) {
      ASSERT_EQ(arena_init(), 1);
      ASSERT_EQ(particles_build(), 1);
      ASSERT_EQ(city_build(), 1);
      built = 1;
    }
    sync_reset();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    city = *city_state();
    field = *particles_state();
    orbit = *orbit_state();
    blocks.assign(city_box_z(), city_box_z() + 128);
  }
  bool city_unchanged() {
    return memcmp(&city, city_state(), sizeof city) == 0 &&
           memcmp(blocks.data(), city_box_z(), 128 * sizeof(float)) == 0;
  }
  bool screen_white() {
    for (int y : {2, 240, 477})
      for (int x : {2, 320, 637})
        if (!rgb_near(gl_test_pixel(x, y), Rgb{255, 255, 255})) return false;
    return true;
  }
  // The next value the generator would give after `draws` more draws from a copy of its state.
  static int value_after(unsigned seed, int draws) {
    rng_seed(seed);
    for (int i = 0; i < draws; i++) rng_next();
    return rng_next();
  }
  CityState city;
  ParticleState field;
  OrbitState orbit;
  std::vector<float> blocks;
};

// Short blocks near the middle are drawn again, so every block stands more than 14.9 out.
TEST_F(CityScene, BlocksStandAlongBothSidesOfTheStreet) {
  int left = 0, right = 0;
  for (int i = 0; i < 128; i++) {
    float x = city_box_x()[i];
    EXPECT_GT(fabsf(x), 14.9f) << i;
    EXPECT_LE(fabsf(x), 80.0f) << i;
    left += x < 0;
    right += x > 0;
  }
  EXPECT_GT(left, 32);
  EXPECT_GT(right, 32);
}

// 96000 ms lies in a hit window: the particle field and the bars (33 draws) take the frame.
TEST_F(CityScene, HitFrameAt96000HandsOverToParticlesAndBars) {
  rng_seed(1234);
  fx_city(96000, 0, 68792, 96000, 16);
  int next = rng_next();
  EXPECT_TRUE(city_unchanged());
  EXPECT_NE(memcmp(&field, particles_state(), sizeof field), 0);
  EXPECT_EQ(memcmp(&orbit, orbit_state(), sizeof orbit), 0);
  EXPECT_EQ(next, value_after(1234, 33));
}

// 127120 ms lies in the first hit window of entry 7's stretch, before the city's reset.
TEST_F(CityScene, HitFrameOutsideTheParticlesStretchHandsOverToTheOrbit) {
  fx_city(127120, 0, 98028, 127120, 16);
  EXPECT_TRUE(city_unchanged());
  EXPECT_EQ(memcmp(&field, particles_state(), sizeof field), 0);
  EXPECT_NE(memcmp(&orbit, orbit_state(), sizeof orbit), 0);
}

// 128150 and 129900 ms lie between hit windows.
TEST_F(CityScene, LateFramesWithoutAHitDrawNothingNotEvenTheClear) {
  for (int t : {128150, 129900}) {
    rng_seed(99);
    fx_city(t, 0, 98028, t, 16);
    EXPECT_TRUE(city_unchanged()) << t;
    EXPECT_TRUE(screen_white()) << t;
    int next = rng_next();
    EXPECT_EQ(next, value_after(99, 0)) << t;
  }
}

// 129400 ms lies in a hit window of the late city entry: the raised lattice, moving blocks. A
// long frame at 100000 ms (entry 5, outside the hits) first moves every part of the lattice.
TEST_F(CityScene, LateHitFrameShowsTheStartingStateWithMovingBlocks) {
  fx_city(100000, 0, 98028, 98028 + 5000, 4000);
  const CityState *s = city_state();
  ASSERT_EQ(s->phase, 2);
  ASSERT_GT(s->spin, 0.0f);
  ASSERT_LT(s->flicker_alpha, 0.15f);
  std::vector<float> moved(city_box_z(), city_box_z() + 128);
  fx_city(129400, 0, 129338, 129400, 16);
  EXPECT_EQ(s->phase, 0);
  EXPECT_FLOAT_EQ(s->spin, 0.0f);
  EXPECT_FLOAT_EQ(s->x_lines_offset, 160.0f);
  EXPECT_FLOAT_EQ(s->y_lines_offset, 160.0f);
  EXPECT_FLOAT_EQ(s->z_lines_offset, 160.0f);
  EXPECT_FLOAT_EQ(s->flicker_alpha, 0.15f);
  for (int i = 0; i < 128; i++) EXPECT_FLOAT_EQ(city_box_z()[i], city_block_move(moved[i], 0, 16 * 0.001f)) << i;
  EXPECT_FALSE(screen_white());
}

// 100000 ms: entry 5 outside the hits. The frame clears, moves the lattice and scatters the haze.
TEST_F(CityScene, DrawnFrameClearsUpdatesAndScattersTheHaze) {
  rng_seed(7);
  fx_city(100000, 0, 98028, 98028 + 5000, 16);
  int next = rng_next();
  EXPECT_EQ(next, value_after(7, 750 * 3));
  CityState expected = city;
  city_lattice_update(&expected, 5000, 16 * 0.001f);
  EXPECT_EQ(memcmp(&expected, city_state(), sizeof expected), 0);
  // The haze only adds blue-grey to the cleared black; on the white it would stay white.
  Rgb corner = gl_test_pixel(2, 2);
  EXPECT_LT(corner.r, 200) << "the clear did not happen";
  EXPECT_GE(corner.b, corner.r);
}

}  // namespace
