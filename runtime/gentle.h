// gentle.h -- the gentle way to watch: every second held to at most three general and three red flashes, each frame softened where it would make one more
#pragma once
#include <stdint.h>

extern int gentle_on;  // set by the programs from their command line or the page's address; off by default

// The frame just drawn, before the swap, shown from `music_ms` on. Off, it does nothing at all.
// On, it reads the frame back and counts the flashes it makes (runtime/flash_count.h); where one
// would be more than the last second allows, the frame is blended towards the frame shown last,
// as far as it must be to stay under a transition, and the blend is drawn over it.
void gentle_frame(uint32_t music_ms);
// The buffers and the texture the frames go through, made before the first frame so that the
// frame loop allocates nothing; needs the window's context current. Nothing where gentle_on is 0.
void gentle_prepare(void);
// Forgets the frames shown so far: the next run starts afresh.
void gentle_reset(void);

// What the gentle way did since the reset: the frames it took and those it softened, the mean of
// the softened frames' change from the frames drawn, in levels of 255 over all channels, and its
// own time per frame, from the frame's drawing done (its read-back included) to its own end.
struct GentleFigures {
  long frames, softened;
  double mean_difference;
  double mean_ms, softened_mean_ms, most_ms;
};
GentleFigures gentle_figures(void);
