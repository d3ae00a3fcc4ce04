// frame_lead.cpp -- how long after the music position is read the frame that shows it is on the screen
#include "platform/desktop/frame_lead.h"
#include "platform/platform.h"
#include <algorithm>
#include <string.h>

enum { LEAD_FRAMES = 61 };  // about a second: a short burst of slow frames does not move it
// The lead used moves toward the median by at most an eighth of the time since the last frame
// was shown (or 1 ms), so a change in the frames' times never makes the position jump or stand
// still, and a scene that draws slowly is caught up with in about a second.
enum { LEAD_STEP_US = 1000, LEAD_STEP_PART = 8 };
// A frame slower than this is late whatever it shows: following it further would only make the
// position's pace uneven.
enum { LEAD_MOST_US = 40000 };
// A compositor shows a frame at one of its next repaints; a report of a longer wait than this
// is not of a frame on a running desktop (a clock that jumped, a window hidden for a while).
enum { PRESENT_MOST_US = 100000 };

struct LeadTimes {
  int64_t us[LEAD_FRAMES];
  int count;
};

static int64_t lead_read_at = -1;  // microseconds at the read of the frame being drawn, -1 when none
static LeadTimes lead_drawn;       // read -> end of the swap
static LeadTimes lead_presented;   // end of the swap -> presented, where the desktop reports it
static int64_t lead_used_us;
static int64_t lead_shown_at = -1;  // microseconds, at the end of the last swap

static int64_t lead_now_us(void) {
  int64_t count = 0, hz = 1;
  timer_count(&count);
  timer_frequency(&hz);
  return (int64_t)((double)count * 1000000.0 / (double)hz);
}

static void lead_times_add(LeadTimes *times, int64_t us) { times->us[times->count++ % LEAD_FRAMES] = us; }

static int64_t lead_median_us(const LeadTimes *times) {
  int n = times->count < LEAD_FRAMES ? times->count : LEAD_FRAMES;
  if (n == 0) return 0;
  int64_t sorted[LEAD_FRAMES];
  memcpy(sorted, times->us, sizeof sorted);
  std::nth_element(sorted, sorted + n / 2, sorted + n);
  return sorted[n / 2];
}

void frame_lead_read_at(int64_t now_us) { lead_read_at = now_us; }
void frame_lead_read(void) { frame_lead_read_at(lead_now_us()); }

void frame_lead_shown_at(int64_t now_us) {
  if (lead_read_at < 0) return;
  lead_times_add(&lead_drawn, now_us - lead_read_at);
  int64_t most = LEAD_STEP_US;
  if (lead_shown_at >= 0) most = std::max<int64_t>(most, (now_us - lead_shown_at) / LEAD_STEP_PART);
  int64_t wanted = std::min<int64_t>(lead_median_us(&lead_drawn), LEAD_MOST_US) + lead_median_us(&lead_presented);
  int64_t step = wanted - lead_used_us;
  lead_used_us += std::max<int64_t>(-most, std::min<int64_t>(most, step));
  lead_read_at = -1;
  lead_shown_at = now_us;
}

int64_t frame_lead_shown(void) {
  int64_t now = lead_now_us();
  frame_lead_shown_at(now);
  return now;
}

void frame_lead_presented(int64_t swap_end_us, int64_t presented_us) {
  int64_t waited = presented_us - swap_end_us;
  if (waited >= 0 && waited <= PRESENT_MOST_US) lead_times_add(&lead_presented, waited);
}

int64_t frame_lead_us(void) { return lead_used_us; }

void frame_lead_reset(void) {
  lead_read_at = lead_shown_at = -1;
  lead_drawn.count = lead_presented.count = 0;
  lead_used_us = 0;
}
