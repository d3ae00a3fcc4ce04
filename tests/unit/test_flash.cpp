// test_flash.cpp -- flash words by time, the swinging picture's arc and the logo screen
#include "scenes/flash.h"
#include "assets/assets.h"
#include "gfx/text.h"
#include "sync/sync.h"
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"
#include "tests/support/gl_fixture.h"
#include <stdlib.h>
#include <vector>

TEST(FlashWords, WordChangesAtItsBounds) {
  static const struct { int elapsed_ms; const char *word; float column; } cases[] = {
    {0, "ript", 18.0f},
    {1132, "ript", 18.0f},
    {1133, "null", 18.0f},
    {2386, "null", 18.0f},
    {2387, "35 hours straight", 11.5f},
    {3629, "35 hours straight", 11.5f},
    {3630, "bdsfbb bxcrd4 345kld", 10.0f},
    {4783, "bdsfbb bxcrd4 345kld", 10.0f},
    {4784, nullptr, 0.0f},
    {9700, nullptr, 0.0f},
  };
  for (const auto &c : cases) {
    float column = 0.0f;
    const char *word = flash_word_at(c.elapsed_ms, &column);
    if (c.word == nullptr) {
      EXPECT_EQ(nullptr, word) << c.elapsed_ms;
      continue;
    }
    EXPECT_STREQ(c.word, word) << c.elapsed_ms;
    EXPECT_EQ(c.column, column) << c.elapsed_ms;
  }
}

TEST(SwingPicture, FirstCallSeesAChange) {
  SwingState s = SWING_START;
  EXPECT_EQ(0, swing_advance(&s, 0, 0.016f));
  EXPECT_EQ(1, s.swing_restart);
  EXPECT_EQ(0, s.swing_last_flash);
  EXPECT_EQ(3.141592f, s.swing_angle);
}

TEST(SwingPicture, ResetHappensOneCallLate) {
  SwingState s = {0.3f, 0, 4};
  EXPECT_EQ(0, swing_advance(&s, 0, 0.02f));  // the window ends: the picture stays put
  EXPECT_EQ(0.3f, s.swing_angle);
  EXPECT_EQ(0, swing_advance(&s, 0, 0.02f));  // and is put back one call later
  EXPECT_EQ(3.141592f, s.swing_angle);
  s.swing_angle = 2.0f;
  EXPECT_EQ(1, swing_advance(&s, 4, 0.01f));  // a new window moves from where it waited
  EXPECT_NEAR(2.0f - 0.16f, s.swing_angle, 1e-6f);
  EXPECT_EQ(1, swing_advance(&s, 4, 0.01f));  // then starts again from the right
  EXPECT_NEAR(3.141592f - 0.16f, s.swing_angle, 1e-6f);
}

TEST(SwingPicture, LongFrameClampsAtZeroOffScreen) {
  SwingState s = {3.141592f, 0, 4};
  EXPECT_EQ(1, swing_advance(&s, 4, 0.25f));
  EXPECT_EQ(0.0f, s.swing_angle);
  EXPECT_EQ(1, swing_advance(&s, 4, 0.25f));
  EXPECT_EQ(0.0f, s.swing_angle);
  float x, y;
  swing_position(s.swing_angle, &x, &y);
  EXPECT_EQ(-64.0f, x);
  EXPECT_EQ(480.0f, y);
}

TEST(SwingPicture, ArcRunsOverTheTopOfTheScreen) {
  static const struct { float angle, x, y; } points[] = {
    {3.141592f, 576.0f, 480.0f}, {3.141592f / 2, 256.0f, 120.0f}, {0.0f, -64.0f, 480.0f},
  };
  for (const auto &p : points) {
    float x, y;
    swing_position(p.angle, &x, &y);
    EXPECT_NEAR(p.x, x, 1e-3f) << p.angle;
    EXPECT_NEAR(p.y, y, 1e-3f) << p.angle;
  }
}

using LogoGl = GlTest;

TEST_F(LogoGl, LogoFillsTheWidthAtTwiceItsSize) {
  ASSERT_EQ(1, pictures_load());
  fx_logo(12345, 0, 0, 0, 0);
  std::vector<unsigned char> screen(640 * 480);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RED, GL_UNSIGNED_BYTE, screen.data());
  int wrong = 0;
  for (int y = 208; y < 272; y++)
    for (int x = 0; x < 640; x++)
      wrong += abs(screen[(479 - y) * 640 + x] - logo_image[(y - 208) / 2 * 320 + x / 2]) > 3;
  EXPECT_EQ(0, wrong);
  for (int x = 0; x < 640; x += 32) {
    EXPECT_TRUE(rgb_near(gl_test_pixel(x, 200), Rgb{0, 0, 0}));
    EXPECT_TRUE(rgb_near(gl_test_pixel(x, 276), Rgb{0, 0, 0}));
  }
}

// The window's pixels still showing the colour it was cleared to.
static long flash_underlay_left(const unsigned char underlay[3]) {
  static unsigned char rgb[640 * 480 * 3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  long left = 0;
  for (int i = 0; i < 640 * 480; i++)
    left += rgb[i * 3] == underlay[0] && rgb[i * 3 + 1] == underlay[1] && rgb[i * 3 + 2] == underlay[2];
  return left;
}

struct CoverCase {
  const char *what;
  void (*effect)(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
  int (*covers)(int music_ms);
  int from_ms, to_ms;  // the entries that run the effect after the feedback layers
};

using FlashCover = GlTest;

// The feedback layers are left out under an effect whose cover test says it paints the whole
// window. Every 100 ms of the entries that run it, the effect drawn over a green window must
// leave none of the green exactly when its test says so.
TEST_F(FlashCover, EachCoverTestSaysExactlyWhenItsEffectHidesTheWindow) {
  ASSERT_EQ(1, pictures_load());
  ASSERT_EQ(1, font_build());
  sync_reset();
  static const CoverCase cases[] = {
      {"flash words", fx_flash_words, flash_words_cover, 0, 9737},
      {"swinging picture", fx_swing_picture, swing_picture_cover, 0, 98028},
  };
  const unsigned char green[3] = {13, 250, 8};
  for (const CoverCase &c : cases) {
    int covered = 0, shown = 0;
    for (int ms = c.from_ms; ms < c.to_ms; ms += 100) {
      glClearColor(green[0] / 255.0f, green[1] / 255.0f, green[2] / 255.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
      c.effect(ms, 0, 0, ms, 100);
      long left = flash_underlay_left(green);
      int says = c.covers(ms);
      EXPECT_EQ(left == 0, says != 0) << c.what << " at " << ms << ": " << left << " green pixels left";
      covered += says != 0;
      shown += says == 0;
    }
    EXPECT_GT(covered, 0) << c.what;
    EXPECT_GT(shown, 0) << c.what;
  }
  glClearColor(0, 0, 0, 0);
}
