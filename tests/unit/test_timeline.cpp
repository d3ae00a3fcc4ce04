// test_timeline.cpp -- the built tables and the main loop's rules for moving through them
#include "runtime/arena.h"
#include "runtime/clock.h"
#include "runtime/driver.h"
#include "runtime/music.h"
#include "runtime/timeline.h"
#include "platform/platform.h"
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"
#include "sync/sync.h"
#include "tests/support/gl_fixture.h"
#include "runtime/demo.h"
#include "platform/platform_test.h"
#include "runtime/frame.h"
#include <math.h>
#include <string>
#include <vector>

// Checks the tables that drive the demo and the loop that walks them. TablesTest sets up the arena
// the table builders draw on and tests building, lookup and single steps. MainLoopTest adds the GL
// window, music and clock, and runs main_loop on a small table whose effects append a line to
// calls. One of those effects also sets the music position for the next frame, so script decides
// the loop's path frame by frame. These records are shared by the whole program and must be reset
// before each run.
class TablesTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(arena_init(), 1); }
  void TearDown() override { arena_release(); }
};

TEST_F(TablesTest, PrecalcListHasNineStepsMusicFirst) {
  PrecalcList *list = precalc_list_build();
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->count, 9u);
  EXPECT_EQ(list->steps[0], (PrecalcFn)music_open);
  EXPECT_EQ(list->steps[1], (PrecalcFn)sync_reset);
  EXPECT_EQ(list->steps[2], (PrecalcFn)pictures_load);
  // Building also leaves the global precalc_list pointing at the new list.
  EXPECT_EQ(precalc_list, list);
}

TEST_F(TablesTest, TimelineHasTwentyOneEntriesEndingInTheClosingOne) {
  // An entry lasts until the next one's start: entry 1 runs from 9737 to 18506 ms with 4 effects.
  // The closing entry has none, and its start is the end of the timeline.
  const uint32_t starts[] = {0,      9737,   18506,  41695,  68792,  98028,  110278,
                               127115, 129338, 132516, 134313, 138316, 140523, 143717,
                               145515, 149515, 151726, 154918, 156714, 169755, 222039};
  const uint32_t counts[] = {7, 4, 6, 3, 4, 4, 2, 5, 3, 5, 2, 5, 4, 4, 4, 5, 4, 5, 4, 1, 0};
  // Without these checks a changed entry count would make the loop read past the arrays or leave
  // entries unchecked.
  static_assert(sizeof starts / sizeof starts[0] == TIMELINE_ENTRIES, "the shape the others read");
  static_assert(sizeof counts / sizeof counts[0] == TIMELINE_ENTRIES, "the shape the others read");
  SceneEntry *entries = timeline_build();
  ASSERT_NE(entries, nullptr);
  for (int k = 0; k < TIMELINE_ENTRIES; k++) {
    EXPECT_EQ(entries[k].start_ms, starts[k]) << k;
    EXPECT_EQ(entries[k].effect_count, counts[k]) << k;
  }
  EXPECT_EQ(entries[TIMELINE_SCENES].start_ms, (uint32_t)TIMELINE_END_MS);
  EXPECT_EQ(entries[TIMELINE_SCENES].effects, nullptr);
  EXPECT_EQ(entries[TIMELINE_SCENES - 1].effects[0], (EffectFn)fx_scroller);
}

TEST_F(TablesTest, RunningOutOfArenaGivesNull) {
  // Uses up the arena but for about 16 bytes, too few for either table.
  ASSERT_NE(arena_alloc(scratch_arena.remaining - 16), nullptr);
  EXPECT_EQ(timeline_build(), nullptr);
  EXPECT_EQ(precalc_list_build(), nullptr);
}

// A small timeline whose effects record what they were called with.
static std::vector<std::string> calls;
// The line is the name, music time, entry start, elapsed and frame time, parted by single spaces;
// later tests cut and scan it by that layout.
static void record(const char *name, int music_ms, int start, int elapsed, int frame) {
  calls.push_back(std::string(name) + " " + std::to_string(music_ms) + " " + std::to_string(start) + " " +
                  std::to_string(elapsed) + " " + std::to_string(frame));
}
static void fx_a(int m, int r, int s, int e, int f) { record("a", m, s, e, f); }
static void fx_b(int m, int r, int s, int e, int f) { record("b", m, s, e, f); }
static void fx_c(int m, int r, int s, int e, int f) { record("c", m, s, e, f); }

