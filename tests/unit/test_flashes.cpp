// test_flashes.cpp -- the flash count on small made-up pictures: the rate, the area, the dark limit, red
#include "capture/flashes.h"
#include <gtest/gtest.h>
#include <math.h>
#include <stdlib.h>
#include <string>
#include <vector>

enum { W = 40, H = 30, FPS = 60 };

// What a made-up clip shows: every pixel one colour or another, switching every `period` frames
// (0: never), over the first `area` of the rows; `ramp` frames turn it from one to the other
// once, gradually; `noise` scatters each pixel anew each frame.
struct Clip {
  const char *name;
  unsigned char from[3], to[3];
  int period;
  double area;
  int ramp;
  int noise;
  double general, red;
};

static const Clip clips[] = {
    {"black and white at 5 Hz", {0, 0, 0}, {255, 255, 255}, 6, 1.0, 0, 0, 5, 0},
    {"black and white at 2 Hz", {0, 0, 0}, {255, 255, 255}, 15, 1.0, 0, 0, 2, 0},
    {"black and white at 5 Hz over a tenth of the screen", {0, 0, 0}, {255, 255, 255}, 6, 0.1, 0, 0, 0, 0},
    {"black and white at 5 Hz over a third of the screen", {0, 0, 0}, {255, 255, 255}, 6, 1.0 / 3, 0, 0, 5, 0},
    {"dark grey steps too small at 5 Hz", {0, 0, 0}, {60, 60, 60}, 6, 1.0, 0, 0, 0, 0},
    {"white and light grey, the darker above 0.8", {255, 255, 255}, {236, 236, 236}, 6, 1.0, 0, 0, 0, 0},
    {"dark saturated red and black at 5 Hz", {0, 0, 0}, {120, 0, 0}, 6, 1.0, 0, 0, 0, 5},
    {"bright red and black at 5 Hz", {0, 0, 0}, {255, 0, 0}, 6, 1.0, 0, 0, 5, 5},
    {"orange: a general flash, not a red one", {0, 0, 0}, {120, 100, 0}, 6, 1.0, 0, 0, 5, 0},
    {"one fade from black to white: half a flash", {0, 0, 0}, {255, 255, 255}, 0, 1.0, 30, 0, 0.5, 0},
    {"grey scattered anew each frame", {0, 0, 0}, {255, 255, 255}, 0, 1.0, 0, 1, 0, 0},
};

static void clip_frame(const Clip &clip, int k, std::vector<unsigned char> *rgb) {
  double mix = 0;
  if (clip.period > 0) mix = (k / clip.period) % 2;
  if (clip.ramp > 0) mix = fmin(1.0, fmax(0.0, (k - FPS) / (double)clip.ramp));
  for (int y = 0; y < H; y++)
    for (int x = 0; x < W; x++) {
      unsigned char *pixel = &(*rgb)[((size_t)y * W + x) * 3];
      double m = y < clip.area * H ? mix : 0;
      if (clip.noise) m = rand() % 256 / 255.0;
      for (int c = 0; c < 3; c++) pixel[c] = (unsigned char)lround(clip.from[c] + (clip.to[c] - clip.from[c]) * m);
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
