// sound_virtual.cpp -- the silent output of the capture program and the tests: the music decoded, nothing played, the position set from outside
#include "platform/music_decoder.h"
#include "platform/platform.h"
#include "platform/platform_test.h"
#include <stdlib.h>

// Keeps a music decoder open for a stream while playing nothing: the time reported comes from one
// millisecond value shared by all streams and set through sound_virtual_set_ms, so play and stop
// leave it alone and only answer whether a stream was given.
struct SoundStream {
  MusicDecoder *decoder;
};

static uint32_t virtual_ms;

void sound_virtual_set_ms(uint32_t ms) { virtual_ms = ms; }

int sound_init(int mix_rate) { return 1; }

SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  MusicDecoder *decoder = music_decoder_open(data, length);
  if (decoder == NULL) return NULL;
  SoundStream *stream = (SoundStream *)calloc(1, sizeof(SoundStream));
  // The decoder is already open at this point, so it is closed here when no stream can own it; the
  // caller then gets NULL.
  if (stream == NULL) music_decoder_close(decoder);
  else stream->decoder = decoder;
  return stream;
}

int sound_stream_play(SoundStream *stream) { return stream != NULL; }

uint32_t sound_stream_time_ms(SoundStream *stream) { return stream != NULL ? virtual_ms : 0; }

int sound_stream_stop(SoundStream *stream) { return stream != NULL; }

int sound_stream_close(SoundStream *stream) {
  if (stream == NULL) return 0;
  music_decoder_close(stream->decoder);
  free(stream);
  return 1;
}

void sound_close(void) {}
