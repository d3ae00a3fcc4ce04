// test_gentle.cpp -- the gentle way to watch on made-up clips: strobes held to three flashes a second, what is under the limit left as drawn
#include "capture/flashes.h"
#include "runtime/gentle.h"
#include "tests/support/gl_fixture.h"
#include <math.h>
#include <string.h>
#include <vector>

enum { W = 640, H = 480 };

// A made-up clip: the screen switching between two colours every `period` frames (0: never),
// its lower half the other way round when `halves`; `ramp` frames turn it from one colour to
// the other once, a second in.
struct GentleClip {
  const char *name;
  unsigned char from[3], to[3];
  int period, halves, ramp, fps;
  int untouched;  // under the limit: every frame shown as drawn
};

static const GentleClip gentle_clips[] = {
    {"black and white at 10 Hz", {0, 0, 0}, {255, 255, 255}, 3, 0, 0, 60, 0},
    {"black and white at 10 Hz, 144 frames a second", {0, 0, 0}, {255, 255, 255}, 7, 0, 0, 144, 0},
    {"black and white at 7.5 Hz, 30 frames a second", {0, 0, 0}, {255, 255, 255}, 2, 0, 0, 30, 0},
    {"red and black at 10 Hz", {0, 0, 0}, {255, 0, 0}, 3, 0, 0, 60, 0},
    {"dark red and black at 10 Hz: red flashes only", {0, 0, 0}, {120, 0, 0}, 3, 0, 0, 60, 0},
    {"half and half, opposite ways, at 10 Hz", {0, 0, 0}, {255, 255, 255}, 3, 1, 0, 60, 0},
    {"one fade from black to white", {0, 0, 0}, {255, 255, 255}, 0, 0, 30, 60, 1},
    {"a slow pulse at 1.5 Hz", {20, 20, 20}, {230, 230, 230}, 20, 0, 0, 60, 1},
};

static void clip_colour(const GentleClip &clip, double mix, float *rgb) {
  for (int c = 0; c < 3; c++) rgb[c] = (float)lround(clip.from[c] + (clip.to[c] - clip.from[c]) * mix) / 255.0f;
}

// Frame k of the clip, drawn into the back buffer with clears; the lower half by a scissor.
static void clip_draw(const GentleClip &clip, int k) {
  double mix = clip.period > 0 ? (k / clip.period) % 2 : 0;
  if (clip.ramp > 0) mix = fmin(1.0, fmax(0.0, (k - clip.fps) / (double)clip.ramp));
  float rgb[3];
  clip_colour(clip, mix, rgb);
  glClearColor(rgb[0], rgb[1], rgb[2], 1);
  glClear(GL_COLOR_BUFFER_BIT);
  if (!clip.halves) return;
  clip_colour(clip, 1 - mix, rgb);
  glEnable(GL_SCISSOR_TEST);
  glScissor(0, 0, W, H / 2);
  glClearColor(rgb[0], rgb[1], rgb[2], 1);
  glClear(GL_COLOR_BUFFER_BIT);
  glDisable(GL_SCISSOR_TEST);
}

static void frame_read(std::vector<unsigned char> *rgb) {
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, W, H, GL_RGB, GL_UNSIGNED_BYTE, rgb->data());
}

// What a run of three seconds of the clip showed, counted as the capture's --flashes counts.
struct ClipShown {
  FlashWindow drawn, shown;  // the worst seconds of the frames as drawn and as shown
  long frames_changed;       // shown otherwise than drawn
  long frames_moving;        // shown otherwise than the frame shown before
};

static ClipShown clip_run(const GentleClip &clip, int gentle) {
  long frames = 3L * clip.fps;
  std::vector<unsigned char> drawn((size_t)W * H * 3), shown(drawn.size()), before(drawn.size());
  std::vector<std::vector<unsigned char>> drawn_frames;
  ClipShown result = {};
  gentle_on = gentle;
  gentle_reset();
  flashes_start(W, H, frames);
  for (long k = 0; k < frames; k++) {
    clip_draw(clip, (int)k);
    frame_read(&drawn);
    drawn_frames.push_back(drawn);
    gentle_frame((uint32_t)(k * 1000 / clip.fps));
    frame_read(&shown);
    flashes_frame(shown.data(), k * 1000 / clip.fps);
    if (shown != drawn) result.frames_changed++;
    if (k > 0 && shown != before) result.frames_moving++;
    before.swap(shown);
  }
  gentle_on = 0;
  result.shown = flashes_worst();
  flashes_start(W, H, frames);
  for (long k = 0; k < frames; k++) flashes_frame(drawn_frames[(size_t)k].data(), k * 1000 / clip.fps);
  result.drawn = flashes_worst();
  return result;
}

TEST_F(GlTest, GentleHoldsEachClipToThreeFlashesASecond) {
  for (const GentleClip &clip : gentle_clips) {
    ClipShown run = clip_run(clip, 1);
    EXPECT_LE(run.shown.general, 3) << clip.name;
    EXPECT_LE(run.shown.red, 3) << clip.name;
    if (clip.untouched) {
      EXPECT_EQ(run.frames_changed, 0) << clip.name;
      continue;
    }
    // The strobe was past the limit, and is softened, not stopped: the picture still moves.
    EXPECT_GT(fmax(run.drawn.general, run.drawn.red), 3) << clip.name;
    EXPECT_GT(run.frames_changed, 0) << clip.name;
    EXPECT_GT(run.frames_moving, 3L * clip.fps / clip.period / 2) << clip.name;
  }
}

// Off, the frames are shown exactly as drawn, strobe or not.
TEST_F(GlTest, GentleOffLeavesEveryFrameAsDrawn) {
  ClipShown run = clip_run(gentle_clips[0], 0);
  EXPECT_EQ(run.frames_changed, 0);
  EXPECT_EQ(run.shown.general, run.drawn.general);
  EXPECT_GT(run.shown.general, 3);
}
