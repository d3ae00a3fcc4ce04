// test_quadtree_scenes.cpp -- the quadtree picture scenes: textures, gates, fades, ripples and angles
#include "scenes/quadtree_scenes.h"

#include "content/drift.h"
#include "content/quadtree.h"
#include "runtime/arena.h"
#include "runtime/rng.h"
#include "sync/sync.h"
#include "tests/support/gl_fixture.h"

#include <math.h>
#include <string.h>

#include <vector>

namespace {

// Drives fx_flag, fx_kaleido and fx_banner with chosen music times, scene entries, elapsed clocks
// and frame lengths, then checks the state they keep in picture_scenes and the pixels they leave.
// The fixture puts that shared state back before each test, so calls build on one another only
// within a test. Moments inside or outside a sync window are found by scanning the tracks, and the
// scan rewinds the cursors so that the effect can start from an earlier time. Expected pixels are
// worked out on the CPU from the decoded grey picture.
const float TURN = 6.283184f;
const int SIDE = 256;

// SetUp copies this into picture_scenes, and the gate tests compare against it byte by byte, so it
// must list the fields in their declared order.
const PictureScenes initial_state = {-1, 0.0f, 0.0f, 0.0f, -1, 1.0f, 0.0f, -1, 0.0f, 0.0f};

// Returns the first time in [from, to) whose flags masked by mask equal bits, or -1;
// the sync cursors only move forwards, so they are rewound before and after the scan.
int sync_time_find(int from, int to, int mask, int bits) {
  sync_reset();
  int found = -1;
  for (int t = from; t < to && found < 0; t++)
    if ((sync_flags(t) & mask) == bits) found = t;
  // The scan leaves the cursors at the found time; without this rewind a test could not call an
  // effect at an earlier one, as the flash test does with flash - 500.
  sync_reset();
  return found;
}

// Returns 1 when the sync tracks hold any window at all. Until they do, the cases that
// need a flash, phrase or hit window have nothing to test and are skipped.
int sync_tracks_present(void) {
  // -1 means not scanned yet. The answer is kept for the whole program, so empty tracks cost the
  // 170000 lookups only once.
  static int present = -1;
  if (present < 0) {
    sync_reset();
    present = 0;
    for (int t = 0; t < 170000 && !present; t++) present = sync_flags(t) != 0;
    sync_reset();
  }
  return present;
}

// The picture as the banner samples it: bilinear between texel centres, clamped at the edges.
double picture_sample(const std::vector<unsigned char> &grey, double s, double t) {
  // Texel centres lie at (i + 0.5) / 256, so s = 0.5 / 256 gives u = 0, exactly texel 0. At s = 0,
  // u is -0.5: floor gives -1 where a plain cast would give 0, and the clamp below turns both
  // neighbours into texel 0.
  double u = s * SIDE - 0.5, v = t * SIDE - 0.5;
  int x0 = (int)floor(u), y0 = (int)floor(v);
  double fu = u - x0, fv = v - y0;
  auto at = [&](int x, int y) {
    x = x < 0 ? 0 : x > SIDE - 1 ? SIDE - 1 : x;
    y = y < 0 ? 0 : y > SIDE - 1 ? SIDE - 1 : y;
    return (double)grey[y * SIDE + x];
  };
  return (at(x0, y0) * (1 - fu) + at(x0 + 1, y0) * fu) * (1 - fv) +
         (at(x0, y0 + 1) * (1 - fu) + at(x0 + 1, y0 + 1) * fu) * fv;
}

// Maps the sine's -1..1 onto pictures 0 to 15, truncating. Angle 0 gives 7; angle 0.942 has sine
// 0.809, so 1.809 * 7.5 = 13.57 gives 13.
int frame_of(float angle) {
  return (int)((sin(angle) + 1.0) * 7.5);
}

// Each test starts from the scenes' initial state, rewound sync tracks, a started colour
// drift and the sixteen textures, which are built once per program.
class PictureScenesTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) {
      ASSERT_EQ(arena_init(), 1);
      ASSERT_EQ(quadtree_buffer_alloc(), 1);
      ASSERT_EQ(quadtree_textures_build(), 1);
      // Set only after all three steps succeed: a failed ASSERT returns early, and the next test
      // tries the build again.
      built = 1;
    }
    picture_scenes = initial_state;
    sync_reset();
    colour_drift_start(&scene_drift, 0, drift_keyframes, 6);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  }

  // Checks that the effect left the state and the white screen alone.
  void expect_untouched(const PictureScenes &before) {
    // A byte comparison covers each field at once, so even a tiny step of an angle or fade counts
    // as a change.
    EXPECT_EQ(memcmp(&before, &picture_scenes, sizeof before), 0) << "state changed";
    for (int y : {10, 240, 470})
      for (int x : {10, 320, 630}) EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), Rgb{255, 255, 255}));
  }
};

