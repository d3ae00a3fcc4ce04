// frame_lead.cpp -- how long after the music position is read the frame that shows it is on the screen
#include "platform/frame_lead.h"
#include "platform/platform.h"
#include <algorithm>
#include <string.h>

enum { LEAD_FRAMES = 15 };

static int64_t lead_read_at = -1;  // counter at the read of the frame being drawn, -1 when none
static int64_t lead_times_us[LEAD_FRAMES];
static int lead_count;

static int64_t lead_now_us(void) {
  int64_t count = 0, hz = 1;
  clock_counter(&count);
  clock_counter_frequency(&hz);
  return (int64_t)((double)count * 1000000.0 / (double)hz);
}

void frame_lead_read(void) { lead_read_at = lead_now_us(); }

void frame_lead_shown(void) {
  if (lead_read_at < 0) return;
  lead_times_us[lead_count++ % LEAD_FRAMES] = lead_now_us() - lead_read_at;
  lead_read_at = -1;
}

int64_t frame_lead_us(void) {
  int n = lead_count < LEAD_FRAMES ? lead_count : LEAD_FRAMES;
  if (n == 0) return 0;
  int64_t sorted[LEAD_FRAMES];
  memcpy(sorted, lead_times_us, sizeof sorted);
  std::nth_element(sorted, sorted + n / 2, sorted + n);
  return sorted[n / 2];
}
