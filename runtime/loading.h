// loading.h -- the loading screen: one precalc step per frame behind a progress bar, then a fade
#pragma once
#include "runtime/timeline.h"

// Runs every step of the list; 0 when a step failed (quit_flag is then set), else 1.
// Leaves early, after the frame it is in, once quit_flag is set.
int loading_run(const PrecalcList *list);

// Tests only: called once per loading frame, after drawing and before the swap; null in the demo.
extern void (*loading_frame_hook)(void);
