// loading.h -- the loading screen: one precalc step per frame behind a progress bar, then a fade
#pragma once
#include "runtime/timeline.h"

// Runs every step of the list; 0 when a step failed (quit_flag is then set), else 1.
// Leaves early, after the frame it is in, once quit_flag is set.
int loading_run(const PrecalcList *list);

// The same frames one at a time, for a frame loop the browser drives: start, then one call a
// frame, which answers 1 while frames remain and 0 after the last or once quit_flag is set.
void loading_start(const PrecalcList *list);
int loading_frame(void);
int loading_succeeded(void);  // 0 once a step has failed
