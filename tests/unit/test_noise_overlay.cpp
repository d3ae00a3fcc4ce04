// test_noise_overlay.cpp -- the noise veils: texture seeds, the hit gate, layer swaps, colour and scroll
#include "scenes/noise_overlay.h"

#include "content/noise.h"
#include "tests/support/gl_fixture.h"
#include "tests/support/rng_inverse.h"
#include "sync/sync.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

const unsigned SEED = 1224;

class NoiseOverlay : public GlTest {
 protected:
  // Runs once for the whole suite, so the tests share one set of textures. Seeding just before the
  // build makes after_build depend on SEED alone.
  static void SetUpTestSuite() {
    gl_test_window_open();
    rng_seed(SEED);
    built = noise_textures_build();
    after_build = rng_next();  // before any test draws from the generator
  }
  void clear_to(float level) {
    glClearColor(level, level, level, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }
  // Returns the red levels of a coarse grid of the screen.
  std::vector<int> grid() {
    std::vector<int> levels;
    // Samples 20 rows of 27 points, 540 levels in all, which the pixel-count thresholds below are
    // measured against.
    for (int y = 4; y < 480; y += 24)
      for (int x = 4; x < 640; x += 24) levels.push_back(gl_test_pixel(x, y).r);
    return levels;
  }
  static int built, after_build;
};
int NoiseOverlay::built, NoiseOverlay::after_build;

// Each map's seed is the next draw after the map before it.
TEST_F(NoiseOverlay, BuildChainsSeedsThroughTheMaps) {
  ASSERT_EQ(built, 1);
  std::vector<unsigned char> map(65536);
  rng_seed(SEED);
  // The draw is taken before the call, and generating a map reseeds the generator, so each seed
  // depends on the map before it.
  for (int i = 0; i < 6; i++) noise_map_generate(map.data(), rng_next(), 4096);
  EXPECT_EQ(rng_next(), after_build);
}

struct GateCase {
  int music_ms;
  int hit;
  int drawn;
};

TEST_F(NoiseOverlay, HitGateAndLayerSwaps) {
  // Up to 127114 ms the veils draw with or without a hit; in the later rows only the hit frames
  // draw.
  const GateCase cases[] = {
    {20000, 0, 1},  {21087, 1, 1},  {21150, 1, 1},  {21201, 0, 1},  {127114, 0, 1},
    {127115, 1, 1}, {127230, 0, 0}, {127244, 1, 1}, {169755, 0, 0},
  };
  sync_reset();
  noise_overlay_set(0, 0, 0, 2);
  for (const GateCase &c : cases) {
    int a0, b0, a1, b1;
    // The layers carry over from one case to the next, so each case compares against the pair
    // found just before its frame.
    noise_layers_current(&a0, &b0);
    clear_to(1);
    rng_seed(SEED);
    fx_noise(c.music_ms, 0, 0, 1000, 16);
    noise_layers_current(&a1, &b1);
    EXPECT_EQ(rng_draws_since(SEED, 10), c.hit) << "t = " << c.music_ms;
    // Rewinding to SEED makes the next draw the same one the effect took on a hit: the old second
    // layer moves to first, and that draw modulo 6 picks the new second.
    rng_seed(SEED);
    EXPECT_EQ(a1, c.hit ? b0 : a0) << "t = " << c.music_ms;
    EXPECT_EQ(b1, c.hit ? rng_next() % 6 : b0) << "t = " << c.music_ms;
    int darkened = 0;
    for (int level : grid()) darkened += level < 250;
    if (c.drawn) {
      EXPECT_GT(darkened, 100) << "t = " << c.music_ms;
    } else {
      EXPECT_EQ(darkened, 0) << "t = " << c.music_ms;
    }
  }
}

TEST_F(NoiseOverlay, VeilsTakeTheOverlayColour) {
  sync_reset();
  noise_overlay_set(1, 0, 0, 2);
  clear_to(0);
  fx_noise(20000, 0, 0, 1000, 16);
  int red = 0;
  for (int y = 4; y < 480; y += 24)
    for (int x = 4; x < 640; x += 24) {
      Rgb p = gl_test_pixel(x, y);
      EXPECT_EQ(p.g, 0);
      EXPECT_EQ(p.b, 0);
      red += p.r > 20;
    }
  EXPECT_GT(red, 100);
  noise_overlay_set(0, 0, 0, 2);
}

// Ten seconds move both layers by one whole repeat; five seconds by half of one.
TEST_F(NoiseOverlay, ScrollRepeatsEveryTenSeconds) {
  sync_reset();
  noise_overlay_set(0, 0, 0, 2);
  std::vector<int> frames[3];
  const int elapsed[3] = {0, 10000, 5000};
  for (int i = 0; i < 3; i++) {
    clear_to(1);
    // The music time stays at 20000 ms, which is no hit, so the layers hold and only the elapsed
    // time differs between frames.
    fx_noise(20000, 0, 0, elapsed[i], 16);
    frames[i] = grid();
  }
  int far_0_10 = 0, far_0_5 = 0;
  for (size_t k = 0; k < frames[0].size(); k++) {
    far_0_10 += abs(frames[0][k] - frames[1][k]) > 3;
    far_0_5 += abs(frames[0][k] - frames[2][k]) > 3;
  }
  EXPECT_EQ(far_0_10, 0);
  EXPECT_GT(far_0_5, 50);
}

}  // namespace
