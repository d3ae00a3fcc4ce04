// test_sprite.cpp -- camera-facing sprites: distance fade, corners, texture order and the puff texture
#include "gfx/sprite.h"

#include "content/noise.h"
#include "tests/support/gl_fixture.h"

#include <math.h>

#include <vector>

namespace {

struct FadeCase {
  float d;
  float f;  // -1: nothing drawn
};

const FadeCase fade_cases[] = {
    {NAN, -1.0f}, {0.0f, -1.0f},   {-3.0f, -1.0f}, {1.0f, 0.0078125f}, {64.0f, 0.5f},
    {127.9f, 0.99921875f},         {128.0f, 1.0f}, {176.0f, 1.0f},     {224.0f, 1.0f},
    {240.0f, 0.5f}, {255.0f, 0.03125f}, {256.0f, 0.0f}, {300.0f, 0.0f}, {1e9f, 0.0f},
};

TEST(SpriteFade, RisesHoldsFallsWithDistance) {
  for (const FadeCase &c : fade_cases) EXPECT_FLOAT_EQ(sprite_fade(c.d), c.f) << "d = " << c.d;
}

TEST(SpriteCorners, RightAndUpComeFromTheMatrixRows) {
  // A modelview turned 90 degrees about z: the viewer's right is -y, its up +x.
  const float m[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  float v[4][3];
  sprite_corners(m, 10, 20, 30, 2, 5, v);
  const float expected[4][3] = {{5, 22, 30}, {5, 18, 30}, {15, 18, 30}, {15, 22, 30}};
  for (int c = 0; c < 4; c++)
    for (int i = 0; i < 3; i++) EXPECT_FLOAT_EQ(v[c][i], expected[c][i]) << "corner " << c << " axis " << i;
}

struct PuffCase {
  int n, x, y, alpha;
};

TEST(PuffAlpha, NoiseScaledDownToNothingAtRadius128) {
  const PuffCase cases[] = {
      {200, 128, 128, 199},  // r 0
      {255, 192, 128, 126},  // r 128
      {100, 128, 191, 50},   // r 126
      {255, 0, 128, 0},      // r 256, limited to 255
      {255, 255, 255, 0},    // a corner
      {0, 128, 128, 0},
  };
  for (const PuffCase &c : cases) EXPECT_EQ(puff_alpha(c.n, c.x, c.y), c.alpha) << c.x << ", " << c.y;
}

// Window pixels map one to one onto units, origin at the centre, y up; depths run -1000 to 1000.
class SpriteDraw : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    glMatrixMode(GL_PROJECTION);
    glOrtho(-320, 320, -240, 240, -1000, 1000);
    glMatrixMode(GL_MODELVIEW);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  }
  void TearDown() override { glDisable(GL_BLEND); }
  const float *modelview() {
    glGetFloatv(GL_MODELVIEW_MATRIX, matrix);
    return matrix;
  }
  // Expects the white rectangle x0..x1, y0..y1 (units) and black just outside it.
  void expect_rectangle(int x0, int x1, int y0, int y1) {
    int left = 320 + x0, right = 320 + x1, top = 240 - y1, bottom = 240 - y0;
    for (int y : {top + 2, bottom - 2})
      for (int x : {left + 2, (left + right) / 2, right - 2})
        EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), Rgb{255, 255, 255})) << x << ", " << y;
    for (Rgb out : {gl_test_pixel(left - 3, top + 5), gl_test_pixel(right + 3, top + 5),
                    gl_test_pixel((left + right) / 2, top - 3), gl_test_pixel((left + right) / 2, bottom + 3)})
      EXPECT_TRUE(rgb_near(out, Rgb{0, 0, 0}));
  }
  float matrix[16];
};

// d = 187.1: full alpha. w = 40 spans x 60..140, h = 20 spans y 30..70.
TEST_F(SpriteDraw, IdentityMatrixQuadIsWWideAndHHigh) {
  sprite_draw(modelview(), 100, 50, -150, 40, 20, 1.0f);
  expect_rectangle(60, 140, 30, 70);
}

TEST_F(SpriteDraw, TurnedViewStillGivesAnUprightRectangle) {
  glRotatef(45, 0, 0, 1);
  sprite_draw(modelview(), 106.066f, -35.355f, -150, 40, 20, 1.0f);  // shows at (100, 50)
  expect_rectangle(60, 140, 30, 70);
}

struct LevelCase {
  float z, alpha;
  int level;
};

TEST_F(SpriteDraw, FadeTimesAlphaReachesThePixels) {
  const LevelCase cases[] = {
      {-64, 1.0f, 128}, {-176, 0.5f, 128}, {-240, 1.0f, 128}, {-200, 1.0f, 255}, {-256, 1.0f, 0}, {-32, 1.0f, 64},
  };
  for (const LevelCase &c : cases) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    sprite_draw(modelview(), 0, 0, c.z, 10, 10, c.alpha);
    EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), Rgb{c.level, c.level, c.level})) << "z = " << c.z;
  }
}

