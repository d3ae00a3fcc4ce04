// driver.h -- the program's life from the start prompt to shutdown, and the main loop's rules
#pragma once
#include "runtime/timeline.h"

extern int quit_flag;        // set on close, Esc or a failed precalc step; never cleared
extern double frame_period;  // seconds: the shortest main-loop frame

int demo_main(void);  // the whole run; the process's exit code
// Everything after the start question, from the window to shutdown; the exit code.
int demo_run(int fullscreen);
// Everything a run needs once its window is open: render targets, the extension the scenes need,
// the frame period, the arena, the precalc list, the timeline and the font. Null when all is
// ready, else what failed; `window_failed` is 1 when the window's GL was not up to it.
const char *demo_prepare(int *window_failed);

double frame_period_for(double refresh_hz);  // one refresh, at least 60 Hz
int frame_ms_from_seconds(double seconds);   // whole milliseconds, truncated
// Plays from `first` until the closing entry or quit_flag, paced to frame_period.
void main_loop(const SceneEntry *first);

// Tests only: called each main-loop frame with the position it read, before the effects run;
// null in the demo.
extern void (*main_loop_frame_hook)(uint32_t music_ms);
// Tests only: called each main-loop frame right after its swap; null in the demo.
extern void (*main_loop_shown_hook)(void);
