// test_text.cpp -- glyph textures and the 80x30 and 40x15 text grids, read back pixel by pixel
#include "assets/assets.h"
#include "gfx/text.h"
#include "tests/support/gl_fixture.h"
#include <string.h>

namespace {

typedef void (*TextDrawFn)(float x, float y, const char *text, int r, int g, int b, int a);

struct Grid {
  const char *name;
  TextDrawFn draw;
  int columns, rows;
  int cell_w, cell_h;  // pixels
};

static const Grid grids[] = {
    {"80x30", text_draw_80x30, 80, 30, 8, 16},
    {"40x15", text_draw_40x15, 40, 15, 16, 32},
};

const Rgb black = {0, 0, 0};
const Rgb white = {255, 255, 255};

bool glyph_ink(int c, int row, int col) { return (font_bitmap[16 * c + row] >> (7 - col)) & 1; }

class TextTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) { ASSERT_EQ(font_build(), 1); }
    built = 1;
  }
  void clear_to(float r, float g, float b) {
    glClearColor(r, g, b, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(0, 0, 0, 0);
  }
  // Checks that every pixel of the rectangle has the colour.
  void expect_rect(int x0, int y0, int w, int h, Rgb colour) {
    for (int y = y0; y < y0 + h; y++)
      for (int x = x0; x < x0 + w; x++) ASSERT_TRUE(rgb_near(gl_test_pixel(x, y), colour)) << x << "," << y;
  }
};

TEST_F(TextTest, FullBlockFillsExactlyItsCellWithTheColour) {
  const Rgb colour = {200, 100, 50};
  for (const Grid &grid : grids) {
    SCOPED_TRACE(grid.name);
    clear_to(0, 0, 0);
    grid.draw(2, 3, "\xDB", colour.r, colour.g, colour.b, 255);
    int left = 2 * grid.cell_w, top = 3 * grid.cell_h;
    expect_rect(left, top, grid.cell_w, grid.cell_h, colour);
    expect_rect(left - 1, top - 1, grid.cell_w + 2, 1, black);
    expect_rect(left - 1, top + grid.cell_h, grid.cell_w + 2, 1, black);
    expect_rect(left - 1, top, 1, grid.cell_h, black);
    expect_rect(left + grid.cell_w, top, 1, grid.cell_h, black);
  }
}

// Every texel covers cell_w / 8 pixels across and cell_h / 16 down, with no blur between them.
TEST_F(TextTest, GlyphTexelsMapToSharpPixelBlocks) {
  for (const Grid &grid : grids) {
    for (const char *p = "Ag@"; *p; p++) {
      SCOPED_TRACE(grid.name);
      clear_to(0, 0, 0);
      char text[2] = {*p, 0};
      grid.draw(5, 4, text, 255, 255, 255, 255);
      int scale = grid.cell_w / 8;
      for (int y = 0; y < grid.cell_h; y++)
        for (int x = 0; x < grid.cell_w; x++) {
          Rgb want = glyph_ink(*p, y / scale, x / scale) ? white : black;
          ASSERT_TRUE(rgb_near(gl_test_pixel(5 * grid.cell_w + x, 4 * grid.cell_h + y), want))
              << *p << " at " << x << "," << y;
        }
    }
  }
}

TEST_F(TextTest, InkCoversThePictureAndTheRestOfTheCellLeavesIt) {
  const Rgb background = {51, 102, 153};
  struct Case {
    const char *text;
    Rgb ink;
  };
  static const Case cases[] = {
      {" ", {255, 0, 0}},  // a space changes nothing
      {"K", {255, 0, 0}},
      {"K", {0, 0, 0}},  // black ink hides what is under it
  };
  for (const Case &c : cases) {
    clear_to(background.r / 255.0f, background.g / 255.0f, background.b / 255.0f);
    text_draw_80x30(1, 1, c.text, c.ink.r, c.ink.g, c.ink.b, 255);
    for (int y = 0; y < 16; y++)
      for (int x = 0; x < 8; x++) {
        Rgb want = glyph_ink((unsigned char)c.text[0], y, x) ? c.ink : background;
        ASSERT_TRUE(rgb_near(gl_test_pixel(8 + x, 16 + y), want)) << c.text << " at " << x << "," << y;
      }
  }
}

