// test_scroller.cpp -- end scroller: its text table, line changes, fades and what it draws
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"
#include "assets/assets.h"
#include "gfx/tiles.h"
#include "tests/support/gl_fixture.h"
#include <ctype.h>
#include <string.h>

// Checks the end scroller in two ways: its text table and ScrollState are driven directly through
// scroller_start and scroller_advance, without drawing, and a last test runs fx_scroller and reads
// pixels back. Each advance takes a frame length in seconds and a music time; it moves the lines
// up, returns how many line changes it made and steps the fade. The fade state goes from 0 (fading
// in) through 1 (no quad) to 2 (fading out). An empty row is stored as a single space, which is
// what this helper recognises.
static int blank(const char *text) { return strcmp(text, " ") == 0; }

TEST(ScrollerText, FixedRowsSitWhereTheColumnExpectsThem) {
  static const struct { int row; const char *text; } rows[] = {
    {0, " "}, {21, " "}, {22, "you've been watching"}, {24, "we are gzrm44tokqlwe"},
    {26, "made by wintergravel"}, {27, "in the year 2004!!"}, {30, "... now THAT was a"},
    {35, "to finish........."}, {40, "flies out to:"}, {41, " "}, {67, " "},
    {68, "... which probably"}, {70, "geezers as well ..."}, {71, " "}, {122, " "},
    {123, " "}, {124, "this demo was made"}, {127, "compo ..."}, {135, "URL, so find it in"},
    {138, "thing)"}, {140, "time for us to sleep"}, {142, "bye!"}, {143, " "}, {156, " "},
  };
  for (const auto &r : rows) EXPECT_STREQ(r.text, scroller_text(r.row)) << "row " << r.row;
}

// Rows 67 to 71 interrupt the names and are left out. The comparison with isupper makes row 121
// capitals throughout and forbids a capital in the other names.
TEST(ScrollerText, GreetingsFillTheirRowsAndFitTheColumn) {
  for (int row = 0; row < SCROLL_ROWS; row++)
    EXPECT_LE(strlen(scroller_text(row)), 22u) << "row " << row;
  for (int row = 42; row <= 121; row++) {
    if (row >= 67 && row <= 71) continue;
    const char *name = scroller_text(row);
    EXPECT_FALSE(blank(name)) << "row " << row;
    for (const char *p = name; *p; p++)
      EXPECT_EQ(row == 121, isupper((unsigned char)*p) != 0) << "row " << row << ": " << name;
  }
}

static ScrollState started(void) {
  ScrollState s;
  scroller_start(&s);
  return s;
}

// A null slot is one that no row has reached yet; rows enter at the last slot and move towards
// slot 0.
TEST(ScrollerLines, StartsWithOnlyABlankAtTheBottom) {
  ScrollState s = started();
  for (int k = 0; k < SCROLL_SLOTS - 1; k++) EXPECT_EQ(nullptr, s.scroll_lines[k]);
  EXPECT_TRUE(blank(s.scroll_lines[SCROLL_SLOTS - 1]));
  EXPECT_EQ(1.0f, s.scroll_fade_alpha);
  EXPECT_TRUE(scroller_fading(&s));
}

// The offset grows by 4 a second, so 0.25 s gives exactly 1.0. A line changes only above 1, which
// the extra millisecond reaches with 1.004.
TEST(ScrollerLines, OffsetOfExactlyOneChangesNoLine) {
  ScrollState s = started();
  EXPECT_EQ(0, scroller_advance(&s, 0.25f, 170000));
  EXPECT_EQ(1.0f, s.scroll_offset);
  EXPECT_EQ(0, s.scroll_row);
  EXPECT_EQ(1, scroller_advance(&s, 0.001f, 170000));
  EXPECT_EQ(1, s.scroll_row);
}

TEST(ScrollerLines, LongFrameMakesTwoChangesLeavingTheRest) {
  ScrollState s = started();
  // 0.6 s is an offset of 2.4: two changes take off 1 each and 0.4 carries over to the next frame.
  EXPECT_EQ(2, scroller_advance(&s, 600 * 0.001f, 170000));
  EXPECT_NEAR(0.4f, s.scroll_offset, 1e-5f);
  EXPECT_EQ(2, s.scroll_row);
  // EXPECT_EQ on these pointers compares addresses, so the slots must hold the table's own
  // strings, not copies.
  EXPECT_EQ(scroller_text(2), s.scroll_lines[24]);
  EXPECT_EQ(scroller_text(1), s.scroll_lines[23]);
  EXPECT_EQ(scroller_text(0), s.scroll_lines[22]);
  EXPECT_EQ(nullptr, s.scroll_lines[21]);
}

