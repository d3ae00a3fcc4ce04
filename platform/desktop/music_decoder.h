// music_decoder.h -- the soundtrack decoded out of memory into 16-bit stereo frames, by whichever Vorbis decoder the system has
#pragma once
#include <stdint.h>

typedef struct MusicDecoder MusicDecoder;

// The Ogg Vorbis stream in `data`, ready to decode from its start; null when it is not one.
MusicDecoder *music_decoder_open(const unsigned char *data, unsigned length);
// Up to `frames` interleaved stereo frames into `out`; the frames written, 0 at the end.
long music_decoder_read(MusicDecoder *decoder, short *out, long frames);
int64_t music_decoder_frames(MusicDecoder *decoder);  // the stream's whole length in frames
void music_decoder_close(MusicDecoder *decoder);
