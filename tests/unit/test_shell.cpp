// test_shell.cpp -- the shell scene: title window, room angle and pulses, gate, scatter on phrase changes
#include "scenes/shell.h"

#include "content/drift.h"
#include "scenes/noise_overlay.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/rng_inverse.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

namespace {

TEST(ShellTitle, ShowsFrom13378To16120) {
  const struct { int music_ms, shown; } cases[] = {
    {9737, 0}, {13377, 0}, {13378, 1}, {15000, 1}, {16120, 1}, {16121, 0}, {41695, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(shell_title_shown(c.music_ms), c.shown) << c.music_ms;
}

TEST(ShellRoomAngle, TurnsBackFiveDegreesASecondAndPulsesAddTwo) {
  const struct { int elapsed, spin, start; } cases[] = {
    {9737, 0, 9737}, {12000, 0, 9737}, {45000, 2400, 41695}, {112000, 5200, 110278}, {150000, 10800, 134313},
  };
  for (const auto &c : cases) {
    float angle = shell_room_angle(c.elapsed, c.spin, c.start);
    EXPECT_NEAR(shell_room_angle(c.elapsed, c.spin + 400, c.start) - angle, 2.0f, 1e-3f);
    EXPECT_NEAR(shell_room_angle(c.elapsed + 1000, c.spin, c.start) - angle, -5.0f, 1e-3f);
  }
  EXPECT_EQ(shell_room_angle(9737, 0, 9737), 0.0f);
  EXPECT_EQ(shell_room_angle(10137, 400, 9737), 0.0f);
}

class ShellScene : public GlTest {};

struct ShellCall {
  int music_ms;
  int draws;       // 30 jitters, plus 1800 when the phrase bit changed
  int spin_added;  // ms added by a pulse
  int drawn;
};

// Calls in music order; the elapsed clock stays inside the drift's first period so only
// the scene's own draws are counted.
TEST_F(ShellScene, GatePulsesAndScatter) {
  const ShellCall calls[] = {
    {1150, -1, 0, 1},   // settles the phrase memory, whatever it was
    {1200, 30, 0, 1},
    {1223, 1830, 0, 1},  // entering a phrase window scatters
    {1500, 30, 0, 1},
    {2290, 1830, 0, 1},  // and so does leaving it
    {2300, 30, 0, 1},
    {55701, 30, 400, 1},
    {55750, 30, 0, 1},
    {55950, 30, 0, 1},   // out of the pulse window again
    {56015, 30, 400, 1},
    {127114, 30, 0, 1},
    {127230, 0, 0, 0},  // from 127115 on only inside hit windows
    {127244, 30, 0, 1},
  };
  shell_build();
  sync_reset();
  sync_pulse(0);
  const unsigned seed = 77;
  for (const ShellCall &c : calls) {
    glClearColor(0, 0, 0, 1);
    glClearDepth(0.5);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    int spin = shell_spin();
    rng_seed(seed);
    fx_shell(c.music_ms, 0, 0, 20000, 16);
    int draws = rng_draws_since(seed, 2000);
    if (c.draws >= 0) {
      EXPECT_EQ(draws, c.draws) << "t = " << c.music_ms;
    }
    EXPECT_EQ(shell_spin() - spin, c.spin_added) << "t = " << c.music_ms;
    float depth = 0;
    glReadPixels(320, 240, 1, 1, GL_DEPTH_COMPONENT, GL_FLOAT, &depth);
    int lit = 0;
    for (int y = 10; y < 480; y += 40)
      for (int x = 10; x < 640; x += 40) {
        Rgb p = gl_test_pixel(x, y);
        lit += p.r + p.g + p.b > 0;
      }
    if (c.drawn) {
      EXPECT_GT(lit, 20) << "t = " << c.music_ms;
      EXPECT_NE(depth, 0.5f) << "t = " << c.music_ms << ": the depth buffer holds the room";
    } else {
      EXPECT_EQ(lit, 0) << "t = " << c.music_ms;
      EXPECT_EQ(depth, 0.5f) << "t = " << c.music_ms << ": not even the depth clear";
    }
  }
}

// Counts the sampled pixels of a white screen whose red and green were darkened.
void darkened_channels(int *red, int *green) {
  *red = *green = 0;
  for (int y = 10; y < 480; y += 40)
    for (int x = 10; x < 640; x += 40) {
      Rgb p = gl_test_pixel(x, y);
      *red += p.r < 250;
      *green += p.g < 250;
    }
}

// Only a drawing call turns the overlay black; a gated one leaves the colour as it was.
TEST_F(ShellScene, DrawingCallsMakeTheOverlayBlack) {
  noise_textures_build();
  shell_build();
  sync_reset();
  noise_overlay_set(1, 0, 0, 2);
  int red, green;
  fx_shell(130000, 0, 0, 20000, 16);  // outside a hit window: gated
  glClearColor(1, 1, 1, 1);
  glClear(GL_COLOR_BUFFER_BIT);
  fx_noise(130019, 0, 0, 20000, 16);
  darkened_channels(&red, &green);
  EXPECT_EQ(red, 0) << "the red veil leaves red alone";
  EXPECT_GT(green, 50);
  fx_shell(130019, 0, 0, 20000, 16);
  glClear(GL_COLOR_BUFFER_BIT);
  fx_noise(130020, 0, 0, 20000, 16);
  darkened_channels(&red, &green);
  EXPECT_GT(red, 50) << "the veil is black now";
  EXPECT_EQ(red, green);
}

}  // namespace
