// test_sound_clock.cpp -- the music position's rules for every output: a deadline for readings, a loss at any time, the end of the music
#include "platform/desktop/sound_clock.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

enum { TOTAL_MS = 60000, READ_EVERY_MS = 10 };

// What an output does in a case, told as a series of steps over time.
enum Output { NEVER_READS, STOPS_READING, LOST_BEFORE_START, END_HANDED, READS_AFTER_LOST };

struct ClockCase {
  const char *name;
  Output output;
  double for_s;          // how long the position is read for
  const char *line;      // the one line said, "" for none
  double lag_ms;         // how far behind the clock the position ends, within 30 ms
};

static const ClockCase clock_cases[] = {
    // No reading ever: 0 for the deadline, then the clock's pace from 0.
    {"never reads", NEVER_READS, 2.5, "xmas2004: the sound server does not answer; playing on in silence, in time\n",
     1000},
    // Readings for 0.5 s, then none: the position runs on from the last and never stops.
    {"stops reading", STOPS_READING, 2.5,
     "xmas2004: the sound server does not answer; playing on in silence, in time\n", 0},
    {"lost before the start", LOST_BEFORE_START, 1.5,
     "xmas2004: the sound server went away; playing on in silence, in time\n", 0},
    // The music's end handed over, the output then silent: the position runs on, said on no line.
    {"end handed", END_HANDED, 2.5, "", 0},
    // An output that reads again after it was given up on is not followed.
    {"reads after it was lost", READS_AFTER_LOST, 1.5,
     "xmas2004: the sound server went away; playing on in silence, in time\n", 0},
};

static const ClockCase *clock_case;

static double seconds_now(void) { return sound_clock_now_ns() * 1e-9; }

// In a child: plays the case, reading the position every 10 ms. Reports the longest the position
// stood still over reads once it moved, in ms, its largest step beyond the clock's, its lag behind
// the clock since the start at the end, how often the output was to be silenced, and stderr's path.
static void clock_run(char *line, size_t size) {
  std::string stderr_path = temp_dir() + "/stderr.txt";
  freopen(stderr_path.c_str(), "w", stderr);
  Output output = clock_case->output;
  if (output == LOST_BEFORE_START) sound_clock_lost();
  sound_clock_start();
  double start = seconds_now(), last_at = start, moved_at = start, stall = 0, step = 0;
  uint32_t last_ms = 0;
  int silenced = 0;
  while (seconds_now() - start < clock_case->for_s) {
    double at = seconds_now();
    int reading = (output == STOPS_READING || output == END_HANDED || output == READS_AFTER_LOST) &&
                  (at - start < 0.5 || output == READS_AFTER_LOST);
    if (output == READS_AFTER_LOST && at - start >= 0.5) sound_clock_lost();
    if (output == END_HANDED && at - start >= 0.5) sound_clock_end_handed();
    // A stream behind by 200 ms, or far ahead once it should have been left alone.
    int64_t heard_us = (int64_t)((at - start) * 1e6) - 200000;
    if (output == READS_AFTER_LOST && at - start >= 0.5) heard_us += 5000000;
    if (reading) sound_clock_publish(heard_us < 0 ? 0 : heard_us, sound_clock_now_ns());
    uint32_t ms = sound_clock_position_ms(TOTAL_MS, 0);
    silenced += sound_clock_silence_due();
    if (ms != last_ms && last_ms > 0) stall = std::max(stall, (last_at - moved_at) * 1000.0);
    if (last_ms > 0) step = std::max(step, (ms - last_ms) - (at - last_at) * 1000.0);
    if (ms != last_ms) moved_at = at;
    last_ms = ms;
    last_at = at;
    usleep(READ_EVERY_MS * 1000);
  }
  // Measured at the last read, not after the sleep that followed it, which a busy machine stretches.
  double lag = (last_at - start) * 1000.0 - last_ms;
  fflush(stderr);
  snprintf(line, size, "%.1f %.1f %.1f %d %s", stall, step, lag, silenced, stderr_path.c_str());
}

// Whatever the output does, the position moves at the clock's pace once it has started, never
// stands still or jumps, and one line says why when the output is left, which is silenced once.
TEST(SoundClock, ThePositionAlwaysMovesAndSaysOnceWhenItLeavesTheOutput) {
  for (const ClockCase &c : clock_cases) {
    clock_case = &c;
    std::string line = child_line(clock_run, 30);
    double stall = -1, step = -1, lag = -1;
    int silenced = -1;
    char stderr_path[200] = {0};
    ASSERT_EQ(sscanf(line.c_str(), "%lf %lf %lf %d %199s", &stall, &step, &lag, &silenced, stderr_path), 5)
        << c.name << line;
    printf("%s: stood still %.1f ms, stepped %.1f ms beyond the clock, %.1f ms behind\n", c.name,
           stall, step, lag);
    if (c.output != NEVER_READS) {
      EXPECT_LE(stall, 30) << c.name;  // never the deadline's second
    }
    EXPECT_LE(step, 30) << c.name;
    EXPECT_NEAR(lag, c.lag_ms + (c.output == NEVER_READS || c.output == LOST_BEFORE_START ? 0 : 200), 60)
        << c.name;
    EXPECT_EQ(file_bytes(stderr_path), c.line) << c.name;
    EXPECT_EQ(silenced, c.line[0] != 0 ? 1 : 0) << c.name;  // the output left is silenced, once
  }
}
