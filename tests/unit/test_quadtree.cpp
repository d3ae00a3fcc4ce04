// test_quadtree.cpp -- the quadtree picture codec: reader, leaf fill, grammar, encoder and embedded set
#include "content/quadtree.h"

#include "assets/assets.h"
#include "runtime/arena.h"
#include "film.h"
#include "qtenc.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <vector>

namespace {

const int SIDE = 256;
const int PICTURE = SIDE * SIDE;

// A test stream built nibble by nibble, high nibble first.
struct Nibbles {
  std::vector<unsigned char> bytes;
  int count;
};

void put_nibble(Nibbles *s, int v) {
  if (s->count % 2 == 0)
    s->bytes.push_back((unsigned char)(v << 4));
  else
    s->bytes.back() |= (unsigned char)v;
  s->count++;
}

void put_byte(Nibbles *s, int v) {
  put_nibble(s, v >> 4);
  put_nibble(s, v & 15);
}

void put_leaf(Nibbles *s, int c0, int c1, int c2, int c3) {
  for (int c : {c0, c1, c2, c3}) put_byte(s, c);
}

// Returns the stream padded with zero bytes, so that a decoder overrunning it reads zeros.
const unsigned char *stream_of(Nibbles *s) {
  s->bytes.resize(s->bytes.size() + 64, 0);
  return s->bytes.data();
}

unsigned char pixel(const std::vector<unsigned char> &picture, int x, int y) {
  return picture[y * SIDE + x];
}

unsigned int offset_of(int i) {
  const unsigned char *p = quadtree_offsets + i * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24;
}

double mean_abs_error(const unsigned char *a, const unsigned char *b) {
  long sum = 0;
  for (int i = 0; i < PICTURE; i++)
    sum += abs(a[i] - b[i]);
  return (double)sum / PICTURE;
}

// Every test starts from the program's minimum block size and leaves it so.
class Quadtree : public ::testing::Test {
 protected:
  std::vector<unsigned char> picture = std::vector<unsigned char>(PICTURE, 0xEE);

