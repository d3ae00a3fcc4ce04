// test_particles.cpp -- particle field: gate and hand-over, state updates and wraps, drawn frames
#include "scenes/particles.h"

#include "gfx/sprite.h"
#include "runtime/arena.h"
#include "scenes/orbit.h"
#include "sync/sync.h"
#include "tests/support/gl_fixture.h"

#include <string.h>

#include <vector>

// The test program links with malloc wrapped: an allocation of this size fails; 0 lets all through.
static size_t malloc_failing_size;
extern "C" void *__real_malloc(size_t size);
extern "C" void *__wrap_malloc(size_t size) {
  return size != 0 && size == malloc_failing_size ? NULL : __real_malloc(size);
}

namespace {

struct GateCase {
  int music_ms, flags, gate;
};

TEST(ParticlesGate, HandOverThenFlashThenPhraseOrHit) {
  const GateCase cases[] = {
      {32483, SYNC_HIT, PARTICLES_DRAW},     {32484, SYNC_HIT, PARTICLES_ORBIT},
      {32484, 0, PARTICLES_ORBIT},           {35637, SYNC_FLASH, PARTICLES_ORBIT},
      {35638, SYNC_HIT, PARTICLES_DRAW},     {35638, 0, PARTICLES_SKIP},
      {25000, SYNC_PHRASE, PARTICLES_DRAW},  {25000, SYNC_PHRASE | SYNC_FLASH, PARTICLES_SKIP},
      {25000, SYNC_HIT | SYNC_FLASH, PARTICLES_SKIP}, {1, SYNC_FLASH, PARTICLES_SKIP},
  };
  for (const GateCase &c : cases)
    EXPECT_EQ(particles_gate(c.music_ms, c.flags), c.gate) << c.music_ms << " flags " << c.flags;
}

// Positions move with the speeds of the frame before; every wrap happens once, at the end.
TEST(ParticlesAdvance, OldSpeedsThenGrowthThenWraps) {
  ParticleState s = {359.0f, 6.0f, -1.0f, 8.0f, 6.2f, 50.0f, 0.999f};
  particles_advance(&s, 0.5f);
  EXPECT_FLOAT_EQ(s.roll, 2.0f);
  EXPECT_FLOAT_EQ(s.roll_rate, 36.0f);
  EXPECT_FLOAT_EQ(s.z_offset, -253.0f);
  EXPECT_FLOAT_EQ(s.z_speed, 38.0f);
  EXPECT_NEAR(s.wave_phase, 6.7f - 6.283184f, 1e-5);
  EXPECT_FLOAT_EQ(s.puff_speed, 50.125f);
  EXPECT_FLOAT_EQ(s.fade, 1.0f);
}

TEST(ParticlesAdvance, StillFrameChangesNothing) {
  const ParticleState start = {100.0f, 6.0f, -30.0f, 8.0f, 1.0f, 50.0f, 0.5f};
  ParticleState s = start;
  particles_advance(&s, 0.0f);
  EXPECT_EQ(memcmp(&s, &start, sizeof s), 0);
}

TEST(ParticlesPuff, DepthPastTheCameraGoesBackBy256) {
  const float cases[][3] = {{-1.0f, 3.0f, -254.0f}, {-3.0f, 3.0f, 0.0f}, {-100.0f, 50.0f, -50.0f}, {-0.5f, 0.75f, -255.75f}};
  for (const auto &c : cases) EXPECT_FLOAT_EQ(particles_puff_depth(c[0], c[1]), c[2]) << c[0] << " + " << c[1];
}

// Textures and particles are made once per program, as in precalc; each test starts on a
// black screen with the sync tracks rewound and snapshots of both scenes' state.
class ParticleField : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) {
      ASSERT_EQ(arena_init(), 1);
      ASSERT_EQ(particles_build(), 1);
      built = 1;
    }
    sync_reset();
    snapshot();
  }
  void snapshot() {
    field = *particles_state();
    orbit = *orbit_state();
    puffs.assign(particles_puff_z(), particles_puff_z() + 128);
  }
  bool field_unchanged() {
    return memcmp(&field, particles_state(), sizeof field) == 0 &&
           memcmp(puffs.data(), particles_puff_z(), 128 * sizeof(float)) == 0;
  }
  bool orbit_unchanged() { return memcmp(&orbit, orbit_state(), sizeof orbit) == 0; }
  int bright_pixels() {
    int bright = 0;
    for (int y = 0; y < 480; y += 8)
      for (int x = 0; x < 640; x += 8) bright += gl_test_pixel(x, y).r > 8;
    return bright;
  }
  ParticleState field;
  OrbitState orbit;
  std::vector<float> puffs;
};

// 32483 and 35638 ms lie in hit windows; the two between hand the frame to the orbit scene.
TEST_F(ParticleField, HandOverBounds) {
  const struct {
    int music_ms;
    bool orbit;
  } cases[] = {{32483, false}, {32484, true}, {35637, true}, {35638, false}};
  for (const auto &c : cases) {
    snapshot();
    fx_particles(c.music_ms, 0, 18506, c.music_ms, 16);
    EXPECT_EQ(field_unchanged(), c.orbit) << c.music_ms;
    EXPECT_EQ(orbit_unchanged(), !c.orbit) << c.music_ms;
  }
}

// 25000 ms: a flash window inside an open phrase window.
TEST_F(ParticleField, FlashFrameDrawsNothingAndChangesNothing) {
  fx_particles(25000, 0, 18506, 25000, 16);
  EXPECT_TRUE(field_unchanged());
  EXPECT_EQ(bright_pixels(), 0);
}

// 40000 ms: inside a phrase window, outside the flashes.
TEST_F(ParticleField, StillFrameDrawsTheFieldWithUnchangedState) {
  fx_particles(40000, 0, 18506, 40000, 0);
  EXPECT_TRUE(field_unchanged());
  EXPECT_GT(bright_pixels(), 20);
}

TEST_F(ParticleField, DrawnFrameMovesTheFieldAndThePuffs) {
  fx_particles(40000, 0, 18506, 40000, 20);
  const float t = 20 * 0.001f;  // as the effect converts frame_ms
  ParticleState expected = field;
  particles_advance(&expected, t);
  EXPECT_EQ(memcmp(&expected, particles_state(), sizeof expected), 0);
  for (int i = 0; i < 128; i++)
    EXPECT_FLOAT_EQ(particles_puff_z()[i], particles_puff_depth(puffs[i], expected.puff_speed * t)) << i;
}

// Without memory for the puff texture's image the step fails instead of leaving untextured squares.
TEST_F(ParticleField, WithoutMemoryForThePuffTextureTheStepFails) {
  unsigned before = puff_texture;
  malloc_failing_size = 256 * 256 * 4;
  int built = particles_build();
  malloc_failing_size = 0;
  EXPECT_EQ(built, 0);
  EXPECT_EQ(puff_texture, before);
}

}  // namespace
