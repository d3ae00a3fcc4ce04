// frame_lead.h -- how long after the music position is read the frame that shows it is on the screen
#pragma once
#include <stdint.h>

void frame_lead_read(void);      // the position was read for the frame being drawn
int64_t frame_lead_shown(void);  // that frame's swap has ended: the moment, in microseconds
// The desktop presented the frame whose swap ended at `swap_end_us` at `presented_us` (both on
// the clock frame_lead_shown reads). Where no such report comes, the frame counts as seen when
// its swap ends.
void frame_lead_presented(int64_t swap_end_us, int64_t presented_us);
// About the median of the last frames' times from the read to the end of the swap (at most
// 40 ms), and of those from the swap to the presentation where the desktop reports them,
// following it smoothly; 0 before any.
int64_t frame_lead_us(void);

// The same on a clock of the caller's (microseconds), for the tests.
void frame_lead_read_at(int64_t now_us);
void frame_lead_shown_at(int64_t now_us);
void frame_lead_reset(void);