  void SetUp() override {
    quadtree_min_size_set(4);
  }
  void TearDown() override {
    quadtree_min_size_set(4);
  }
};

TEST_F(Quadtree, ByteAfterHighNibbleStraddlesTwoFileBytes) {
  // Node of size 4, flags 0xA: top-right and bottom-left are leaves of size 2, read
  // before the two size-2 nodes. The first corner byte starts in the low nibble of 0xA5.
  static const unsigned char stream[64] = {0xA5, 0x3C};
  int nibbles = quadtree_node_decode(stream, 4, 0, 0, picture.data());
  EXPECT_EQ(pixel(picture, 2, 0), 0x53);
  // The next nibble, 0xC, starts the second corner: the row runs halfway to 0xC0.
  EXPECT_EQ(pixel(picture, 3, 0), 0x53 + (0xC0 - 0x53) / 2);
  EXPECT_EQ(nibbles, 1 + 8 + 8 + 33 + 33);
}

struct FillCase {
  const char *name;
  int node_size; // the leaves are half of it
  int corner[4];
  std::vector<std::vector<int>> rows; // the top-left leaf, row by row
};

TEST_F(Quadtree, LeafFillsFollowTheFixedPointGradient) {
    const std::vector<FillCase> cases = {
        { "equal corners", 32, { 77, 77, 77, 77 }, std::vector<std::vector<int>>(16, std::vector<int>(16, 77)) },
        { "size 2 stops short", 4, { 0, 255, 255, 0 }, { { 0, 127 }, { 0, 127 } } },
        { "size 4 across", 8, { 0, 255, 255, 0 }, { { 0, 63, 127, 191 }, { 0, 63, 127, 191 },
                                                          { 0, 63, 127, 191 }, { 0, 63, 127, 191 } } },
        { "size 4 down", 8, { 0, 0, 255, 255 }, { { 0, 0, 0, 0 }, { 63, 63, 63, 63 },
                                                  { 127, 127, 127, 127 }, { 191, 191, 191, 191 } } },
        { "size 1 is its first corner", 2, { 200, 1, 2, 3 }, { { 200 } } },
    };
  for (const FillCase &c : cases) {
    SCOPED_TRACE(c.name);
    Nibbles s = {};
    put_nibble(&s, 0);
    for (int q = 0; q < 4; q++)
      put_leaf(&s, c.corner[0], c.corner[1], c.corner[2], c.corner[3]);
    std::fill(picture.begin(), picture.end(), 0xEE);
    int nibbles = quadtree_node_decode(stream_of(&s), c.node_size, 0, 0, picture.data());
    EXPECT_EQ(nibbles, s.count);
    for (size_t y = 0; y < c.rows.size(); y++)
      for (size_t x = 0; x < c.rows[y].size(); x++)
        EXPECT_EQ(pixel(picture, (int)x, (int)y), c.rows[y][x]) << "at " << x << "," << y;
  }
}

TEST_F(Quadtree, SizeTwoNodeIgnoresItsFlagsAndReadsFourPixels) {
  for (int flags : {0x0, 0xF, 0x9}) {
    Nibbles s = {};
    put_nibble(&s, flags);
    for (int q = 0; q < 4; q++)
      put_leaf(&s, 10 + q, 99, 99, 99);
    int nibbles = quadtree_node_decode(stream_of(&s), 2, 100, 50, picture.data());
    EXPECT_EQ(nibbles, 1 + 16 * 2) << "flags " << flags;
    // top-left, top-right, bottom-right, bottom-left
    EXPECT_EQ(pixel(picture, 100, 50), 10);
    EXPECT_EQ(pixel(picture, 101, 50), 11);
    EXPECT_EQ(pixel(picture, 101, 51), 12);
    EXPECT_EQ(pixel(picture, 100, 51), 13);
  }
}

TEST_F(Quadtree, LeavesComeBeforeChildNodesAndBottomLeftIsVisitedLast) {
  // Size 8 with flags 0x5: leaves top-left and bottom-right first, then the nodes
  // top-right and bottom-left, each of four flat size-2 leaves.
  Nibbles s = {};
  put_nibble(&s, 0x5);
  put_leaf(&s, 1, 1, 1, 1);
  put_leaf(&s, 2, 2, 2, 2);
  for (int node = 0; node < 2; node++) {
    put_nibble(&s, 0);
    for (int q = 0; q < 4; q++)
      put_leaf(&s, 30 + node * 10 + q, 30 + node * 10 + q, 30 + node * 10 + q, 30 + node * 10 + q);
  }
  EXPECT_EQ(quadtree_node_decode(stream_of(&s), 8, 8, 16, picture.data()), s.count);
  EXPECT_EQ(pixel(picture, 8 + 3, 16 + 3), 1);  // top-left leaf
  EXPECT_EQ(pixel(picture, 8 + 7, 16 + 7), 2);  // bottom-right leaf
  EXPECT_EQ(pixel(picture, 8 + 4, 16 + 0), 30); // top-right node, its top-left
  EXPECT_EQ(pixel(picture, 8 + 6, 16 + 2), 32); // top-right node, its bottom-right
  EXPECT_EQ(pixel(picture, 8 + 0, 16 + 6), 43); // bottom-left node, its bottom-left
  EXPECT_EQ(pixel(picture, 8 + 2, 16 + 4), 41); // bottom-left node, its top-right
}

TEST_F(Quadtree, MinimumSizeDecidesWhereFlagsAreIgnored) {
  // With a minimum of 8 a size-4 node splits into four size-2 leaves whatever its flags.
  quadtree_min_size_set(8);
  Nibbles s = {};
  put_nibble(&s, 0xF);
  for (int q = 0; q < 4; q++)
    put_leaf(&s, 50, 50, 50, 50);
  EXPECT_EQ(quadtree_node_decode(stream_of(&s), 4, 0, 0, picture.data()), 1 + 4 * 8);
  EXPECT_EQ(pixel(picture, 3, 3), 50);

  // A minimum below 2 is raised to 2: a size-1 node then reads its four records
  // and fills nothing, instead of splitting forever.
  quadtree_min_size_set(0);
  Nibbles t = {};
  put_nibble(&t, 0xF);
  for (int node = 0; node < 4; node++) {
    put_nibble(&t, 0xF);
    for (int q = 0; q < 4; q++)
      put_leaf(&t, 9, 9, 9, 9);
  }
  EXPECT_EQ(quadtree_node_decode(stream_of(&t), 2, 0, 0, picture.data()), 1 + 4 * (1 + 32));
}

// ---------------------------------------------------------------- the embedded set

TEST_F(Quadtree, OffsetTableDescribesSixteenStreamsBackToBack) {
  ASSERT_EQ(quadtree_offsets_size, 17u * 4);
  EXPECT_EQ(offset_of(0), 0u);
  EXPECT_EQ(offset_of(16), quadtree_streams_size);
  for (int i = 0; i < 16; i++)
    EXPECT_LT(offset_of(i), offset_of(i + 1)) << "picture " << i;
}

TEST_F(Quadtree, EachPictureConsumesItsStreamAndWritesEveryPixel) {
  std::vector<unsigned char> other(PICTURE, 0x11);
  for (int i = 0; i < 16; i++) {
    SCOPED_TRACE(i);
    std::fill(picture.begin(), picture.end(), 0xEE);
    const unsigned char *stream = quadtree_streams + offset_of(i);
    EXPECT_EQ(quadtree_stream_decode(stream, picture.data()), (int)(offset_of(i + 1) - offset_of(i)));
    quadtree_stream_decode(stream, other.data());
    EXPECT_TRUE(picture == other) << "a pixel kept what the buffer held before";
  }
}

// A stream copied into a block of exactly its own size: a read past it is caught by the
// sanitizer build, and the bounded decoder must not make one.
TEST_F(Quadtree, BoundedDecodeStopsAtTheStreamsEnd) {
  std::vector<unsigned char> whole(PICTURE);
  for (int i : {0, 9}) {
    SCOPED_TRACE(i);
    int length = (int)(offset_of(i + 1) - offset_of(i));
    std::vector<unsigned char> exact(quadtree_streams + offset_of(i), quadtree_streams + offset_of(i + 1));
    quadtree_stream_decode(quadtree_streams + offset_of(i), whole.data());
    EXPECT_EQ(quadtree_stream_decode_bounded(exact.data(), length, picture.data()), length);
    EXPECT_TRUE(picture == whole);
    std::vector<unsigned char> cut(exact.begin(), exact.begin() + length / 2);
    EXPECT_EQ(quadtree_stream_decode_bounded(cut.data(), (int)cut.size(), picture.data()), -1);
    EXPECT_EQ(quadtree_stream_decode_bounded(cut.data(), 0, picture.data()), -1);
  }
}

TEST_F(Quadtree, PicturesFiveAndSixAreTheSame) {
  ASSERT_EQ(offset_of(6) - offset_of(5), offset_of(7) - offset_of(6));
  std::vector<unsigned char> six(PICTURE);
  quadtree_stream_decode(quadtree_streams + offset_of(5), picture.data());
  quadtree_stream_decode(quadtree_streams + offset_of(6), six.data());
  EXPECT_TRUE(picture == six);
}

TEST_F(Quadtree, DecodeFillsTheSharedBufferFromThePictureTable) {
  EXPECT_EQ(quadtree_decode(0), nullptr) << "no buffer before the precalc step";
  ASSERT_EQ(arena_init(), 1);
  ASSERT_EQ(quadtree_buffer_alloc(), 1);
  ASSERT_NE(quadtree_buffer, nullptr);
  for (int i : {0, 7, 15}) {
    quadtree_stream_decode(quadtree_streams + offset_of(i), picture.data());
    ASSERT_EQ(quadtree_decode(i), quadtree_buffer);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), quadtree_buffer)) << "picture " << i;
  }
  EXPECT_EQ(quadtree_decode(-1), nullptr);
  EXPECT_EQ(quadtree_decode(16), nullptr);
}

