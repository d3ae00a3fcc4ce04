// test_flashes.cpp -- the flash count on made-up pictures: the rate, the area, areas that go opposite ways, the dark limit, red
#include "capture/flashes.h"
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>
#include <string>
#include <vector>

// The demo's size: the count takes cells of 10 x 10 pixels, fine detail blurred to its mean.
enum { W = 640, H = 480, FPS = 60 };

// What a made-up clip shows: every pixel one colour or another, switching every `period` frames
// (0: never), over the first `area` of the rows; `ramp` frames turn it from one to the other
// once, gradually; `noise` scatters each pixel anew each frame; `opposite` switches the other
// rows the other way at the same moments; the switch takes `stagger` frames to cross the area,
// band after band of rows.
struct Clip {
  const char *name;
  unsigned char from[3], to[3];
  int period;
  double area;
  int ramp;
  int noise;
  double general, red;
  int opposite, stagger;
};

static const Clip clips[] = {
    {"black and white at 5 Hz", {0, 0, 0}, {255, 255, 255}, 6, 1.0, 0, 0, 5, 0, 0, 0},
    {"black and white at 2 Hz", {0, 0, 0}, {255, 255, 255}, 15, 1.0, 0, 0, 2, 0, 0, 0},
    {"black and white at 5 Hz over a tenth of the screen", {0, 0, 0}, {255, 255, 255}, 6, 0.1, 0, 0, 0, 0, 0, 0},
    {"black and white at 5 Hz over a third of the screen", {0, 0, 0}, {255, 255, 255}, 6, 1.0 / 3, 0, 0, 5, 0, 0, 0},
    {"dark grey steps too small at 5 Hz", {0, 0, 0}, {60, 60, 60}, 6, 1.0, 0, 0, 0, 0, 0, 0},
    {"white and light grey, the darker above 0.8", {255, 255, 255}, {236, 236, 236}, 6, 1.0, 0, 0, 0, 0, 0, 0},
    {"dark saturated red and black at 5 Hz", {0, 0, 0}, {120, 0, 0}, 6, 1.0, 0, 0, 0, 5, 0, 0},
    {"bright red and black at 5 Hz", {0, 0, 0}, {255, 0, 0}, 6, 1.0, 0, 0, 5, 5, 0, 0},
    {"orange: a general flash, not a red one", {0, 0, 0}, {120, 100, 0}, 6, 1.0, 0, 0, 5, 0, 0, 0},
    {"one fade from black to white: half a flash", {0, 0, 0}, {255, 255, 255}, 0, 1.0, 30, 0, 0.5, 0, 0, 0},
    {"grey scattered anew each frame", {0, 0, 0}, {255, 255, 255}, 0, 1.0, 0, 1, 0, 0, 0, 0},
    {"half brightening while the other half darkens at 5 Hz", {0, 0, 0}, {255, 255, 255}, 6, 0.5, 0, 0, 5, 0, 1, 0},
    {"a switch crossing three eighths of the screen in three frames at 5 Hz", {0, 0, 0}, {255, 255, 255}, 6, 0.375, 0, 0, 5, 0, 0, 3},
    {"a switch crossing three eighths of the screen in six frames at 5 Hz", {0, 0, 0}, {255, 255, 255}, 6, 0.375, 0, 0, 0, 0, 0, 6},
};

// The clip's mix of its two colours in frame k on row y, 0 to 1.
static double clip_mix(const Clip &clip, int k, int y) {
  int inside = y < clip.area * H;
  if (clip.stagger > 0 && inside) k -= (int)(y * clip.stagger / (clip.area * H));
  double mix = 0;
  if (clip.period > 0) mix = (k / clip.period) % 2;
  if (clip.ramp > 0) mix = fmin(1.0, fmax(0.0, (k - FPS) / (double)clip.ramp));
  if (!inside) return clip.opposite ? 1 - mix : 0;
  return k < 0 ? 0 : mix;
}

static void clip_frame(const Clip &clip, int k, std::vector<unsigned char> *rgb) {
  for (int y = 0; y < H; y++) {
    unsigned char colour[3];
    double m = clip_mix(clip, k, y);
    for (int c = 0; c < 3; c++) colour[c] = (unsigned char)lround(clip.from[c] + (clip.to[c] - clip.from[c]) * m);
    unsigned char *pixel = &(*rgb)[(size_t)y * W * 3];
    for (int x = 0; x < W; x++, pixel += 3) {
      if (clip.noise) {
        double n = rand() % 256 / 255.0;
        for (int c = 0; c < 3; c++) pixel[c] = (unsigned char)lround(clip.from[c] + (clip.to[c] - clip.from[c]) * n);
      } else {
        memcpy(pixel, colour, 3);
      }
    }
  }
}

// Three seconds of the clip at 60 frames a second.
static FlashWindow clip_count(const Clip &clip) {
  std::vector<unsigned char> rgb((size_t)W * H * 3);
  flashes_start(W, H, 3 * FPS);
  srand(1);
  for (int k = 0; k < 3 * FPS; k++) {
    clip_frame(clip, k, &rgb);
    flashes_frame(rgb.data(), k * 1000L / FPS);
  }
  return flashes_worst();
}

TEST(Flashes, EachClipCountsItsFlashesInTheWorstSecond) {
  for (const Clip &clip : clips) {
    FlashWindow worst = clip_count(clip);
    EXPECT_EQ(worst.general, clip.general) << clip.name;
    EXPECT_EQ(worst.red, clip.red) << clip.name;
  }
}

// The report's last line names the worst window, which starts at the first of its transitions.
TEST(Flashes, TheReportEndsWithTheWorstSecond) {
  FlashWindow worst = clip_count(clips[1]);
  EXPECT_EQ(worst.start_ms, 250);  // the first change, frame 15
  FILE *out = tmpfile();
  ASSERT_NE(out, nullptr);
  ASSERT_TRUE(flashes_report(out));
  std::string text((size_t)ftell(out), '\0');
  rewind(out);
  ASSERT_EQ(fread(&text[0], 1, text.size(), out), text.size());
  fclose(out);
  std::string last = text.substr(text.rfind('\n', text.size() - 2) + 1);
  EXPECT_EQ(last, "worst second: 2 general and 0 red flashes, from 250 ms\n");
  EXPECT_NE(text.find("   0 s:  2.0 general,  0.0 red, from 250 ms\n"), std::string::npos) << text;
}
