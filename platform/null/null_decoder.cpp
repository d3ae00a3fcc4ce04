// null_decoder.cpp -- the null system's music decoder: the stream taken as it is, no frame decoded, as nothing is heard
#include "platform/desktop/music_decoder.h"
#include <stddef.h>

struct MusicDecoder {
  unsigned length;
};

static MusicDecoder null_decoder;

MusicDecoder *music_decoder_open(const unsigned char *data, unsigned length) {
  if (data == NULL || length == 0) return NULL;
  null_decoder.length = length;
  return &null_decoder;
}

long music_decoder_read(MusicDecoder *decoder, short *out, long frames) { return 0; }
int64_t music_decoder_frames(MusicDecoder *decoder) { return 0; }
void music_decoder_close(MusicDecoder *decoder) {}