// The embedded pictures are the film frames as the generator draws them today, up to
// the codec's loss; a stale or mis-ordered asset shows as a large error.
TEST_F(Quadtree, EmbeddedPicturesMatchTheFilmFrames) {
  std::vector<unsigned char> frame(PICTURE);
  for (int i = 0; i < 16; i++) {
    film_frame_draw(i, frame.data());
    quadtree_stream_decode(quadtree_streams + offset_of(i), picture.data());
    EXPECT_LT(mean_abs_error(frame.data(), picture.data()), 10.0) << "picture " << i;
  }
}

// ---------------------------------------------------------------- encoder against decoder

struct EncodeCase {
  const char *name;
  int frame; // film frame, or -1 for noise
  double lambda;
};

TEST_F(Quadtree, DecoderReproducesTheEncodersPredictionBitForBit) {
    const EncodeCase cases[] = {
        { "film, fine tree", 3, 5.0 },
        { "film, embedded rate", 12, 290.0 },
        { "film, coarse tree", 14, 50000.0 },
        { "noise, every node split", -1, 0.0 },
    };
  std::vector<unsigned char> frame(PICTURE), predicted(PICTURE), stream(QTENC_MAX_BYTES);
  for (const EncodeCase &c : cases) {
    SCOPED_TRACE(c.name);
    if (c.frame >= 0) {
      film_frame_draw(c.frame, frame.data());
    } else {
      srand(7);
      for (unsigned char &v : frame)
        v = (unsigned char)(rand() & 255);
    }
    QtencFit fit;
    ASSERT_EQ(qtenc_fit(frame.data(), &fit), 1);
    QtencCounts counts;
    int length = qtenc_write(frame.data(), &fit, c.lambda, stream.data(), predicted.data(), &counts);
    qtenc_fit_free(&fit);
    EXPECT_EQ(quadtree_stream_decode(stream.data(), picture.data()), length);
    EXPECT_TRUE(picture == predicted);
    if (c.lambda == 0) {
      EXPECT_TRUE(picture == frame) << "with nibbles free every square is exact";
    }
    int area = counts.leaves[0] * 256 + counts.leaves[1] * 64 + counts.leaves[2] * 16 + counts.leaves[3] * 4 +
               counts.leaves[4];
    EXPECT_EQ(area, PICTURE) << "the leaves tile the picture";
  }
}

} // namespace
