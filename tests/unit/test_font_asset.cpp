// test_font_asset.cpp -- the embedded 8x16 font: layout, blank and inked glyphs, letter metrics
#include <gtest/gtest.h>

#include "assets/assets.h"

namespace {

struct GlyphBox {
  int top, bottom, left, right;  // inclusive; top = -1 for a blank glyph
};

bool glyph_ink(int c, int row, int col) { return (font_bitmap[16 * c + row] >> (7 - col)) & 1; }

GlyphBox glyph_box(int c) {
  GlyphBox box = {-1, -1, 8, -1};
  for (int row = 0; row < 16; row++) {
    for (int col = 0; col < 8; col++) {
      if (!glyph_ink(c, row, col)) continue;
      if (box.top < 0) box.top = row;
      box.bottom = row;
      box.left = col < box.left ? col : box.left;
      box.right = col > box.right ? col : box.right;
    }
  }
  return box;
}

TEST(FontAsset, Holds256GlyphsOf16Rows) { EXPECT_EQ(font_bitmap_size, 4096u); }

TEST(FontAsset, OnlyGlyphs0And32And255AreBlank) {
  for (int c = 0; c < 256; c++) {
    bool blank = c == 0 || c == 32 || c == 255;
    EXPECT_EQ(glyph_box(c).top < 0, blank) << "glyph " << c;
  }
}

// The block characters of code page 437 sit at fixed codes; each covers exactly its part of the cell.
TEST(FontAsset, BlockCharactersCoverTheirPartOfTheCell) {
  struct Block {
    int code, top, bottom, left, right;
  };
  static const Block blocks[] = {
      {219, 0, 15, 0, 7},  // full block
      {220, 8, 15, 0, 7},  // lower half
      {221, 0, 15, 0, 3},  // left half
      {222, 0, 15, 4, 7},  // right half
      {223, 0, 7, 0, 7},   // upper half
  };
  for (const Block &b : blocks) {
    for (int row = 0; row < 16; row++) {
      for (int col = 0; col < 8; col++) {
        bool inside = row >= b.top && row <= b.bottom && col >= b.left && col <= b.right;
        ASSERT_EQ(glyph_ink(b.code, row, col), inside) << "glyph " << b.code << " row " << row << " col " << col;
      }
    }
  }
}

// Line characters run to the cell's edges so that neighbouring cells join up.
TEST(FontAsset, BoxDrawingLinesReachTheCellEdges) {
  struct Line {
    int code;
    bool up, down, left, right;
  };
  static const Line lines[] = {
      {179, true, true, false, false},  // single vertical
      {196, false, false, true, true},  // single horizontal
      {197, true, true, true, true},    // single cross
      {186, true, true, false, false},  // double vertical
      {205, false, false, true, true},  // double horizontal
      {201, false, true, false, true},  // double down and right
      {188, true, false, true, false},  // double up and left
  };
  for (const Line &l : lines) {
    GlyphBox box = glyph_box(l.code);
    EXPECT_EQ(box.top == 0, l.up) << "glyph " << l.code;
    EXPECT_EQ(box.bottom == 15, l.down) << "glyph " << l.code;
    EXPECT_EQ(box.left == 0, l.left) << "glyph " << l.code;
    EXPECT_EQ(box.right == 7, l.right) << "glyph " << l.code;
  }
}

TEST(FontAsset, CapitalsAndDigitsFillRows2To11AndLeaveColumn7Clear) {
  for (const char *p = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789"; *p; p++) {
    GlyphBox box = glyph_box(*p);
    EXPECT_EQ(box.top, 2) << *p;
    EXPECT_EQ(box.bottom, 11) << *p;
    EXPECT_LE(box.right, 6) << *p;
  }
}

TEST(FontAsset, LowerCaseStandsOnRows4To11) {
  struct Letters {
    const char *letters;
    int top_min, top_max, bottom;
  };
  static const Letters groups[] = {
      {"acemnorsuvwxz", 4, 4, 11},  // x-height only
      {"bdfhklt", 2, 3, 11},        // ascenders from row 2 or 3
      {"gpqy", 4, 4, 13},           // descenders down to row 13
      {"i", 1, 2, 11},              // the dot sits above the x-height, clear of the stem
      {"j", 1, 2, 13},
  };
  for (const Letters &g : groups) {
    for (const char *p = g.letters; *p; p++) {
      GlyphBox box = glyph_box(*p);
      EXPECT_GE(box.top, g.top_min) << *p;
      EXPECT_LE(box.top, g.top_max) << *p;
      EXPECT_EQ(box.bottom, g.bottom) << *p;
      EXPECT_LE(box.right, 6) << *p;
    }
  }
  for (const char *p = "ij"; *p; p++) {
    int gap = 0;
    for (int col = 0; col < 8; col++) gap |= glyph_ink(*p, 3, col);
    EXPECT_EQ(gap, 0) << *p << ": nothing between the dot and the stem";
  }
}

}  // namespace
