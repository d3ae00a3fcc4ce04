// test_feedback.cpp -- the layer stack drawn from buffer 1 onto the window, frame after frame
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "runtime/arena.h"
#include "runtime/timeline.h"
#include "scenes/feedback.h"
#include "tests/support/gl_fixture.h"
#include <stdio.h>

using FeedbackTest = RttTest;

// Buffer pixels from its bottom-left corner, through identity-based 0..512 coordinates.
static void buffer_coordinates(void) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, 512, 0, 512, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glDisable(GL_BLEND);
  glDisable(GL_TEXTURE_2D);
}

static void buffer_rect(int x0, int y0, int x1, int y1, float r, float g, float b) {
  glColor4f(r, g, b, 1.0f);
  glRectf((float)x0, (float)y0, (float)x1, (float)y1);
}

// A 64-texel blue frame around four quadrants: red top-left, green top-right, yellow
// bottom-left, white bottom-right (GL's y grows upwards, so the top is y >= 256).
static void buffer_draw_pattern(void) {
  buffer_coordinates();
  buffer_rect(0, 0, 512, 512, 0, 0, 1);
  buffer_rect(64, 256, 256, 448, 1, 0, 0);
  buffer_rect(256, 256, 448, 448, 0, 1, 0);
  buffer_rect(64, 64, 256, 256, 1, 1, 0);
  buffer_rect(256, 64, 448, 256, 1, 1, 1);
}

struct Probe {
  int x, y;  // window pixel from the top-left
  Rgb expected;
};

static const Rgb red = {255, 0, 0}, green = {0, 255, 0}, yellow = {255, 255, 0};
static const Rgb white = {255, 255, 255}, blue = {0, 0, 255};

// One layer, unturned: the image's frame ends 80 pixels in from the sides and 60 from top and
// bottom, and the quadrants meet at the window's centre, so the image spans the window exactly.
static const Probe first_layer[] = {
    {200, 150, red},    {440, 150, green}, {200, 330, yellow}, {440, 330, white},
    {77, 150, blue},    {83, 150, red},    {557, 150, green},  {563, 150, blue},
    {200, 57, blue},    {200, 63, red},    {200, 417, yellow}, {200, 423, blue},
    {317, 150, red},    {323, 150, green}, {200, 237, red},    {200, 243, yellow},
};

// Sixteen layers, twist 0: every layer shares the centre and axes; the frame's inner edge of
// layer k lies 0.75 k pixels further out, so these pixels see the same colour in all of them.
static const Probe zoom_halo[] = {
    {200, 150, red},  {440, 150, green}, {200, 330, yellow}, {440, 330, white},
    {60, 150, blue},  {90, 150, red},    {550, 150, green},  {580, 150, blue},
    {200, 40, blue},  {200, 70, red},    {317, 150, red},    {323, 150, green},
};

// One layer turned 180 degrees: the quadrants trade corners.
static const Probe half_turn[] = {
    {200, 150, white}, {440, 150, yellow}, {200, 330, green}, {440, 330, red},
};

// Two layers, 180 degrees each: the second (alpha 0.5) is turned back to upright over the first.
static const Probe two_half_turns[] = {
    {200, 150, {255, 128, 128}}, {440, 150, {128, 255, 0}},
    {200, 330, {128, 255, 0}}, {440, 330, {255, 128, 128}},
};

struct StackCase {
  const char *what;
  int layers;
  float alpha_step;
  float twist;
  const Probe *probes;
  int probe_count;
};

#define PROBES(table) table, (int)(sizeof table / sizeof table[0])
static const StackCase stack_cases[] = {
    {"first layer", 1, 1.0f, 0.0f, PROBES(first_layer)},
    {"zoom halo", 16, 0.0625f, 0.0f, PROBES(zoom_halo)},
    {"half turn", 1, 1.0f, 180.0f, PROBES(half_turn)},
    {"two half turns", 2, 0.5f, 180.0f, PROBES(two_half_turns)},
};

TEST_F(FeedbackTest, LayerStackPlacesTheImage) {
  for (const StackCase &c : stack_cases) {
    gl_test_state_reset();
    fx_clear(0, 0, 0, 0, 0);
    buffer_draw_pattern();
    feedback_layers_draw(c.layers, c.alpha_step, c.twist);
    EXPECT_EQ(rtt_current, 0) << c.what;
    for (int i = 0; i < c.probe_count; i++) {
      const Probe &p = c.probes[i];
      EXPECT_TRUE(rgb_near(gl_test_pixel(p.x, p.y), p.expected)) << c.what << " at " << p.x << "," << p.y;
    }
  }
}

// Resident memory in pages, from /proc; 0 when it cannot be read.
static long resident_pages(void) {
  long size = 0, resident = 0;
  FILE *f = fopen("/proc/self/statm", "r");
  if (f == NULL) return 0;
  if (fscanf(f, "%ld %ld", &size, &resident) != 2) resident = 0;
  fclose(f);
  return resident;
}