// The packed form is the number of entries, then for each its start, its effect count and that
// many function pointers. The closing entry, at 300, has a count of 0.
static const intptr_t test_table[] = {
    4,
    0,   2, (intptr_t)fx_a, (intptr_t)fx_b,
    100, 1, (intptr_t)fx_b,
    200, 1, (intptr_t)fx_c,
    300, 0,
};

TEST_F(TablesTest, SceneAdvanceTakesOneStepPerFrameAtMost) {
  const SceneEntry *first = timeline_unpack(test_table);
  struct Case { uint32_t from; uint32_t music_ms; uint32_t to; };
  // From entry 0, time 250 already lies past entry 2's start at 200, yet one call moves only to
  // entry 1. A start is inclusive, and the closing entry stays where it is.
  const Case cases[] = {
      {0, 99, 0}, {0, 100, 1}, {0, 250, 1}, {1, 250, 2}, {2, 299, 2}, {2, 300, 3}, {3, 5000, 3},
      {0, 0xFFFFFFFFu, 1},  // compared unsigned: a huge time is late, not early
  };
  for (const Case &c : cases) EXPECT_EQ(scene_advance(first + c.from, c.music_ms), first + c.to) << c.music_ms;
}

TEST_F(TablesTest, SceneAtFindsTheEntryHoldingATime) {
  const SceneEntry *first = timeline_unpack(test_table);
  // scene_at goes straight to the right entry however far it is: 400 gives the closing entry,
  // where scene_advance would have moved one step.
  EXPECT_EQ(scene_at(first, 0), first);
  EXPECT_EQ(scene_at(first, 199), first + 1);
  EXPECT_EQ(scene_at(first, 200), first + 2);
  EXPECT_EQ(scene_at(first, 400), first + 3);
}

TEST_F(TablesTest, EffectsSeeTheTableStartNotTheMusicTime) {
  const SceneEntry *first = timeline_unpack(test_table);
  calls.clear();
  // The arguments are music 150, elapsed 140 and frame 16; the start of 100 that the effect sees
  // comes from the entry.
  scene_run(first + 1, 150, 140, 16);
  scene_run(first + 3, 300, 290, 16);  // the closing entry calls nothing
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_EQ(calls[0], "b 150 100 140 16");
}

TEST(FrameRules, RefreshRatesBelowSixtyGiveSixty) {
  struct Case { double hz; double period; };
  // NaN fails every ordered comparison, so this row checks that an unusable rate also ends at 60.
  const Case cases[] = {{0, 1 / 60.0}, {1, 1 / 60.0}, {59, 1 / 60.0}, {60, 1 / 60.0}, {85, 1 / 85.0}, {100, 1 / 100.0}, {NAN, 1 / 60.0}};
  for (const Case &c : cases) EXPECT_DOUBLE_EQ(frame_period_for(c.hz), c.period) << c.hz;
}

TEST(FrameRules, FrameTimesAreTruncatedToWholeMilliseconds) {
  // 16.9 ms becomes 16; a frame shorter than a millisecond counts as 0.
  EXPECT_EQ(frame_ms_from_seconds(0.0169), 16);
  EXPECT_EQ(frame_ms_from_seconds(0.0), 0);
  EXPECT_EQ(frame_ms_from_seconds(0.0009999), 0);
  EXPECT_EQ(frame_ms_from_seconds(1.5), 1500);
}

// The main loop on a virtual music clock: each frame's first effect sets the time the next
// frame's music position will report.
static std::vector<uint32_t> script;
// Number of the frame being run, as fx_clock is called once in each.
static size_t script_frame;
static int escape_at_frame = -1;
static void fx_clock(int m, int r, int s, int e, int f) {
  record("clock", m, s, e, f);
  if ((int)script_frame == escape_at_frame) window_post_event(WINDOW_EVENT_ESCAPE);
  script_frame++;
  // Past the end of script the time jumps to 100000, beyond the closing start, so the loop still
  // steps to the end and stops.
  null_sound_set_ms(script_frame < script.size() ? script[script_frame] : 100000);
}

// fx_clock leads each entry that has effects, to keep the virtual clock moving; the second
// effect's letter tells which entry ran.
static const intptr_t loop_table[] = {
    4,
    0,   2, (intptr_t)fx_clock, (intptr_t)fx_a,
    100, 2, (intptr_t)fx_clock, (intptr_t)fx_b,
    200, 2, (intptr_t)fx_clock, (intptr_t)fx_c,
    300, 0,
};

