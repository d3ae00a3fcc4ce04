// sound_clock.h -- the music position every sound output publishes: what is heard, when, read by the frame loop without waiting
#pragma once
#include <stdint.h>

// From an output's own thread: `heard_us` of music was being heard at `at_ns` on the monotonic
// clock. One thread publishes at a time; the frame loop reads the pair without waiting.
void sound_clock_publish(int64_t heard_us, int64_t at_ns);
// From an output's own thread: the output went away. Says so on one line; the position goes on
// from the last pair on the monotonic clock alone.
void sound_clock_lost(void);
// No output plays: the position is the monotonic clock from now, said on no line.
void sound_clock_run_free(void);
int64_t sound_clock_now_ns(void);  // the monotonic clock the pairs are on (the platform's counter)

// The music heard when the frame being drawn reaches the screen, in ms, at most `total_ms` and
// never less than the last answer; `audible` is 0 on the silent clock, where no frame lead applies.
uint32_t sound_clock_position_ms(int64_t total_ms, int audible);
