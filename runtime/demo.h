// demo.h -- a run of the demo in any loop: its window and tables, the viewer's close and Esc, the precalc without a loading screen, its shutdown
#pragma once

extern int quit_flag;  // set on close, Esc or a failed precalc step; never cleared

// The window system taken up and the demo's 640x480 window made, asked full screen or not;
// window_create's answer (1 when made).
int demo_window_open(int fullscreen);
// Everything a run needs once its window is open: render targets, the extension the scenes need,
// the arena, the precalc list, the timeline and the font. Null when all is ready, else what
// failed; `window_failed` is 1 when the window's GL was not up to it.
const char *demo_prepare(int *window_failed);
// The window's events: a close or an Esc sets quit_flag, and what plays stops being heard at once.
void demo_pump(void);
// Every precalc step in list order, without the loading screen, each one's time in seconds kept
// in `step_seconds` when it is not null (room for every step); 1 when they all worked.
int demo_precalc(double *step_seconds);
// The music closed, the arena freed, the window destroyed and the windowing system let go.
void demo_close(void);
