// frame_lead.cpp -- how long after the music position is read the frame that shows it is on the screen
#include "platform/frame_lead.h"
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

static int64_t lead_read_at = -1;  // counter at the read of the frame being drawn, -1 when none
static int64_t lead_times_us[LEAD_FRAMES];
static int lead_count;
static int64_t lead_used_us;
static int64_t lead_shown_at = -1;  // microseconds, at the end of the last swap

static int64_t lead_now_us(void) {
  int64_t count = 0, hz = 1;
  clock_counter(&count);
  clock_counter_frequency(&hz);
  return (int64_t)((double)count * 1000000.0 / (double)hz);
}

void frame_lead_read(void) { lead_read_at = lead_now_us(); }

static int64_t lead_median_us(void) {
  int n = lead_count < LEAD_FRAMES ? lead_count : LEAD_FRAMES;
  int64_t sorted[LEAD_FRAMES];
  memcpy(sorted, lead_times_us, sizeof sorted);
  std::nth_element(sorted, sorted + n / 2, sorted + n);
  return sorted[n / 2];
}

void frame_lead_shown(void) {
  if (lead_read_at < 0) return;
  int64_t now = lead_now_us();
  lead_times_us[lead_count++ % LEAD_FRAMES] = now - lead_read_at;
  int64_t most = LEAD_STEP_US;
  if (lead_shown_at >= 0) most = std::max<int64_t>(most, (now - lead_shown_at) / LEAD_STEP_PART);
  int64_t step = std::min<int64_t>(lead_median_us(), LEAD_MOST_US) - lead_used_us;
  lead_used_us += std::max<int64_t>(-most, std::min<int64_t>(most, step));
  lead_read_at = -1;
  lead_shown_at = now;
}

int64_t frame_lead_us(void) { return lead_used_us; }
