// fuzz_music.cpp -- opening and decoding an Ogg Vorbis stream from an arbitrary memory block
#include "platform/vorbis_memory.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  unsigned char *block = (unsigned char *)malloc(size ? size : 1);
  memcpy(block, data, size);
  VorbisMemory memory = {};
  memory.data = block;
  memory.length = (unsigned)size;
  if (vorbis_memory_open(&memory)) {
    short frames[4096 * 2];
    for (int i = 0; i < 8 && vorbis_memory_read(&memory, frames, 4096, 2) > 0; i++) {
    }
    vorbis_memory_close(&memory);
  }
  free(block);
  return 0;
}
