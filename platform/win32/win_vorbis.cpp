// win_vorbis.cpp -- the soundtrack decoded out of memory by stb_vorbis, on systems without libvorbisfile
#include "platform/desktop/music_decoder.h"
#include <limits.h>
#include <stdlib.h>
// Plays a Vorbis stream held in memory behind the MusicDecoder interface. The library reads `data`
// in place, so the buffer must outlive the decoder, from music_decoder_open through every read to
// music_decoder_close.
#define STB_VORBIS_NO_STDIO 1
#include <stb_vorbis.h>

struct MusicDecoder {
  stb_vorbis *vorbis;
};

MusicDecoder *music_decoder_open(const unsigned char *data, unsigned length) {
  if (data == NULL || length > INT_MAX) return NULL;
  int error = 0;
  stb_vorbis *vorbis = stb_vorbis_open_memory(data, (int)length, &error, NULL);
  if (vorbis == NULL) return NULL;
  MusicDecoder *decoder = (MusicDecoder *)calloc(1, sizeof(MusicDecoder));
  // Without a decoder to own it, the opened stream would leak.
  if (decoder == NULL) stb_vorbis_close(vorbis);
  else decoder->vorbis = vorbis;
  return decoder;
}

long music_decoder_read(MusicDecoder *decoder, short *out, long frames) {
  long done = 0;
  while (done < frames) {
    // The size goes in as shorts but the result counts frames: 100 stereo frames are asked for as
    // 200.
    int got = stb_vorbis_get_samples_short_interleaved(decoder->vorbis, 2, out + done * 2, (int)((frames - done) * 2));
    if (got <= 0) break;
    done += got;
  }
  return done;
}

int64_t music_decoder_frames(MusicDecoder *decoder) { return stb_vorbis_stream_length_in_samples(decoder->vorbis); }

void music_decoder_close(MusicDecoder *decoder) {
  stb_vorbis_close(decoder->vorbis);
  free(decoder);
}
