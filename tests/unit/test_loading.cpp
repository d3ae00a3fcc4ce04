// test_loading.cpp -- the loading loop: a step after each shown frame, the bar, the text, the fade, early exits
#include "assets/assets.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include "runtime/driver.h"
#include "runtime/loading.h"
#include "tests/support/gl_fixture.h"
#include "runtime/demo.h"
#include "runtime/test_hooks.h"
#include "platform/platform_test.h"
#include <stdlib.h>
#include <vector>

namespace {

enum { STEPS = 9, WIDTH = 640, HEIGHT = 480 };

typedef std::vector<unsigned char> Frame;  // RGB, bottom row first as GL reads it

// What one loading run did, filled in by the test steps and the frame hook.
struct LoadingRun {
  int fail_at;               // the step that returns 0, or -1
  int escape_at;             // the step during which Esc is pressed, or -1
  int keep_frames;           // 1 to keep a copy of every frame shown
  int frames;                // frames drawn so far
  int shown_before[STEPS];   // frames drawn when each step ran; -1 for a step that never ran
  std::vector<Frame> shots;  // the frames, when kept
};

LoadingRun run;

template <int I>
int test_step(void) {
  run.shown_before[I] = run.frames;
  if (I == run.escape_at) window_post_event(WINDOW_EVENT_ESCAPE);
  return I != run.fail_at;
}

PrecalcFn test_steps[STEPS] = {test_step<0>, test_step<1>, test_step<2>, test_step<3>, test_step<4>,
                               test_step<5>, test_step<6>, test_step<7>, test_step<8>};
PrecalcList test_list = {STEPS, test_steps};

void record_frame(void) {
  run.frames++;
  if (!run.keep_frames) return;
  Frame frame(WIDTH * HEIGHT * 3);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, frame.data());
  run.shots.push_back(frame);
}

// The red channel at (x, y) from the top-left corner; the loading screen is grey throughout.
int level(const Frame &frame, int x, int y) { return frame[((HEIGHT - 1 - y) * WIDTH + x) * 3]; }

int bar_pixels(const Frame &frame) {
  int count = 0;
  for (int x = 0; x < WIDTH; x++) count += level(frame, x, 240) > 0;
  return count;
}

static const char *const expected_lines[] = {
    "The amusing part is the fact that this screen is here for such a short",
    "time. The other problem, of course, is that you probably won't have",
    "enough time to read this so why bother writing anything here at all?",
    "And just what the fuck does a turaffe look like, anyway?",
};

// The unfaded picture: white text from column 2 on rows 2 to 5 and a white bar of the given width.
int expected_level(int x, int y, int bar_width) {
  if (y >= 200 && y < 280 && x < bar_width) return 255;
  int line = y / 16 - 2, column = x / 8 - 2;
  if (line < 0 || line > 3 || column < 0 || column >= (int)strlen(expected_lines[line])) return 0;
  unsigned char c = (unsigned char)expected_lines[line][column];
  return ((font_bitmap[16 * c + y % 16] >> (7 - x % 8)) & 1) ? 255 : 0;
}

// Pixels of the frame off by more than 3 levels from expected_level scaled by fraction.
int mismatches(const Frame &frame, int bar_width, double fraction) {
  int count = 0;
  for (int y = 0; y < HEIGHT; y++)
    for (int x = 0; x < WIDTH; x++) count += abs(level(frame, x, y) - expected_level(x, y, bar_width) * fraction) > 3;
  return count;
}

class LoadingTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    static int built;
    if (!built) { ASSERT_EQ(font_build(), 1); }
    built = 1;
    start_run(-1, -1, 0);
    loading_frame_hook = record_frame;
  }
  void start_run(int fail_at, int escape_at, int keep_frames) {
    run = LoadingRun();
    run.fail_at = fail_at;
    run.escape_at = escape_at;
    run.keep_frames = keep_frames;
    for (int &shown : run.shown_before) shown = -1;
    quit_flag = 0;
  }
  void TearDown() override {
    loading_frame_hook = nullptr;
    quit_flag = 0;
  }
};

TEST_F(LoadingTest, StepsRunOneAfterEachShownFrameUntilTheEndOrQuit) {
  struct Case {
    const char *name;
    int fail_at, escape_at;
    int result, quit, frames, last_step;
  };
  static const Case cases[] = {
      {"clean run", -1, -1, 1, 0, 73, 8},          // 9 loading frames, 64 fade frames
      {"step 4 fails", 4, -1, 0, 1, 5, 4},         // steps 5 to 8 never run
      {"first step fails", 0, -1, 0, 1, 1, 0},
      {"last step fails", 8, -1, 0, 1, 9, 8},      // no fade frame
      {"Esc during step 3", -1, 3, 1, 1, 4, 3},    // no further frame or step
      {"Esc during the last step", -1, 8, 1, 1, 9, 8},   // no fade frame
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start_run(c.fail_at, c.escape_at, 0);
    EXPECT_EQ(loading_run(&test_list), c.result);
    EXPECT_EQ(quit_flag, c.quit);
    EXPECT_EQ(run.frames, c.frames);
    for (int i = 0; i < STEPS; i++) EXPECT_EQ(run.shown_before[i], i <= c.last_step ? i + 1 : -1) << "step " << i;
  }
}

TEST_F(LoadingTest, FirstFrameShowsTheTextAndNoBar) {
  start_run(-1, -1, 1);
  loading_run(&test_list);
  ASSERT_EQ(run.shots.size(), 73u);
  EXPECT_EQ(mismatches(run.shots[0], 0, 1.0), 0);
}

TEST_F(LoadingTest, BarGrowsByOneNinthOfTheWidthPerStep) {
  start_run(-1, -1, 1);
  loading_run(&test_list);
  ASSERT_EQ(run.shots.size(), 73u);
  for (int k = 0; k < 73; k++) {
    double width = k < STEPS ? k * 640.0 / STEPS : 640.0;
    EXPECT_NEAR(bar_pixels(run.shots[k]), width, 1.0) << "frame " << k;
  }
  const Frame &full = run.shots[STEPS];
  EXPECT_EQ(level(full, 639, 200), 255);
  EXPECT_EQ(level(full, 639, 279), 255);
  EXPECT_EQ(level(full, 0, 199), 0);
  EXPECT_EQ(level(full, 0, 280), 0);
}

// Fade frame j (from 0) shows the full picture at (64 - j) / 64 of its brightness.
TEST_F(LoadingTest, FadeDimsTheFullPictureBy64thsDownToOne64th) {
  start_run(-1, -1, 1);
  loading_run(&test_list);
  ASSERT_EQ(run.shots.size(), 73u);
  for (int j = 0; j < 64; j++) EXPECT_EQ(mismatches(run.shots[STEPS + j], 640, (64 - j) / 64.0), 0) << "fade frame " << j;
  EXPECT_EQ(level(run.shots[72], 320, 240), 4);  // 255 / 64
}

TEST_F(LoadingTest, LeavesNoGlStateBehind) {
  loading_run(&test_list);
  EXPECT_FALSE(glIsEnabled(GL_BLEND));
  EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
  EXPECT_FALSE(glIsEnabled(GL_COLOR_MATERIAL));
  EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
  EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
  GLint shade = 0, mode = 0;
  glGetIntegerv(GL_SHADE_MODEL, &shade);
  glGetIntegerv(GL_MATRIX_MODE, &mode);
  EXPECT_EQ(shade, GL_SMOOTH);
  EXPECT_EQ(mode, GL_MODELVIEW);
}

}  // namespace
