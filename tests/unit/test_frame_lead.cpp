// test_frame_lead.cpp -- how far ahead the position is read: the frames' drawing and, where the desktop reports it, the wait for the repaint
#include "platform/desktop/frame_lead.h"
#include <gtest/gtest.h>
#include <stdint.h>
#include <stdlib.h>

enum { FRAMES = 300, REPORTS_LATE = 2, NO_REPORT = -1000000000 };

struct LeadCase {
  const char *name;
  int64_t period_us;    // between frames
  int64_t drawn_us;     // from the read to the end of the swap
  int64_t waited_us;    // from the end of the swap to the presentation, NO_REPORT for none
  int64_t lead_us;      // where the lead settles
};

static const LeadCase lead_cases[] = {
    {"no reports: the swap's end counts as shown", 20000, 12000, NO_REPORT, 12000},
    {"reports: the repaint's wait counts too", 20000, 12000, 29000, 41000},
    // Drawing slower than 40 ms is late whatever it shows; the compositor's wait still counts.
    {"slow drawing is followed to 40 ms, the wait beside it", 60000, 60000, 20000, 60000},
    {"a report of a presentation before the swap ended is not believed", 20000, 12000, -5000, 12000},
    {"a report of a wait far longer than any repaint is not believed", 20000, 12000, 500000, 12000},
};

// Plays FRAMES frames of one case; each frame's report arrives REPORTS_LATE frames after its swap,
// as a compositor's does. The lead after each frame goes to `leads`.
static void frames_play(const LeadCase &c, int64_t *leads) {
  frame_lead_reset();
  for (int i = 0; i < FRAMES; i++) {
    int64_t read_at = 1000000 + i * c.period_us;
    frame_lead_read_at(read_at);
    frame_lead_shown_at(read_at + c.drawn_us);
    int reported = i - REPORTS_LATE;
    if (c.waited_us != NO_REPORT && reported >= 0) {
      int64_t swap_end = 1000000 + reported * c.period_us + c.drawn_us;
      frame_lead_presented(swap_end, swap_end + c.waited_us);
    }
    leads[i] = frame_lead_us();
  }
}

TEST(FrameLead, SettlesOnTheDrawingAndTheReportedWaitAndNeverJumps) {
  for (const LeadCase &c : lead_cases) {
    SCOPED_TRACE(c.name);
    int64_t leads[FRAMES];
    frames_play(c, leads);
    EXPECT_EQ(leads[FRAMES - 1], c.lead_us);
    // Each frame moves it by at most an eighth of the frame's time, or 1 ms.
    int64_t most = c.period_us / 8 > 1000 ? c.period_us / 8 : 1000;
    for (int i = 1; i < FRAMES; i++) ASSERT_LE(llabs(leads[i] - leads[i - 1]), most) << "frame " << i;
  }
}

// A frame with no read before it (the loading screen's) changes nothing; the lead stays 0 until
// the first frame of the music is shown.
TEST(FrameLead, ASwapWithoutAReadLeavesItAsItWas) {
  frame_lead_reset();
  frame_lead_shown_at(5000000);
  frame_lead_presented(5000000, 5029000);
  EXPECT_EQ(frame_lead_us(), 0);
  frame_lead_read_at(6000000);
  frame_lead_shown_at(6010000);
  EXPECT_GT(frame_lead_us(), 0);
}