// Texel (0, 0) red, (1, 0) green, (0, 1) blue, (1, 1) white: the lower left corner gets (0, 0).
TEST_F(SpriteDraw, CornersRunCounterClockwiseFromTexelZero) {
  const unsigned char texels[16] = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
  GLuint name;
  glGenTextures(1, &name);
  glBindTexture(GL_TEXTURE_2D, name);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 2, 2, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glEnable(GL_TEXTURE_2D);
  sprite_draw(modelview(), 0, 0, -150, 40, 40, 1.0f);
  glDisable(GL_TEXTURE_2D);
  glDeleteTextures(1, &name);
  EXPECT_TRUE(rgb_near(gl_test_pixel(300, 260), Rgb{255, 0, 0}));    // lower left
  EXPECT_TRUE(rgb_near(gl_test_pixel(340, 260), Rgb{0, 255, 0}));    // lower right
  EXPECT_TRUE(rgb_near(gl_test_pixel(300, 220), Rgb{0, 0, 255}));    // upper left
  EXPECT_TRUE(rgb_near(gl_test_pixel(340, 220), Rgb{255, 255, 255})); // upper right
}

// Returns the number of feedback values one sprite_draw produces.
static int feedback_values_at(const float *m, float z, float alpha) {
  static float buffer[256];
  glFeedbackBuffer(256, GL_3D, buffer);
  glRenderMode(GL_FEEDBACK);
  sprite_draw(m, 0, 0, z, 10, 10, alpha);
  return glRenderMode(GL_RENDER);
}

struct SentCase {
  const char *what;
  float z, alpha;
  int sent;
};

// A sprite is sent unless it sits at the origin or could not change a pixel: its faded alpha
// below half a level. At z -200 the fade is 1.
static const SentCase sent_cases[] = {
    {"at the origin", 0, 1.0f, 0},
    {"past the far fade, faded to 0", -300, 1.0f, 0},
    {"in the near fade", -100, 1.0f, 1},
    {"alpha just under half a level", -200, 0.49f / 255.0f, 0},
    {"alpha just over half a level", -200, 0.51f / 255.0f, 1},
    {"alpha under half a level only once faded (by 0.1875)", -250, 0.01f, 0},
};

TEST_F(SpriteDraw, SentUnlessAtTheOriginOrUnderHalfALevel) {
  for (const SentCase &c : sent_cases) {
    int values = feedback_values_at(modelview(), c.z, c.alpha);
    EXPECT_EQ(values > 0, c.sent != 0) << c.what << ": " << values << " values";
  }
}

// Why such a sprite is left out: blended by an alpha under half a level, white or black drawn
// over any grey leaves every channel as it was, exactly, since one level is what a frame's bytes keep.
TEST_F(SpriteDraw, AnAlphaUnderHalfALevelChangesNoPixel) {
  glDisable(GL_BLEND);
  const int levels[] = {0, 1, 2, 127, 128, 129, 253, 254, 255};
  for (int i = 0; i < 9; i++) {
    float grey = levels[i] / 255.0f;
    glColor4f(grey, grey, grey, 1.0f);
    glRectf(-320.0f + 64.0f * i, -240.0f, -256.0f + 64.0f * i, 240.0f);
  }
  std::vector<unsigned char> before(640 * 480 * 3), after(640 * 480 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, before.data());
  glEnable(GL_BLEND);
  const float alpha = 0.49f / 255.0f;
  ASSERT_EQ(sprite_unseen(alpha), 1);
  for (float colour : {1.0f, 0.0f}) {
    glColor4f(colour, colour, colour, alpha);
    glRectf(-320.0f, -240.0f, 320.0f, 240.0f);
  }
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, after.data());
  long changed = 0;
  for (size_t i = 0; i < before.size(); i++) changed += before[i] != after[i];
  EXPECT_EQ(changed, 0) << "channel values changed";
}

TEST_F(SpriteDraw, PuffTextureIsWhiteWithTheDiscAlpha) {
  std::vector<unsigned char> noise(65536), scratch(65536), texels(65536 * 4);
  noise_map_generate(noise.data(), 48879, 4096);
  glEnable(GL_TEXTURE_2D);
  ASSERT_EQ(puff_texture_build(scratch.data()), 1);
  ASSERT_NE(puff_texture, 0u);
  glBindTexture(GL_TEXTURE_2D, puff_texture);
  glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) {
      const unsigned char *t = &texels[(y * 256 + x) * 4];
      ASSERT_EQ(t[0] & t[1] & t[2], 255) << x << ", " << y;
      ASSERT_EQ(t[3], puff_alpha(noise[y * 256 + x], x, y)) << x << ", " << y;
    }
  GLint min_filter, wrap_s, wrap_t, last_width;
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &min_filter);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap_s);
  glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, &wrap_t);
  glGetTexLevelParameteriv(GL_TEXTURE_2D, 8, GL_TEXTURE_WIDTH, &last_width);
  glDisable(GL_TEXTURE_2D);
  EXPECT_EQ(min_filter, GL_LINEAR_MIPMAP_LINEAR);
  EXPECT_EQ(wrap_s, GL_CLAMP);
  EXPECT_EQ(wrap_t, GL_CLAMP);
  EXPECT_EQ(last_width, 1);
}

}  // namespace
