// sound_clock.h -- the music position every sound output publishes: what is heard, when, read by the frame loop without waiting
#pragma once
#include <stdint.h>

// An output that gives no reading for this long once it was asked to play, or after its last
// reading, no longer answers: the position goes on as the silent clock from where the music is.
enum { SOUND_CLOCK_DEADLINE_MS = 1000 };

// From an output's own thread: `heard_us` of music was being heard at `at_ns` on the monotonic
// clock. One thread publishes at a time; the frame loop reads the pair without waiting. Ignored
// once the position runs free.
void sound_clock_publish(int64_t heard_us, int64_t at_ns);
// From the frame loop, when the output is asked to play: from now a reading is due within the
// deadline. A clock already lost or run free starts at 0 now.
void sound_clock_start(void);
// From any thread, before or after the start: the output went away. Says so on one line; the
// position goes on from where the music is on the monotonic clock alone.
void sound_clock_lost(void);
// From an output's own thread: the music's last frame was handed to the output. The position
// runs on from the last pair to the music's full length, said on no line.
void sound_clock_end_handed(void);
// No output plays: the position is the monotonic clock from now, said on no line.
void sound_clock_run_free(void);
// 1 once the output was lost or stopped answering: what it plays now would be out of step.
int sound_clock_silent(void);
// From the frame loop: 1 the first time it asks after the clock left the output since the start,
// when the output is to be silenced; 0 before and after.
int sound_clock_silence_due(void);
int64_t sound_clock_now_ns(void);  // the monotonic clock the pairs are on (the platform's counter)

// The music heard when the frame being drawn reaches the screen, in ms, at most `total_ms` and
// never less than the last answer; `audible` is 0 on the silent clock, where no frame lead applies.
// An output that never calls sound_clock_start is followed as it publishes, with no deadline.
uint32_t sound_clock_position_ms(int64_t total_ms, int audible);
