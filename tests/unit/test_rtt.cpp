// test_rtt.cpp -- the off-screen render targets: their states, refusals and what they draw
#include "gfx/rtt.h"
#include "platform/platform.h"
#include "tests/support/gl_fixture.h"


static GLint bound_texture_2d(void) {
  GLint name = -1;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &name);
  return name;
}

// Fills the current target, whatever its size, with one colour through identity matrices.
static void target_fill(float r, float g, float b) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_BLEND);
  glColor4f(r, g, b, 1.0f);
  glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
}

// Draws rtt_texture over the whole window, unblended.
static void window_show_texture(void) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_TEXTURE_2D);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(-1, -1);
  glTexCoord2f(1, 0);
  glVertex2f(1, -1);
  glTexCoord2f(1, 1);
  glVertex2f(1, 1);
  glTexCoord2f(0, 1);
  glVertex2f(-1, 1);
  glEnd();
  glDisable(GL_TEXTURE_2D);
}

static Rgb buffer_pixel(int x, int y) {
  unsigned char rgba[4] = {0, 0, 0, 0};
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
  return Rgb{rgba[0], rgba[1], rgba[2]};
}

struct BindRefusal {
  const char *what;
  unsigned tex_target;
  int buffer;
};

TEST_F(RttTest, RefusedBindsChangeNothing) {
  static const BindRefusal refusals[] = {
      {"3-D target", GL_TEXTURE_3D, 1},
      {"cube-map target", GL_TEXTURE_CUBE_MAP, 1},
      {"buffer 0", GL_TEXTURE_2D, 0},
      {"buffer 3", GL_TEXTURE_2D, 3},
      {"buffer -1", GL_TEXTURE_2D, -1},
  };
  glBindTexture(GL_TEXTURE_2D, 0);
  for (const BindRefusal &r : refusals) {
    EXPECT_EQ(rtt_bind(r.tex_target, r.buffer), 0) << r.what;
    EXPECT_EQ(bound_texture_2d(), 0) << r.what;
    EXPECT_EQ(rtt_image_bound(1), 0) << r.what;
  }
}

TEST_F(RttTest, BufferCannotBeBoundWhileItIsTheTarget) {
  ASSERT_EQ(rtt_select(1), 1);
  glBindTexture(GL_TEXTURE_2D, 0);
  EXPECT_EQ(rtt_bind(GL_TEXTURE_2D, 1), 0);
  EXPECT_EQ(bound_texture_2d(), 0);
  EXPECT_EQ(rtt_image_bound(1), 0);
  EXPECT_EQ(rtt_bind(GL_TEXTURE_2D, 2), 1);  // the other buffer can be read from here
  EXPECT_EQ(rtt_image_bound(2), 1);
  EXPECT_EQ(bound_texture_2d(), (GLint)rtt_texture);
}

TEST_F(RttTest, RefusedSelectKeepsTheTarget) {
  ASSERT_EQ(rtt_select(2), 1);
  EXPECT_EQ(rtt_select(3), 0);
  EXPECT_EQ(rtt_current, 2);
  EXPECT_EQ(rtt_select(-1), 0);
  EXPECT_EQ(rtt_current, 2);
}

