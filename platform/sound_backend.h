// sound_backend.h -- what every system's ways of playing the music share: its frames and how far ahead they are held
#pragma once
#include "platform/sound_clock.h"
#include <stdint.h>

// Up to `frames` interleaved stereo 16-bit frames of the music that plays; the frames written, 0
// when none plays or it has ended. Called on a backend's own thread, under its lock.
long sound_music_fill(short *out, long frames);
// The server holds this much of the music ahead of what is heard, so a client kept off the
// processor for a while does not run it dry.
enum { SOUND_HOLD_MS = 200 };
