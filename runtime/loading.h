// loading.h -- the loading screen: one precalc step per frame behind a progress bar, then a fade
#pragma once
#include "runtime/timeline.h"

// Runs every step of the list; 0 when a step failed (quit_flag is then set), else 1.
int loading_run(const PrecalcList *list);
