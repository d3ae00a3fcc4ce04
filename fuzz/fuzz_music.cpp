// fuzz_music.cpp -- opening and decoding an Ogg Vorbis stream from an arbitrary memory block
#include "platform/desktop/music_decoder.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  unsigned char *block = (unsigned char *)malloc(size ? size : 1);
  memcpy(block, data, size);
  MusicDecoder *decoder = music_decoder_open(block, (unsigned)size);
  if (decoder != NULL) {
    short frames[4096 * 2];
    for (int i = 0; i < 8 && music_decoder_read(decoder, frames, 4096) > 0; i++) {
    }
    music_decoder_close(decoder);
  }
  free(block);
  return 0;
}
