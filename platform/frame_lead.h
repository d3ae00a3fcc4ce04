// frame_lead.h -- how long after the music position is read the frame that shows it is on the screen
#pragma once
#include <stdint.h>

void frame_lead_read(void);   // the position was read for the frame being drawn
void frame_lead_shown(void);  // that frame's swap has ended
// About the median of the last frames' times from the read to the end of the swap, following it
// smoothly, and at most 40 ms; 0 before any.
int64_t frame_lead_us(void);