// Ink is colour + picture * (1 - alpha): the colour counts as premultiplied.
TEST_F(TextTest, TranslucentInkAddsToTheScaledPicture) {
  clear_to(1, 1, 1);
  text_draw_80x30(0, 0, "\xDB", 128, 0, 0, 128);
  EXPECT_TRUE(rgb_near(gl_test_pixel(4, 8), Rgb{255, 127, 127}));
}

// In a smaller target glyphs shrink and are filtered linearly from their full-size image, and their
// edges do not pick up the opposite edge. Here a cell is 4x8 pixels and the left half block starts
// 0.4 pixels in: pixel 0 samples texel column 0.2, pixel 2 column 4.2, 0.3 of the way from ink to none.
TEST_F(TextTest, ShrunkGlyphsAreFilteredFromLevel0AndClampedAtTheirEdges) {
  glViewport(0, 0, 320, 240);
  clear_to(0, 0, 0);
  text_draw_80x30(0.1f, 0, "\xDD", 255, 255, 255, 255);
  // The viewport's top row is window row 240.
  EXPECT_TRUE(rgb_near(gl_test_pixel(0, 244), white));
  EXPECT_TRUE(rgb_near(gl_test_pixel(2, 244), Rgb{77, 77, 77}));
}

TEST_F(TextTest, FractionalPositionsDrawAtThatFractionOfACell) {
  clear_to(0, 0, 0);
  // x 11.5 -> pixels 92 to 99; y 6.37 -> 101.92 to 117.92, so rows 102 to 117 have their centres inside.
  text_draw_80x30(11.5f, 6.37f, "\xDB", 255, 255, 255, 255);
  expect_rect(92, 102, 8, 16, white);
  expect_rect(91, 101, 10, 1, black);
  expect_rect(91, 118, 10, 1, black);
  expect_rect(91, 102, 1, 16, black);
  expect_rect(100, 102, 1, 16, black);
}

TEST_F(TextTest, LinePastTheRightEdgeIsClippedNotWrapped) {
  char line[82];
  memset(line, ' ', 80);
  line[80] = '\xDB';  // the 81st character
  line[81] = 0;
  clear_to(0, 0, 0);
  text_draw_80x30(0, 0, line, 255, 255, 255, 255);
  expect_rect(632, 0, 8, 16, black);
  expect_rect(0, 16, 8, 16, black);
  memset(line, '\xDB', 81);
  text_draw_80x30(0, 0, line, 255, 255, 255, 255);
  expect_rect(0, 0, 640, 16, white);
  expect_rect(0, 16, 8, 16, black);
}

// Only the matrices stay changed: the grid's projection and an identity modelview.
TEST_F(TextTest, LeavesTheGridProjectionAndNoOtherState) {
  for (const Grid &grid : grids) {
    SCOPED_TRACE(grid.name);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glTranslatef(3, 4, 5);
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1, 2, 3);
    glMatrixMode(GL_TEXTURE);
    grid.draw(0, 0, "", 10, 20, 30, 40);
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_MODELVIEW);
    EXPECT_EQ(mode, GL_TEXTURE);
    GLfloat projection[16], modelview[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    const GLfloat ortho[16] = {2.0f / grid.columns, 0, 0, 0, 0, -2.0f / grid.rows, 0, 0, 0, 0, -1, 0, -1, 1, 0, 1};
    for (int i = 0; i < 16; i++) {
      EXPECT_FLOAT_EQ(projection[i], ortho[i]) << i;
      EXPECT_FLOAT_EQ(modelview[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    }
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    GLint shade = 0;
    glGetIntegerv(GL_SHADE_MODEL, &shade);
    EXPECT_EQ(shade, GL_SMOOTH);
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 4.0f);
  }
}

}  // namespace
