// test_tiles.cpp -- power-of-two tiles: side arithmetic, pixel-exact drawing, empty sides
#include "gfx/tiles.h"
#include "tests/support/gl_fixture.h"
#include <memory>
#include <stdlib.h>
#include <vector>

// Checks how an image is split into power-of-two textures. The side tests compare bit_count,
// tile_extent and tile_origin with hand-written splits, one tile per set bit of the length. The
// TilesGl tests run in the fixture's GL context: noise goes in through tiles_create, and the
// result is judged from the pixels tiles_draw leaves, the textures' parameters or GL state. Tests
// that draw call one_unit_per_pixel first, so that image and screen pixels coincide.
struct SideCase {
  unsigned length;
  std::vector<unsigned> extents;  // largest first
};

// The last row sets only the top and bottom bits, so its tiles are 2147483648 and 1; signed
// arithmetic would go wrong there.
static const SideCase side_cases[] = {
  {640, {512, 128}},
  {480, {256, 128, 64, 32}},
  {320, {256, 64}},
  {32, {32}},
  {128, {128}},
  {255, {128, 64, 32, 16, 8, 4, 2, 1}},
  {0, {}},
  {1u << 31, {1u << 31}},
  {0x80000001u, {1u << 31, 1}},
};

TEST(TileSides, ExtentsOriginsAndCountsFollowTheSetBits) {
  for (const SideCase &c : side_cases) {
    SCOPED_TRACE(c.length);
    unsigned n = (unsigned)c.extents.size(), origin = 0;
    EXPECT_EQ(n, bit_count(c.length));
    for (unsigned k = 0; k < n; k++) {
      EXPECT_EQ(c.extents[k], tile_extent(c.length, k)) << "tile " << k;
      EXPECT_EQ(origin, tile_origin(c.length, k)) << "tile " << k;
      origin += c.extents[k];
    }
    // origin has now summed the extents, so the tiles cover the side without gap or overlap: 256 +
    // 128 + 64 + 32 = 480.
    EXPECT_EQ(c.length, origin);
    EXPECT_EQ(c.length, tile_origin(c.length, bit_count(c.length)));
    EXPECT_EQ(c.length, tile_origin(c.length, n + 5));
    EXPECT_EQ(0u, tile_extent(c.length, n));
  }
}

TEST(TileSides, FormatBytes) {
  static const struct { unsigned format; int bytes; } cases[] = {
    {GL_ALPHA, 1}, {GL_RGB, 3}, {GL_RGBA, 4}, {GL_LUMINANCE, 1}, {GL_LUMINANCE_ALPHA, 2},
    {GL_BGRA, 0}, {GL_DEPTH_COMPONENT, 0}, {0, 0},
  };
  for (const auto &c : cases) EXPECT_EQ(c.bytes, format_bytes(c.format)) << std::hex << c.format;
}

// A picture where every pixel differs from its neighbours, so any texel read from the wrong
// place or filtered across a tile edge shows.
static std::vector<unsigned char> noisy_picture(unsigned width, unsigned height, int channels) {
  std::vector<unsigned char> pixels(width * height * channels);
  unsigned state = 12345;
  for (unsigned char &p : pixels) {
    // Unsigned arithmetic wraps, so the sequence is the same on each run. Bits 23 to 30 are kept
    // because the low bits of such a generator repeat after short periods.
    state = state * 1103515245u + 12345u;
    p = (unsigned char)(state >> 23);
  }
  return pixels;
}

static int texture_count(void) {
  int count = 0;
  // glIsTexture is true only for a name that has been bound. Names from 4096 up are not seen, so
  // the count serves for before-and-after comparison.
  for (GLuint name = 1; name < 4096; name++) count += glIsTexture(name) ? 1 : 0;
  return count;
}

static void one_unit_per_pixel(void) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // Top 0 and bottom 480 make y run downwards, as the image's rows do.
  glOrtho(0, 640, 480, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
}

using TilesGl = GlTest;

// The texture names tiles_create hands over, freed when the test ends.
typedef std::unique_ptr<unsigned, decltype(&free)> TileNames;

static TileNames tiles_made(const std::vector<unsigned char> &image, unsigned width, unsigned height,
                            unsigned format) {
  // free releases the array of names, not the textures, which stay in the context.
  return TileNames(tiles_create(image.data(), width, height, format), free);
}

