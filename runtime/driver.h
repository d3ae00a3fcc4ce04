// driver.h -- the desktop program's life from the start prompt to shutdown, and its main loop's rules
#pragma once
#include "runtime/timeline.h"

extern double frame_period;  // seconds: the shortest main-loop frame

int demo_main(void);  // the whole run; the process's exit code
// Everything after the start question, from the window to shutdown; the exit code.
int demo_run(int fullscreen);

double frame_period_for(double refresh_hz);  // one refresh, at least 60 Hz
// Plays from `first`, its music started and its clock at the first mark, until the closing entry
// or quit_flag, paced to frame_period.
void main_loop(const SceneEntry *first);
