// sound_stream.cpp -- the music stream every desktop output plays: its decoder, its length, its frames handed out
#include "platform/platform.h"
#include "platform/desktop/sound_backend.h"
#include <stdlib.h>

// Opens the music held in memory as a heap-allocated stream that owns its decoder, hands out its
// frames on request and releases both together; a null return leaves nothing to free.
SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  MusicDecoder *decoder = music_decoder_open(data, length);
  if (decoder == NULL) return NULL;
  SoundStream *stream = (SoundStream *)calloc(1, sizeof(SoundStream));
  if (stream == NULL) {
    music_decoder_close(decoder);
    return NULL;
  }
  stream->decoder = decoder;
  stream->total_frames = music_decoder_frames(decoder);
  return stream;
}

void sound_stream_free(SoundStream *stream) {
  // The decoder goes first, as its only pointer is in the block freed next; `stream` must not be
  // null.
  music_decoder_close(stream->decoder);
  free(stream);
}

long sound_stream_fill(SoundStream *playing, short *out, long frames) {
  if (playing == NULL) return 0;
  long got = music_decoder_read(playing->decoder, out, frames);
  // Asked for 1024 and given 300, the clock stops following the output; later reads of 0 change
  // nothing there.
  if (got < frames) sound_clock_end_handed();
  return got;
}
