// fuzz_quadtree.cpp -- the bounded quadtree decoder over arbitrary streams stays inside both buffers
#include "content/quadtree.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  static unsigned char picture[256 * 256];
  unsigned char *stream = (unsigned char *)malloc(size ? size : 1);
  memcpy(stream, data, size);
  quadtree_stream_decode_bounded(stream, (int)size, picture);
  free(stream);
  return 0;
}