// Each frame fills buffer 1 with a new colour; the window must show that colour at once, in
// every layer and every mipmap level, and the loop must not keep taking memory.
TEST_F(FeedbackTest, EveryFrameShowsThatFramesImage) {
  long resident_at_20 = 0;
  for (int frame = 0; frame < 100; frame++) {
    Rgb colour = {30 + frame * 37 % 200, 30 + frame * 91 % 200, 30 + frame * 53 % 200};
    int music_ms = 98028 + frame * 16;
    fx_clear(music_ms, 0, 98028, frame * 16, 16);
    buffer_coordinates();
    buffer_rect(0, 0, 512, 512, colour.r / 255.0f, colour.g / 255.0f, colour.b / 255.0f);
    rtt_note_drawn();  // as every effect that draws into the buffer does
    if (frame % 2 == 0) fx_feedback_16(music_ms, 0, 98028, frame * 16, 16);
    else fx_feedback_32(music_ms, 0, 98028, frame * 16, 16);
    EXPECT_TRUE(rgb_near(gl_test_pixel(320, 240), colour)) << "frame " << frame;
    EXPECT_TRUE(rgb_near(gl_test_pixel(250, 180), colour)) << "frame " << frame;
    EXPECT_TRUE(rgb_near(gl_test_pixel(410, 310), colour)) << "frame " << frame;
    if (frame == 20) resident_at_20 = resident_pages();
  }
#ifndef __SANITIZE_ADDRESS__  // the sanitizer holds freed blocks back; its leak check stands in
  long grown_kib = (resident_pages() - resident_at_20) * 4;
  EXPECT_LT(grown_kib, 8192) << "80 frames took " << grown_kib << " KiB more";
#else
  (void)resident_at_20;
#endif
}

static int effect_composites(EffectFn effect) { return effect == fx_feedback_16 || effect == fx_feedback_32; }

// The layers trust that buffer 1 was cleared since it was last shown: fx_clear comes before
// them in every entry that has them.
TEST(FeedbackTimeline, EveryEntryWithLayersClearsFirst) {
  ASSERT_EQ(arena_init(), 1);
  const SceneEntry *entries = timeline_build();
  ASSERT_NE(entries, nullptr);
  for (const SceneEntry *entry = entries; entry->effect_count != 0; entry++) {
    for (uint32_t i = 0; i < entry->effect_count; i++) {
      if (!effect_composites(entry->effects[i])) continue;
      EXPECT_EQ(entry->effects[0], fx_clear) << "entry from " << entry->start_ms;
    }
  }
}

// 1 when the current target's 512x512 pixels are all black, their alpha aside.
static int current_buffer_black(void) {
  static unsigned char rgb[512 * 512 * 3];
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, 512, 512, GL_RGB, GL_UNSIGNED_BYTE, rgb);
  for (unsigned i = 0; i < sizeof rgb; i++)
    if (rgb[i] != 0) return 0;
  return 1;
}

// The layers are left out while nothing was noted drawn into buffer 1, so every effect that
// draws more than black into it must say so. Each effect that an entry runs before its layers
// plays alone through the entry at 10 frames a second, on the buffer just cleared; whenever it
// leaves the buffer un-noted, the buffer must still hold only the black it was cleared to.
TEST_F(FeedbackTest, EachEffectNotesTheBufferDrawnWheneverItDrawsMoreThanBlack) {
  ASSERT_EQ(arena_init(), 1);
  ASSERT_NE(precalc_list_build(), nullptr);
  const SceneEntry *entries = timeline_build();
  ASSERT_NE(entries, nullptr);
  ASSERT_EQ(font_build(), 1);
  for (uint32_t step = 1; step < precalc_list->count; step++)  // all but the music's
    ASSERT_NE(precalc_list->steps[step](), 0) << "precalc step " << step;
  int noted = 0, unnoted = 0;
  for (const SceneEntry *entry = entries; entry->effect_count != 0; entry++) {
    if (entry->effects[0] != fx_clear) continue;
    for (uint32_t i = 1; i < entry->effect_count && !effect_composites(entry->effects[i]); i++)
      for (uint32_t ms = entry->start_ms; ms < entry[1].start_ms; ms += 100) {
        fx_clear((int)ms, 0, (int)entry->start_ms, (int)ms, 100);
        entry->effects[i]((int)ms, 0, (int)entry->start_ms, (int)ms, 100);
        ASSERT_EQ(rtt_current, 1);
        if (rtt_drawn(1)) {
          noted++;
          continue;
        }
        unnoted++;
        ASSERT_TRUE(current_buffer_black()) << "effect " << i << " of the entry from " << entry->start_ms << " at " << ms;
      }
  }
  EXPECT_GT(noted, 0);
  EXPECT_GT(unnoted, 0);  // the effects' gates left some frames black, so the check saw them
  rtt_select(0);
}
