// test_sync.cpp -- the sync tracks: window bounds, forward-only cursors, pulse edges, times past the end
#include "sync/sync.h"

#include <gtest/gtest.h>

namespace {

// Rewinds the cursors and clears the pulse edge memory with a query before every onset.
void sync_restart(void) {
  sync_reset();
  // sync_reset leaves the pulse edge memory alone. If the last pulse query before it fell inside a
  // window, the memory would stay set and the next onset would read 0. Time 0 lies outside every
  // pulse window, so asking for it clears the memory.
  sync_pulse(0);
}

// One below the largest time, so that LAST_MS itself can still be queried. A row can't ask for
// this one value as a time.
const unsigned RESTART = 0xFFFFFFFEu;  // a table row that restarts the tracks instead of querying
const unsigned LAST_MS = 0xFFFFFFFFu;

// One step of an ordered script. The cursors and the edge memory carry over from row to row, so
// moving or removing a row can change what later rows should expect. In RESTART rows only t is
// read.
struct Query {
  unsigned t;
  // An OR of SYNC_ bits in the flag table, 0 or 1 in the pulse table.
  int expected;
  const char *why;
};

// Each run of rows starts from a RESTART row; rows in between are queried in order.
const Query flag_queries[] = {
  {RESTART, 0, ""},
  {0, SYNC_PHRASE, "the first phrase window covers time 0"},
  {1066, SYNC_PHRASE, "a window's last millisecond is inside"},
  {1067, 0, "one past the window's end"},
  {1222, 0, "just before the next window"},
  {1223, SYNC_PHRASE, "a window's first millisecond is inside"},
  {RESTART, 0, ""},
  {1000, SYNC_PHRASE, "inside window 0"},
  {1100, 0, "between windows, the cursor still on window 0"},
  {RESTART, 0, ""},
  {3533, SYNC_PHRASE, "before the first flash window"},
  {3534, SYNC_PHRASE | SYNC_FLASH, "the first flash window opens"},
  {3691, SYNC_PHRASE | SYNC_FLASH, "the first flash window's last millisecond"},
  {3692, SYNC_PHRASE, "the first flash window has closed"},
  {21086, SYNC_PHRASE, "before the first hit window"},
  {21087, SYNC_PHRASE | SYNC_HIT, "the first hit window and phrase window 8's end"},
  {21088, SYNC_HIT, "phrase window 8 has closed"},
  {21200, SYNC_HIT, "the first hit window's last millisecond"},
  {21201, 0, "a gap of ten ms between hit windows"},
  {21211, SYNC_HIT, "the second hit window"},
  {RESTART, 0, ""},
  {1300, SYNC_PHRASE, "inside window 1, the cursor moves to it"},
  {500, 0, "an earlier time is tested against window 1 only"},
  {RESTART, 0, ""},
  {166717, 0, "before the overlapping pair"},
  {167101, SYNC_HIT, "record 179"},
  {167102, SYNC_HIT, "record 180 begins inside record 179"},
  {167103, SYNC_HIT, "the overlap"},
  {167104, SYNC_HIT, "record 179's last millisecond, judged by record 180"},
  {167420, SYNC_HIT, "record 180's last millisecond"},
  {167421, 0, "after record 180"},
  {RESTART, 0, ""},
  {100949, SYNC_PHRASE, "the last phrase window's last millisecond"},
  {100950, 0, "no phrase window left"},
  {169754, SYNC_HIT, "the last hit window's last millisecond"},
  {169755, 0, "nothing after the last hit window"},
  {200000, 0, "long after the music"},
  {6666665, 0, "just before the first sentinel"},
  {6666666, SYNC_PHRASE | SYNC_HIT | SYNC_FLASH, "the first sentinel is a window of every track"},
  {6667333, 0, "after the first sentinel"},
  {10000998, SYNC_PHRASE | SYNC_HIT | SYNC_FLASH, "the final sentinel's last millisecond"},
  {10000999, 0, "after the final sentinel"},
  {LAST_MS, 0, "the largest time"},
  {10000000, SYNC_PHRASE | SYNC_HIT | SYNC_FLASH, "the cursors rest on the final record"},
  {RESTART, 0, ""},
  {LAST_MS, 0, "the largest time as the first query"},
  {LAST_MS, 0, "and again"},
  {9999999, SYNC_PHRASE | SYNC_HIT | SYNC_FLASH, "the final record is still under the cursors"},
};

TEST(SyncFlags, QueriesInOrder) {
  for (const Query &q : flag_queries) {
    if (q.t == RESTART) {
      sync_restart();
      continue;
    }
    // The whole mask is compared, so a stray bit from another track fails the row as well as a
    // missing one.
    EXPECT_EQ(sync_flags(q.t), q.expected) << "t = " << q.t << ": " << q.why;
  }
}

// A pulse is the first query inside a window after one outside it. The first window runs from
// 55701 to 55901, both included, 201 ms. Windows that pass wholly between two queries are dropped,
// not reported late: 55650 then 56300 gives 0.
const Query pulse_queries[] = {
  {RESTART, 0, ""},
  {55700, 0, "before the first onset"},
  {55701, 1, "the onset opens the window"},
  {55800, 0, "still inside"},
  {55901, 0, "the window's last millisecond"},
  {55902, 0, "leaving the window is not a pulse"},
  {56015, 1, "the next onset"},
  {56015, 0, "the same time asked again"},
  {RESTART, 0, ""},
  {55650, 0, "before the run"},
  {56300, 0, "two pulse windows passed between queries"},
  {56330, 1, "the third onset"},
  {56531, 0, "falling edge"},
  {56645, 1, "rising again"},
  {RESTART, 0, ""},
  {121035, 1, "the last real onset"},
  {121236, 0, "after it"},
  {6666666, 1, "the first sentinel opens a window"},
  {LAST_MS, 0, "the largest time"},
  {10000000, 1, "the cursor rests on the final onset"},
  {10000200, 0, "still inside the final window"},
  {10000201, 0, "after the final window"},
};

TEST(SyncPulse, QueriesInOrder) {
  for (const Query &q : pulse_queries) {
    if (q.t == RESTART) {
      sync_restart();
      continue;
    }
    // Asking changes the edge memory, so each row must call sync_pulse exactly once. A second call
    // at the same time reads 0, as the repeated 56015 row shows.
    EXPECT_EQ(sync_pulse(q.t), q.expected) << "t = " << q.t << ": " << q.why;
  }
}

TEST(SyncReset, RewindsCursorsButKeepsThePulseEdge) {
  sync_restart();
  // Takes the phrase cursor far beyond window 0, so that without a rewind the later query at 0
  // would find no window.
  EXPECT_EQ(sync_flags(99000), SYNC_PHRASE);
  EXPECT_EQ(sync_pulse(55701), 1);
  EXPECT_EQ(sync_reset(), 1);
  EXPECT_EQ(sync_flags(0), SYNC_PHRASE) << "the phrase cursor is back on window 0";
  // 55750 lies in the window 55701 to 55901 that was already reported. Had the reset cleared the
  // memory too, this would read 1.
  EXPECT_EQ(sync_pulse(55750), 0) << "the query is still inside the window the memory saw";
}

struct TrackScan {
  int mask;
  int windows;  // separate stretches of set bits
  unsigned first_ms, last_ms;
};

// One query per millisecond of the music: counts the stretches each bit is set.
TEST(SyncFlags, MillisecondScanFindsEveryWindow) {
  TrackScan scans[] = {
      {SYNC_PHRASE, 35, 0, 100949},
      {SYNC_HIT, 186, 21087, 169754},  // records 179 and 180 overlap into one stretch
      {SYNC_FLASH, 10, 3534, 99883},
  };
  // These three arrays run parallel to scans, one entry per track.
  int windows[3] = {0, 0, 0};
  // LAST_MS marks a track not seen yet. 0 can't, since the phrase track really starts at 0.
  unsigned first[3] = {LAST_MS, LAST_MS, LAST_MS}, last[3] = {0, 0, 0};
  // Starting from no bits makes a window already open at time 0 count as a stretch.
  int previous = 0;
  sync_restart();
  // Time must rise, as the cursors only go forward. The range covers the last hit window, which
  // ends at 169754, and stops well before the first sentinel at 6666666, which would add a stretch
  // to every track.
  for (unsigned t = 0; t < 240000; t++) {
    int flags = sync_flags(t);
    for (int i = 0; i < 3; i++) {
      int m = scans[i].mask;
      // Counts rising edges only. Record 180 begins at 167102, before record 179 ends at 167104,
      // so the bit never drops between them and the pair adds one.
      if ((flags & m) && !(previous & m)) windows[i]++;
      if ((flags & m) && first[i] == LAST_MS) first[i] = t;
      if (flags & m) last[i] = t;
    }
    previous = flags;
  }
  for (int i = 0; i < 3; i++) {
    EXPECT_EQ(windows[i], scans[i].windows) << "bit " << scans[i].mask;
    EXPECT_EQ(first[i], scans[i].first_ms) << "bit " << scans[i].mask;
    EXPECT_EQ(last[i], scans[i].last_ms) << "bit " << scans[i].mask;
  }
}

TEST(SyncPulse, MillisecondScanFindsEveryOnset) {
  const unsigned run_starts[] = {55701, 70805, 105507, 119146};
  int pulses = 0, runs_found = 0;
  sync_restart();
  for (unsigned t = 0; t < 240000; t++) {
    // With a query every millisecond, a pulse comes on the window's first millisecond, so t here
    // is the onset itself and can be compared exactly.
    if (!sync_pulse(t)) continue;
    pulses++;
    for (unsigned s : run_starts) runs_found += (s == t);
  }
  EXPECT_EQ(pulses, 27);
  // The starts are distinct and each t is visited once, so 4 means that every one of them pulsed
  // on its exact millisecond.
  EXPECT_EQ(runs_found, 4);
}

}  // namespace
