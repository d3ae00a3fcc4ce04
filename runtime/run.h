// run.h -- the demo's run one frame at a time, the same for every live loop: the loading screen, the pause, then playing
#pragma once
#include "runtime/timeline.h"

enum RunPhase { RUN_LOADING, RUN_PAUSE, RUN_PLAYING, RUN_ENDED };

// A run that starts with the loading screen of `list`; every start-up step before it is done.
void run_start(const PrecalcList *list);
// A run already playing from `first`, its music started and its clock at the first mark.
void run_start_playing(const SceneEntry *first);
// Draws and swaps the run's next frame; 0 once the run has ended (the closing entry reached,
// the window closed or Esc, a precalc step failed), when no further frame is drawn.
int run_frame(void);
// The loop has waited as long as it will after the frame: a playing run marks its clock and
// takes the time since the last mark as the next frame's time. `was_hidden` says the picture
// was not shown meanwhile (a hidden page), and that time counts as one refresh at 60 Hz.
void run_frame_end(int was_hidden);
int run_phase(void);      // a RunPhase
int run_frame_ms(void);   // the time the next playing frame is given as frame_ms
int run_succeeded(void);  // 0 once a precalc step has failed