TEST_F(PictureScenesTest, TexturesAreBlackWithAlphaFromTheDarkness) {
  std::vector<unsigned char> texels(SIDE * SIDE * 4);
  for (int i : {0, 5, 15}) {
    SCOPED_TRACE(i);
    const unsigned char *grey = quadtree_decode(i);
    ASSERT_NE(grey, nullptr);
    glBindTexture(GL_TEXTURE_2D, quadtree_textures[i]);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
    // Mismatches are counted so that a bad texture gives one failure, not up to 65536. Grey 0 must
    // have alpha 255 and grey 255 alpha 0, with red, green and blue at 0.
    int wrong = 0;
    for (int j = 0; j < SIDE * SIDE; j++)
      wrong += texels[j * 4] || texels[j * 4 + 1] || texels[j * 4 + 2] || texels[j * 4 + 3] != 255 - grey[j];
    EXPECT_EQ(wrong, 0);
  }
  glBindTexture(GL_TEXTURE_2D, 0);
}

// ---------------------------------------------------------------- fx_flag

TEST_F(PictureScenesTest, FlagPausesAndHidesOnAFlashWindow) {
  ASSERT_TRUE(sync_tracks_present()) << "the sync tracks hold no windows";
  int flash = sync_time_find(0, 30000, SYNC_FLASH, SYNC_FLASH);
  ASSERT_GE(flash, 0) << "no flash window in the first 30 s";
  // An ordinary call up to half a second before the flash gives the state real values to hold. It
  // must come first, because the sync cursors only move forwards.
  fx_flag(flash - 500 > 0 ? flash - 500 : 0, 0, 0, 1000, 20);
  PictureScenes before = picture_scenes;
  // Wipes whatever the first call drew, so that any mark found afterwards comes from the call
  // inside the flash.
  glClear(GL_COLOR_BUFFER_BIT);
  fx_flag(flash, 0, 0, 1500, 20);
  expect_untouched(before);
}

TEST_F(PictureScenesTest, FlagFadesWithinAnEntryAndStartsOpaqueInTheNext) {
  int calm = sync_time_find(127115, 160000, SYNC_FLASH, 0);
  ASSERT_GE(calm, 0);
  // The music time stays at one calm moment while the elapsed clock runs. 500 frames of 0.02 s at
  // 0.01 per second take 0.1 off the alpha, leaving 0.9.
  for (int frame = 0; frame < 500; frame++) fx_flag(calm, 0, 18506, 20000 + frame * 20, 20);
  EXPECT_NEAR(picture_scenes.flag_alpha, 1.0f - 500 * 0.02f * 0.01f, 1e-4f);
  // A new entry value restarts the alpha at 1 and the same call already fades it by one frame, to
  // 0.9998.
  fx_flag(calm, 0, 41706, 30020, 20);
  EXPECT_EQ(picture_scenes.flag_scene, 41706);
  EXPECT_FLOAT_EQ(picture_scenes.flag_alpha, 1.0f - 0.02f * 0.01f);
}

TEST_F(PictureScenesTest, FlagDrawsNewPhasesOnlyAfterMoreThan100ms) {
  int calm = sync_time_find(127115, 160000, SYNC_FLASH, 0);
  ASSERT_GE(calm, 0);
  // The test draws the two numbers itself and then seeds again, so the effect must take the same
  // numbers in the same order, x before y. Masking with 7 gives 0 to 7 steps of pi/16.
  rng_seed(12345);
  float want_x = (rng_next() & 7) * 3.141592f * 0.0625f;
  float want_y = (rng_next() & 7) * 3.141592f * 0.0625f;
  rng_seed(12345);
  fx_flag(calm, 0, 40000, 50000, 10);  // first call ever: the last pick starts at the entry
  EXPECT_EQ(picture_scenes.flag_last_pick, 50000);
  EXPECT_FLOAT_EQ(picture_scenes.flag_phase_x, want_x);
  EXPECT_FLOAT_EQ(picture_scenes.flag_phase_y, want_y);

  fx_flag(calm, 0, 40000, 50100, 10);  // exactly 100 ms later: the phases only decay
  EXPECT_EQ(picture_scenes.flag_last_pick, 50000);
  EXPECT_FLOAT_EQ(picture_scenes.flag_phase_x, want_x > 0.05f ? want_x - 0.05f : 0.0f);

  // 101 ms after the last pick. The new values are not predicted, only their form: a phase that
  // had merely decayed by 0.05 would sit about a quarter step off a multiple of pi/16.
  fx_flag(calm, 0, 40000, 50101, 10);
  EXPECT_EQ(picture_scenes.flag_last_pick, 50101);
  for (float phase : {picture_scenes.flag_phase_x, picture_scenes.flag_phase_y}) {
    float k = phase / (3.141592f * 0.0625f);
    EXPECT_NEAR(k, floorf(k + 0.5f), 1e-4f) << "a multiple of pi/16";
    EXPECT_LE(k, 7.0001f);
  }
}

