// driver.h -- the desktop program's life from the start prompt to shutdown, and its main loop's rules
#pragma once
#include "runtime/timeline.h"

extern double frame_period;  // seconds: the shortest main-loop frame

// The whole run, from the command line (the program's name first) on; the process's exit code:
// 2 for an option it does not know, after the usage.
int demo_main(int argc, const char *const *argv);
// Everything after the start question, from the window to shutdown; the exit code.
int demo_run(int fullscreen);

double frame_period_for(double refresh_hz);  // one refresh, at least 60 Hz
// Plays from `first`, its music started and its clock at the first mark, until the closing entry
// or quit_flag, paced to frame_period.
void main_loop(const SceneEntry *first);
