// demo.h -- a run of the demo in any loop: its window and tables, the viewer's close and Esc, the precalc without a loading screen, its shutdown
#pragma once

extern int quit_flag;  // set on close, Esc or a failed precalc step; never cleared

// The start every program makes: the window system taken up, the demo's 640x480 window made
// (asked full screen or not), then what every run needs: render targets, the extension the
// scenes need, the arena, the precalc list, the timeline and the font. Null when all is ready,
// else the line that says what failed; `window_failed` is then 1 when the window or its GL was
// not up to it. A window that could not be made is said in the window system's own words where
// `window_error_said`, else it shows as the render targets' failure.
const char *demo_start(int fullscreen, int window_error_said, int *window_failed);
// What the programs that play without a loading screen do next (the capture program, the page's
// frame modes): every precalc step (as demo_precalc), then the music started. Null when all
// worked, else the line that says what failed.
const char *demo_start_offline(double *step_seconds);
// The window's events: a close or an Esc sets quit_flag, and what plays stops being heard at once.
void demo_pump(void);
// Every precalc step in list order, without the loading screen, each one's time in seconds kept
// in `step_seconds` when it is not null (room for every step); 1 when they all worked.
int demo_precalc(double *step_seconds);
// The music closed, the arena freed, the window destroyed and the windowing system let go.
void demo_close(void);