TEST_F(PictureScenesTest, FlagLiesFlatBetweenPhrasesAndRipplesInThem) {
  ASSERT_TRUE(sync_tracks_present()) << "the sync tracks hold no windows";
  int flat = sync_time_find(1000, 127115, SYNC_PHRASE | SYNC_FLASH, 0);
  ASSERT_GE(flat, 0);
  // Set by hand to non-zero values, so the zeros expected below can only come from the effect
  // flattening the flag.
  picture_scenes.flag_phase_x = 1.0f;
  picture_scenes.flag_phase_y = 1.0f;
  fx_flag(flat, 0, 0, 5000, 16);
  EXPECT_EQ(picture_scenes.flag_phase_x, 0.0f);
  EXPECT_EQ(picture_scenes.flag_phase_y, 0.0f);
  EXPECT_EQ(picture_scenes.flag_last_pick, 0) << "no pick outside a phrase";

  // Both bits are in the mask but only the phrase bit is wanted, so a moment that is also inside a
  // flash, where the flag pauses, is passed over.
  int phrase = sync_time_find(flat, 127115, SYNC_PHRASE | SYNC_FLASH, SYNC_PHRASE);
  ASSERT_GE(phrase, 0) << "no phrase window after " << flat;
  fx_flag(phrase, 0, 0, 90000, 16);
  EXPECT_EQ(picture_scenes.flag_last_pick, 90000) << "a phrase after a long gap ripples at once";
}

// ---------------------------------------------------------------- fx_kaleido

TEST_F(PictureScenesTest, KaleidoFadesInOver12Point25sAndRestartsPerEntry) {
  int calm = sync_time_find(98028, 110279, SYNC_HIT, 0);
  ASSERT_GE(calm, 0);
  fx_kaleido(calm, 0, 98028, 1000, 250);
  EXPECT_EQ(picture_scenes.kaleido_scene, 98028);
  EXPECT_FLOAT_EQ(picture_scenes.kaleido_fade, 0.25f * 0.08163265f);
  // With the call above this makes 48 frames of 0.25 s, or 12 s: 12 * 0.08163265 is about 0.98,
  // just short of full.
  for (int frame = 1; frame < 48; frame++) fx_kaleido(calm, 0, 98028, 1000 + frame * 250, 250);
  EXPECT_LT(picture_scenes.kaleido_fade, 1.0f) << "12 s in";
  fx_kaleido(calm, 0, 98028, 13000, 250);
  fx_kaleido(calm, 0, 98028, 13250, 250);
  EXPECT_EQ(picture_scenes.kaleido_fade, 1.0f) << "12.25 s in and after";

  // Another entry value starts both the fade and the angle from zero, so each holds exactly one 16
  // ms step.
  fx_kaleido(calm, 0, 120000, 13266, 16);
  EXPECT_FLOAT_EQ(picture_scenes.kaleido_fade, 0.016f * 0.08163265f);
  EXPECT_FLOAT_EQ(picture_scenes.kaleido_angle, 0.016f * 9.239977f);
}

TEST_F(PictureScenesTest, KaleidoDrawsNothingAfterItsTimeOrOnHits) {
  // 110279 is the first time at which nothing is drawn, hence the exclusive upper bound in the
  // searches for a calm moment.
  fx_kaleido(110279, 0, 98028, 1000, 16);
  expect_untouched(initial_state);
  ASSERT_TRUE(sync_tracks_present()) << "the sync tracks hold no windows";
  int hit = sync_time_find(0, 110279, SYNC_HIT, SYNC_HIT);
  ASSERT_GE(hit, 0) << "no hit window before 110279 ms";
  fx_kaleido(hit, 0, 98028, 1000, 16);
  expect_untouched(initial_state);
}