TEST_F(RttTest, OneDimensionalTargetIsAcceptedButBindsNoImage) {
  EXPECT_EQ(rtt_bind(GL_TEXTURE_1D, 1), 1);
  EXPECT_EQ(rtt_image_bound(1), 0);
  EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(RttTest, SelectingABufferReleasesItsImageFirst) {
  ASSERT_EQ(rtt_bind(GL_TEXTURE_2D, 1), 1);
  ASSERT_EQ(rtt_image_bound(1), 1);
  ASSERT_EQ(rtt_select(1), 1);
  EXPECT_EQ(rtt_image_bound(1), 0);
  EXPECT_EQ(rtt_current, 1);
}

// The window keeps showing the bound image, and a buffer keeps its frame until drawn again.
TEST_F(RttTest, WindowKeepsTheBoundImage) {
  ASSERT_EQ(rtt_select(1), 1);
  target_fill(0.2f, 0.6f, 0.4f);
  ASSERT_EQ(rtt_select(0), 1);
  ASSERT_EQ(rtt_bind(GL_TEXTURE_2D, 1), 1);
  ASSERT_EQ(rtt_select(2), 1);
  target_fill(0.9f, 0.1f, 0.1f);
  ASSERT_EQ(rtt_select(0), 1);
  EXPECT_EQ(rtt_image_bound(1), 1);
  window_show_texture();
  EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), Rgb{51, 153, 102}));
  ASSERT_EQ(rtt_bind(GL_TEXTURE_2D, 2), 1);  // rtt_texture now shows buffer 2
  window_show_texture();
  EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), Rgb{230, 26, 26}));
  EXPECT_EQ(rtt_image_bound(1), 1);  // binding another image does not release this one
}

// A full-area quad reaches every corner of the 512x512 image, whatever the window's viewport.
TEST_F(RttTest, DrawingCoversTheWholeBuffer) {
  glViewport(0, 0, 100, 100);
  ASSERT_EQ(rtt_select(1), 1);
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  target_fill(1.0f, 0.5f, 0.0f);
  const int corners[][2] = {{0, 0}, {511, 0}, {0, 511}, {511, 511}, {256, 256}};
  for (const auto &c : corners) EXPECT_TRUE(rgb_near(buffer_pixel(c[0], c[1]), Rgb{255, 128, 0})) << c[0] << "," << c[1];
}

// State an effect leaves in a buffer must not reach the window's drawing.
TEST_F(RttTest, BufferStateDoesNotReachTheWindow) {
  glClearColor(0.5f, 0.5f, 0.5f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  ASSERT_EQ(rtt_select(1), 1);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE);
  glColorMask(GL_TRUE, GL_FALSE, GL_FALSE, GL_TRUE);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glScalef(0.1f, 0.1f, 1.0f);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.5f, 0.5f, 0.0f);
  glViewport(10, 10, 20, 20);
  glEnable(GL_TEXTURE_2D);
  ASSERT_EQ(rtt_select(0), 1);
  glColor4f(0.2f, 0.4f, 0.6f, 1.0f);
  glRectf(-1.0f, -1.0f, 1.0f, 1.0f);
  const int points[][2] = {{2, 2}, {637, 2}, {320, 240}, {2, 477}, {637, 477}};
  for (const auto &p : points) EXPECT_TRUE(rgb_near(gl_test_pixel(p[0], p[1]), Rgb{51, 102, 153})) << p[0] << "," << p[1];
  ASSERT_EQ(rtt_select(1), 1);  // the buffer's state lasts: put it back for the other tests
  glDisable(GL_BLEND);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glViewport(0, 0, 512, 512);
  glDisable(GL_TEXTURE_2D);
}

// Runs last: it replaces the buffers the other tests used.
TEST_F(RttTest, ZSecondInitMakesNewWorkingBuffers) {
  ASSERT_EQ(rtt_bind(GL_TEXTURE_2D, 1), 1);
  unsigned first_texture = rtt_texture;
  ASSERT_EQ(rtt_select(2), 1);
  ASSERT_EQ(rtt_init(), 1);
  EXPECT_EQ(rtt_current, 0);
  EXPECT_EQ(rtt_image_bound(1), 0);
  EXPECT_EQ(rtt_image_bound(2), 0);
  ASSERT_EQ(rtt_select(1), 1);
  target_fill(0.0f, 0.0f, 1.0f);
  ASSERT_EQ(rtt_select(0), 1);
  ASSERT_EQ(rtt_bind(GL_TEXTURE_2D, 1), 1);
  EXPECT_NE(rtt_texture, first_texture);
  window_show_texture();
  EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), Rgb{0, 0, 255}));
}
