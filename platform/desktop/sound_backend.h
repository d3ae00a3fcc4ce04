// sound_backend.h -- what every desktop system's ways of playing the music share: the stream, its frames and how far ahead they are held
#pragma once
#include "platform/desktop/music_decoder.h"
#include "platform/desktop/sound_clock.h"
#include <stdint.h>

// The music as every desktop output plays it (sound_stream.cpp opens it for all of them).
struct SoundStream {
  MusicDecoder *decoder;
  int64_t total_frames;
};
void sound_stream_free(SoundStream *stream);  // for the system's sound_stream_close, once nothing reads it

// Up to `frames` interleaved stereo 16-bit frames of the music that plays; the frames written, 0
// when none plays or it has ended. Called on a backend's own thread, under its lock.
long sound_music_fill(short *out, long frames);
// The same for the stream `playing` (null when none plays); once fewer frames come than were
// asked for, the clock is told that the music's end was handed to the output.
long sound_stream_fill(SoundStream *playing, short *out, long frames);

// The server holds this much of the music ahead of what is heard, so a client kept off the
// processor for a while does not run it dry.
enum { SOUND_HOLD_MS = 200 };