TEST_F(TilesGl, PhotographSizedImageIsReproducedPixelForPixel) {
  std::vector<unsigned char> image = noisy_picture(640, 480, 3);
  TileNames tiles = tiles_made(image, 640, 480, GL_RGB);
  ASSERT_NE(nullptr, tiles.get());
  one_unit_per_pixel();
  tiles_draw(tiles.get(), 640, 480);
  std::vector<unsigned char> screen(640 * 480 * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, 640, 480, GL_RGB, GL_UNSIGNED_BYTE, screen.data());
  int wrong = 0;
  for (int y = 0; y < 480; y++)
    for (int i = 0; i < 640 * 3; i++) {
      // glReadPixels returns the bottom row first, so image row 0 is found in screen row 479.
      int got = screen[(479 - y) * 640 * 3 + i], want = image[y * 640 * 3 + i];
      // Differences up to 3 pass as rounding. Each larger one is counted, but only the first five
      // are reported.
      if (abs(got - want) > 3 && wrong++ < 5)
        ADD_FAILURE() << "pixel (" << i / 3 << ", " << y << ") channel " << i % 3 << ": " << got
                      << " not " << want;
    }
  EXPECT_EQ(0, wrong);
}

TEST_F(TilesGl, TilesAreLaidOutRowMajorWithTheirSizes) {
  // 640 gives two columns (512, 128) and 480 four rows, so element i is row i / 2, column i % 2:
  // element 3 is 128 by 128.
  static const int sizes[8][2] = {{512, 256}, {128, 256}, {512, 128}, {128, 128},
                                  {512, 64}, {128, 64}, {512, 32}, {128, 32}};
  std::vector<unsigned char> image = noisy_picture(640, 480, 3);
  TileNames tiles = tiles_made(image, 640, 480, GL_RGB);
  ASSERT_NE(nullptr, tiles.get());
  for (int i = 0; i < 8; i++) {
    GLint w = 0, h = 0, internal = 0, filter = 0, wrap = 0;
    glBindTexture(GL_TEXTURE_2D, tiles.get()[i]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &w);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &h);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &internal);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &filter);
    glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, &wrap);
    EXPECT_EQ(sizes[i][0], w) << "element " << i;
    EXPECT_EQ(sizes[i][1], h) << "element " << i;
    EXPECT_EQ(GL_RGBA, internal) << "element " << i;
    // Nearest filtering and clamping keep neighbouring texels and the opposite edge from bleeding
    // in at a seam.
    EXPECT_EQ(GL_NEAREST, filter) << "element " << i;
    EXPECT_EQ(GL_CLAMP_TO_EDGE, wrap) << "element " << i;
  }
}

TEST_F(TilesGl, PixelStoreStateIsPutBack) {
  std::vector<unsigned char> image = noisy_picture(320, 32, 1);
  ASSERT_NE(nullptr, tiles_made(image, 320, 32, GL_LUMINANCE).get());
  GLint row_length = -1, alignment = -1;
  glGetIntegerv(GL_UNPACK_ROW_LENGTH, &row_length);
  glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
  EXPECT_EQ(0, row_length);
  EXPECT_EQ(4, alignment);
}

TEST_F(TilesGl, SideOfZeroMakesNoTextureAndDrawsNothing) {
  std::vector<unsigned char> image = noisy_picture(640, 480, 3);
  int before = texture_count();
  TileNames wide = tiles_made(image, 640, 0, GL_RGB);
  TileNames tall = tiles_made(image, 0, 480, GL_RGB);
  EXPECT_EQ(before, texture_count());
  // An empty image still yields a non-null array; null means refusal, as for GL_BGRA below.
  ASSERT_NE(nullptr, wide.get());
  ASSERT_NE(nullptr, tall.get());
  one_unit_per_pixel();
  // Any tile bound or any vertex sent would show: the bound texture changes, feedback fills.
  GLuint sentinel = 0;
  glGenTextures(1, &sentinel);
  glBindTexture(GL_TEXTURE_2D, sentinel);
  std::vector<GLfloat> feedback(4096);
  glFeedbackBuffer((GLsizei)feedback.size(), GL_2D, feedback.data());
  // In feedback mode vertices fill the buffer instead of being drawn, and switching back returns
  // how many values were stored.
  glRenderMode(GL_FEEDBACK);
  tiles_draw(wide.get(), 640, 0);
  tiles_draw(tall.get(), 0, 480);
  EXPECT_EQ(0, glRenderMode(GL_RENDER));
  GLint bound = 0;
  glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
  EXPECT_EQ((GLint)sentinel, bound);
  glDeleteTextures(1, &sentinel);
}

TEST_F(TilesGl, UnknownFormatMakesNothing) {
  std::vector<unsigned char> image = noisy_picture(128, 128, 4);
  int before = texture_count();
  // The picture has four bytes per pixel, enough for GL_BGRA, so the refusal rests on the format
  // alone.
  EXPECT_EQ(nullptr, tiles_create(image.data(), 128, 128, GL_BGRA));
  EXPECT_EQ(before, texture_count());
}
