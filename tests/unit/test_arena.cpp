// test_arena.cpp -- the scratch arena's rounding, exhaustion and zero fill
#include "runtime/arena.h"
#include <gtest/gtest.h>

// Checks the one global scratch arena through its own counters and pointers. The fixture sets the
// arena up before each of its tests and releases it afterwards, so a test may use it up or write
// to it; the release test stands outside the fixture because it releases the arena itself.
class ArenaTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_EQ(arena_init(), 1); }
  void TearDown() override { arena_release(); }
};

TEST_F(ArenaTest, RoundsEveryRequestUpToFourBytes) {
  struct Case { int request; int consumed; };
  const Case cases[] = {{0, 0}, {1, 4}, {3, 4}, {4, 4}, {5, 8}, {6, 8}, {65536, 65536}};
  for (const Case &c : cases) {
    // The cases share one arena, so each is measured from where the previous one stopped: 5 bytes
    // must move `used` by 8.
    int used = scratch_arena.used;
    unsigned char *cursor = scratch_arena.cursor;
    EXPECT_EQ(arena_alloc(c.request), cursor) << c.request;
    EXPECT_EQ(scratch_arena.used - used, c.consumed) << c.request;
    EXPECT_EQ(scratch_arena.used + scratch_arena.remaining, scratch_arena.capacity);
    EXPECT_EQ(scratch_arena.cursor, scratch_arena.block + scratch_arena.used);
  }
}

TEST_F(ArenaTest, ExactFitSucceedsThenOnlyEmptyRequestsDo) {
  ASSERT_NE(arena_alloc(scratch_arena.remaining - 2), nullptr);  // rounds up to the last byte
  EXPECT_EQ(scratch_arena.remaining, 0);
  unsigned char *cursor = scratch_arena.cursor;
  EXPECT_EQ(arena_alloc(1), nullptr);
  EXPECT_EQ(scratch_arena.cursor, cursor);
  // An empty request takes 0 bytes, so it fits a full arena and returns the unmoved cursor, not
  // null.
  EXPECT_EQ(arena_alloc(0), cursor);
}

TEST_F(ArenaTest, TooLargeRequestChangesNothing) {
  int remaining = scratch_arena.remaining;
  EXPECT_EQ(arena_alloc(remaining + 1), nullptr);
  // -8 is already a multiple of four; if accepted, it would move the cursor back over memory in
  // use.
  EXPECT_EQ(arena_alloc(-8), nullptr);
  EXPECT_EQ(scratch_arena.remaining, remaining);
}

TEST_F(ArenaTest, MemoryIsZeroUntilWritten) {
  unsigned char *first = (unsigned char *)arena_alloc(1024);
  for (int i = 0; i < 1024; i++) ASSERT_EQ(first[i], 0) << i;
  first[0] = 7;
  // Starts 1024 bytes on, clear of the 7 just written.
  unsigned char *second = (unsigned char *)arena_alloc(16);
  EXPECT_EQ(second[0], 0);
}

TEST(ArenaRelease, EmptiesTheArena) {
  ASSERT_EQ(arena_init(), 1);
  EXPECT_EQ(arena_release(), 1);
  EXPECT_EQ(scratch_arena.block, nullptr);
  EXPECT_EQ(scratch_arena.capacity, 0);
  EXPECT_EQ(arena_alloc(4), nullptr);
}