TEST(ScrollerLines, RowAfter153IsRow0) {
  ScrollState s = started();
  // Each step adds 1.002, so the surplus grows by only 0.002 a time, to about 0.31, and no step
  // makes two changes.
  for (int i = 0; i < 153; i++) ASSERT_EQ(1, scroller_advance(&s, 0.2505f, 170000));
  ASSERT_EQ(153, s.scroll_row);
  // Row 153 is in slot 24, so row 142, eleven rows older, is in slot 13.
  EXPECT_EQ(scroller_text(142), s.scroll_lines[13]);  // "bye!" still rising
  ASSERT_EQ(1, scroller_advance(&s, 0.2505f, 170000));
  EXPECT_EQ(0, s.scroll_row);
  EXPECT_EQ(scroller_text(0), s.scroll_lines[24]);
  EXPECT_EQ(scroller_text(153), s.scroll_lines[23]);
}

TEST(ScrollerFade, FadeInEndsAtZeroAndNoQuadUntilTheFadeOut) {
  ScrollState s = started();
  // The fade-in takes off 0.26666668 a second: 3 s leave 0.2, and the next 0.8 s would pass zero,
  // so the alpha is held there.
  scroller_advance(&s, 3.0f, 170000);
  EXPECT_EQ(0, s.scroll_fade_state);
  EXPECT_NEAR(0.2f, s.scroll_fade_alpha, 1e-5f);
  scroller_advance(&s, 0.8f, 170000);
  EXPECT_EQ(1, s.scroll_fade_state);
  EXPECT_EQ(0.0f, s.scroll_fade_alpha);
  EXPECT_FALSE(scroller_fading(&s));
  // Even a ten-second frame does nothing while the music is 1 ms short of the fade-out's start.
  scroller_advance(&s, 10.0f, 196223);
  EXPECT_FALSE(scroller_fading(&s));
  EXPECT_EQ(0.0f, s.scroll_fade_alpha);
  scroller_advance(&s, 1.0f, 196224);
  EXPECT_TRUE(scroller_fading(&s));
  EXPECT_NEAR(0.04f, s.scroll_fade_alpha, 1e-6f);
}

TEST(ScrollerFade, FadeInTakesThreeAndThreeQuarterSeconds) {
  ScrollState s = started();
  // 3.7 s leave about 0.013 of the alpha; the remaining 0.05 s brings the total to 3.75 s and ends
  // the state.
  scroller_advance(&s, 3.7f, 170000);
  EXPECT_EQ(0, s.scroll_fade_state);
  scroller_advance(&s, 0.05f, 170000);
  EXPECT_EQ(1, s.scroll_fade_state);
  EXPECT_EQ(0.0f, s.scroll_fade_alpha);
}

TEST(ScrollerFade, FadeOutStopsAtOne) {
  ScrollState s = started();
  scroller_advance(&s, 4.0f, 170000);
  // 30 steps of 0.04 would add up to 1.2; the alpha reaches 1 after about 25 and must stay there.
  for (int i = 0; i < 30; i++) scroller_advance(&s, 1.0f, 200000 + i * 1000);
  EXPECT_EQ(2, s.scroll_fade_state);
  EXPECT_EQ(1.0f, s.scroll_fade_alpha);
}

// One call does both steps: the fade-in lowers 1 to 0.733, then the state jumps from 0 to 2 and
// the fade-out adds 0.04.
TEST(ScrollerFade, FadeOutCanFollowTheFadeInDirectly) {
  ScrollState s = started();
  scroller_advance(&s, 1.0f, 196224);
  EXPECT_EQ(2, s.scroll_fade_state);
  EXPECT_NEAR(1.0f - 0.26666668f + 0.04f, s.scroll_fade_alpha, 1e-5f);
}

using ScrollerGl = GlTest;

// The photograph is 640 pixels wide with three bytes per pixel, its rows counted the same way as
// gl_test_pixel's.
static Rgb photo_pixel(int x, int y) {
  const unsigned char *p = photo_image + (y * 640 + x) * 3;
  return Rgb{p[0], p[1], p[2]};
}

// The effect's own state runs on through the calls below, as it does in the demo.
TEST_F(ScrollerGl, PhotographFadesInAndOut) {
  ASSERT_EQ(1, pictures_load());
  fx_scroller(169755, 0, 169755, 0, 16);
  EXPECT_TRUE(rgb_near(gl_test_pixel(400, 300), Rgb{0, 0, 0}));
  EXPECT_TRUE(rgb_near(gl_test_pixel(100, 300), Rgb{0, 0, 0}));
  // A single 4 s frame outlasts the 3.75 s fade-in, so the photograph must show undimmed.
  fx_scroller(173755, 0, 169755, 4000, 4000);
  for (int y = 0; y < 480; y += 37)
    for (int x = 250; x < 640; x += 41)
      EXPECT_TRUE(rgb_near(gl_test_pixel(x, y), photo_pixel(x, y))) << x << ", " << y;
  EXPECT_TRUE(rgb_near(gl_test_pixel(100, 88), Rgb{255, 255, 255}));
  // 25 s at 0.04 a second bring the black quad from clear to fully opaque in this one call.
  fx_scroller(196224, 0, 169755, 26469, 25000);
  EXPECT_TRUE(rgb_near(gl_test_pixel(400, 300), Rgb{0, 0, 0}));
  EXPECT_TRUE(rgb_near(gl_test_pixel(100, 300), Rgb{0, 0, 0}));
}
