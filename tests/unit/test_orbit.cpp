// test_orbit.cpp -- orbit scene: its gate, the camera and spiral state, and the drawn box
#include "scenes/orbit.h"

#include "gfx/text.h"
#include "runtime/arena.h"
#include "scenes/city.h"
#include "scenes/flash.h"
#include "scenes/particles.h"
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"
#include "sync/sync.h"
#include "tests/support/gl_fixture.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

const float TURN = 6.283184f;

struct GateCase {
  int music_ms, flags, gate;
};

TEST(OrbitGate, LogoFromTheLastEntryAndHitsOnlyBeforeIt) {
  const GateCase cases[] = {
      {50000, 0, ORBIT_DRAW},          {127114, 0, ORBIT_DRAW},        {127115, 0, ORBIT_SKIP},
      {127115, SYNC_HIT, ORBIT_DRAW},  {156713, 0, ORBIT_SKIP},        {156713, SYNC_PHRASE, ORBIT_SKIP},
      {156714, 0, ORBIT_LOGO},         {156714, SYNC_HIT, ORBIT_DRAW}, {200000, SYNC_FLASH, ORBIT_LOGO},
  };
  for (const GateCase &c : cases) EXPECT_EQ(orbit_gate(c.music_ms, c.flags), c.gate) << c.music_ms;
}

TEST(OrbitAdvance, AngleWrapsOnceAboveTheTurn) {
  OrbitState s = {6.25f, 0.0f, 0.5f, 0.01f};
  orbit_advance(&s, 0.05f);
  EXPECT_NEAR(s.orbit_angle, 0.0060859f, 1e-6);
  EXPECT_NEAR(s.spiral_start, 2.0f * cosf(0.0060859f), 1e-5);
  EXPECT_NEAR(s.spiral_step, 0.5f + (sinf(0.0060859f) + 1.0f) * 0.1963495f, 1e-6);
  EXPECT_FLOAT_EQ(s.spiral_radius_step, 0.01f);
}

TEST(OrbitAdvance, StillFrameStillWindsTheSpiral) {
  OrbitState s = {1.0f, 0.0f, 0.09817475f, 0.01f};
  orbit_advance(&s, 0.0f);
  EXPECT_FLOAT_EQ(s.orbit_angle, 1.0f);
  EXPECT_FLOAT_EQ(s.spiral_start, 2.0f * cosf(1.0f));
  EXPECT_FLOAT_EQ(s.spiral_step, 0.09817475f + (sinf(1.0f) + 1.0f) * 0.1963495f);
  s.spiral_step = 6.2f;  // 6.2 + 0.361 passes the turn
  orbit_advance(&s, 0.0f);
  EXPECT_NEAR(s.spiral_step, 6.2f + (sinf(1.0f) + 1.0f) * 0.1963495f - TURN, 1e-5);
}

// The textures the scene and the logo draw are made once per program, as in precalc; sync
// starts rewound.
class OrbitScene : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) {
      ASSERT_EQ(arena_init(), 1);
      ASSERT_EQ(particles_build(), 1);
      ASSERT_EQ(city_build(), 1);
      ASSERT_EQ(pictures_load(), 1);  // the logo's tiles
      ASSERT_EQ(font_build(), 1);     // the year under the logo
      built = 1;
    }
    sync_reset();
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
    before = *orbit_state();
  }
  bool state_unchanged() { return memcmp(&before, orbit_state(), sizeof before) == 0; }
  OrbitState before;
};

// 127235 ms lies between two hit windows.
TEST_F(OrbitScene, HitsOnlyStretchOutsideAHitDrawsNothing) {
  fx_orbit(127235, 0, 127115, 127235, 16);
  EXPECT_TRUE(state_unchanged());
  for (int y : {5, 240, 475})
    for (int x : {5, 320, 635}) EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), Rgb{255, 255, 255}));
}

// Returns every 16th pixel of the screen, row by row.
std::vector<int> screen_sample(void) {
  std::vector<int> sample;
  for (int y = 0; y < 480; y += 16)
    for (int x = 0; x < 640; x += 16) {
      Rgb p = gl_test_pixel(x, y);
      sample.push_back(p.r << 16 | p.g << 8 | p.b);
    }
  return sample;
}

// 156870 ms lies in the last orbit entry between two hit windows: the frame is the logo's.
TEST_F(OrbitScene, LastEntryOutsideAHitHandsTheFrameToTheLogo) {
  fx_logo(156870, 0, 156714, 156870, 16);
  std::vector<int> logo = screen_sample();
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glClearColor(0, 0, 0, 0);
  fx_orbit(156870, 0, 156714, 156870, 16);
  EXPECT_TRUE(state_unchanged());
  EXPECT_TRUE(screen_sample() == logo);
}

TEST_F(OrbitScene, LastEntryInsideAHitDrawsTheBox) {
  fx_orbit(157200, 0, 156714, 157200, 16);
  EXPECT_NEAR(orbit_state()->orbit_angle, before.orbit_angle + 0.016f * 0.785398f, 1e-5);
}

TEST_F(OrbitScene, StillFrameKeepsTheCameraButWindsTheSpiral) {
  fx_orbit(50000, 0, 41695, 50000, 0);
  EXPECT_FLOAT_EQ(orbit_state()->orbit_angle, before.orbit_angle);
  EXPECT_FLOAT_EQ(orbit_state()->spiral_step,
                  before.spiral_step + (sinf(before.orbit_angle) + 1.0f) * 0.1963495f);
}

// Counts the red paper pixels in the middle of the screen, where the lit box stands.
int red_pixels_near_centre(void) {
  int red = 0;
  for (int y = 160; y < 320; y += 4)
    for (int x = 240; x < 400; x += 4) {
      Rgb p = gl_test_pixel(x, y);
      red += p.r > 120 && p.g < p.r / 2 && p.b < p.r / 2;
    }
  return red;
}

TEST_F(OrbitScene, DrawnFrameShowsTheRedBoxOnACleanScreen) {
  fx_orbit(50000, 0, 41695, 50000, 16);
  EXPECT_GT(red_pixels_near_centre(), 100);
  Rgb corner = gl_test_pixel(2, 2);
  EXPECT_LT(corner.r + corner.g + corner.b, 3 * 120) << "the clear did not happen";
}

}  // namespace