TEST_F(PictureScenesTest, KaleidoShowsTheMirroredHalfPictureInTheDriftColour) {
  int calm = sync_time_find(98028, 110279, SYNC_HIT, 0);
  ASSERT_GE(calm, 0);
  // With both ends of the drift white, any blend between them is white and the pixels show the
  // plain grey values.
  for (int c = 0; c < 4; c++) scene_drift.from_colour[c] = scene_drift.to_colour[c] = 1.0f;
  scene_drift.period_start_ms = 0;
  for (int frame = 0; frame < 50; frame++) fx_kaleido(calm, 0, 98028, 1000 + frame * 250, 250);
  ASSERT_EQ(picture_scenes.kaleido_fade, 1.0f);
  const unsigned char *grey = quadtree_decode(frame_of(picture_scenes.kaleido_angle));
  ASSERT_NE(grey, nullptr);
  std::vector<unsigned char> picture(grey, grey + SIDE * SIDE);
  // In the top diamond, right of its vertical diagonal, the picture runs (0, 0) at the top
  // corner, (1, 0) at the right corner and (1, 1) at the bottom; the left half mirrors it.
  for (int x : {350, 400, 500})
    for (int y : {100, 300, 400}) {
      // Pixel centres measured from the diamond's top corner at (320, -300). For x = 400, y = 100,
      // dx is 80.5 and dy 400.5, so the sample is at s = 0.501, t = 0.333. Pixel 639 - x has its
      // centre equally far left of 320.
      double dx = x + 0.5 - 320, dy = y + 0.5 + 300;
      int g = (int)lrint(picture_sample(picture, (dx + dy) / 960, (dy - dx) / 960));
      EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), Rgb{g, g, g})) << x << "," << y;
      EXPECT_TRUE(rgb_near(gl_test_pixel(639 - x, y), Rgb{g, g, g})) << 639 - x << "," << y;
    }
}

// ---------------------------------------------------------------- fx_banner

TEST_F(PictureScenesTest, BannerShowsThePictureBetweenBlackBars) {
  fx_banner(1000, 0, 0, 5000, 100);  // before 127115 ms the banner shows whatever the hits
  EXPECT_FLOAT_EQ(picture_scenes.banner_angle, 0.1f * 9.424776f);
  int frame = frame_of(picture_scenes.banner_angle);
  const unsigned char *grey = quadtree_decode(frame);
  ASSERT_NE(grey, nullptr);
  std::vector<unsigned char> picture(grey, grey + SIDE * SIDE);
  // Rows 47 and 432 are the bars' inner edges: the picture fills the 384 rows from 48 to 431.
  for (int y : {5, 47, 432, 475}) EXPECT_TRUE(rgb_near(gl_test_pixel(320, y), Rgb{0, 0, 0})) << y;
  for (int y : {60, 200, 333, 420})
    for (int x : {3, 301, 555}) {
      int g = (int)lrint(picture_sample(picture, (x + 0.5) / 640.0, (y + 0.5 - 48) / 384.0));
      EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), Rgb{g, g, g})) << x << "," << y;
    }
}

TEST_F(PictureScenesTest, BannerShowsOnlyInsideHitsAfter127115ms) {
  ASSERT_TRUE(sync_tracks_present()) << "the sync tracks hold no windows";
  int calm = sync_time_find(127115, 160000, SYNC_HIT, 0);
  ASSERT_GE(calm, 0);
  // Searching from calm keeps the second call later in the music than the first.
  int hit = sync_time_find(calm, 160000, SYNC_HIT, SYNC_HIT);
  ASSERT_GE(hit, 0) << "no hit window after " << calm << " ms";
  fx_banner(calm, 0, 140523, 5000, 100);
  expect_untouched(initial_state);
  fx_banner(hit, 0, 140523, 5100, 100);
  // One 100 ms step from zero, which also shows that the gated call added nothing to the angle.
  EXPECT_FLOAT_EQ(picture_scenes.banner_angle, 0.1f * 9.424776f);
  EXPECT_TRUE(rgb_near(gl_test_pixel(320, 10), Rgb{0, 0, 0})) << "the top bar";
}

TEST_F(PictureScenesTest, AnglesWrapByRepeatedSubtractionAfterALongFrame) {
  // 6 + 94.248 is 100.248, and fifteen turns must come off to get back to about 6; taking off a
  // single turn would leave about 94. The tolerance allows for rounding in the repeated
  // subtraction.
  picture_scenes.banner_angle = 6.0f;
  fx_banner(1000, 0, 0, 11000, 10000);  // before 127115 the banner runs whatever the hits
  float angle = picture_scenes.banner_angle;
  EXPECT_GT(angle, 0.0f);
  EXPECT_LE(angle, TURN);
  float expected = 6.0f + 10.0f * 9.424776f;
  EXPECT_NEAR(angle, fmod(expected, TURN), 1e-3);
}

}  // namespace