// script is not reset here: a test assigns it and sets the sound to its first time before calling
// main_loop.
class MainLoopTest : public GlTest {
 protected:
  void SetUp() override {
    GlTest::SetUp();
    ASSERT_EQ(arena_init(), 1);
    ASSERT_EQ(music_open(), 1);
    music_play();
    calls.clear();
    script_frame = 0;
    escape_at_frame = -1;
    // quit_flag and frame_period outlive a test, so both are cleared; a period of 0 leaves the
    // pacing nothing to wait for.
    quit_flag = 0;
    frame_period = 0;
    clock_start();
  }
  void TearDown() override {
    music_close();
    arena_release();
    quit_flag = 0;
  }
  // Keeps only the text before the first space, so order can be compared without the real, varying
  // frame times.
  std::vector<std::string> names() {
    std::vector<std::string> out;
    for (const std::string &call : calls) out.push_back(call.substr(0, call.find(' ')));
    return out;
  }
};

TEST_F(MainLoopTest, JumpOverTwoStartsRunsTheSkippedEntryForOneFrame) {
  // Frame 0 runs entry 0, frame 1 at 250 only reaches entry 1, frame 2 still at 250 reaches entry
  // 2, and 300 then ends the loop.
  script = {0, 250, 250, 300};
  null_sound_set_ms(script[0]);
  main_loop(timeline_unpack(loop_table));
  const std::vector<std::string> expected = {"clock", "a", "clock", "b", "clock", "c"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(calls[0], "clock 0 0 0 0");  // the first frame sees no elapsed or frame time
  // Only the music time and start are compared; the elapsed and frame times after them are real.
  EXPECT_EQ(calls[2].substr(0, 14), "clock 250 100 ");
}

TEST_F(MainLoopTest, EqualTimeAdvancesInThatFrame) {
  script = {0, 100, 200, 300};
  null_sound_set_ms(script[0]);
  main_loop(timeline_unpack(loop_table));
  const std::vector<std::string> expected = {"clock", "a", "clock", "b", "clock", "c"};
  EXPECT_EQ(names(), expected);
}

TEST_F(MainLoopTest, EscapeFinishesTheCurrentFrameAndStartsNoOther) {
  // These times all stay below 100, so the table would not leave entry 0 and only Escape can end
  // the run here.
  script = {0, 10, 20, 30, 40, 50};
  escape_at_frame = 1;  // queued during frame 1, seen by frame 2's event pump
  null_sound_set_ms(script[0]);
  main_loop(timeline_unpack(loop_table));
  const std::vector<std::string> expected = {"clock", "a", "clock", "a", "clock", "a"};
  EXPECT_EQ(names(), expected);
  EXPECT_EQ(quit_flag, 1);
}

TEST_F(MainLoopTest, ClosingTheWindowEndsLikeEscapeAndOtherKeysDoNothing) {
  script = {0, 10, 20, 300};
  null_sound_set_ms(script[0]);
  window_post_event(WINDOW_EVENT_OTHER_KEY);
  main_loop(timeline_unpack(loop_table));
  EXPECT_EQ(quit_flag, 0);
  // The time 300 moves on only to entry 1; script is then used up, so the next frame reaches entry
  // 2 and the one after it ends: five frames of two calls.
  EXPECT_EQ(calls.size(), 10u);  // three frames of entry 0, one of 1, one of 2
  calls.clear();
  window_post_event(WINDOW_EVENT_CLOSE);
  // The second run needs the frame number and the clock back at the start.
  script_frame = 0;
  null_sound_set_ms(0);
  main_loop(timeline_unpack(loop_table));
  EXPECT_EQ(quit_flag, 1);
  EXPECT_EQ(names(), (std::vector<std::string>{"clock", "a"}));
}

TEST_F(MainLoopTest, ElapsedTimeIsTheSumOfEarlierWholeFrameTimes) {
  script = {0, 10, 20, 300};
  frame_period = 0.005;
  null_sound_set_ms(script[0]);
  main_loop(timeline_unpack(loop_table));
  int elapsed = 0;
  // Each frame records two lines, so the even ones are fx_clock's. Frame times of 0, 5 and 6 must
  // give elapsed times of 0, 5 and 11.
  for (size_t i = 0; i < calls.size(); i += 2) {
    int music, start, e, f;
    ASSERT_EQ(sscanf(calls[i].c_str(), "clock %d %d %d %d", &music, &start, &e, &f), 4);
    if (i > 0) {
      EXPECT_GE(f, 5);  // the pacing waits out the period
    }
    elapsed += f;  // a frame's own frame_ms is already part of its elapsed_ms
    EXPECT_EQ(e, elapsed);
  }
}
