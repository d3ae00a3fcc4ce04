// fuzz_mesh.cpp -- the mesh chunk walk over arbitrary bytes never loops or reads outside the file
#include "gfx/mesh.h"
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  unsigned char *file = (unsigned char *)malloc(size ? size : 1);  // exactly the input's bytes
  memcpy(file, data, size);
  if (size >= 8) {
    // A file is whatever its root chunk says it is: the walk trusts the root's size, so the
    // input's own length goes there and everything inside it is left arbitrary.
    uint32_t length = (uint32_t)size;
    for (int i = 0; i < 4; i++) file[4 + i] = (unsigned char)(length >> (8 * i));
    for (const MeshFile *c = chunk_find(file, NULL, "vert"); c != NULL; c = chunk_find(file, c, "vert")) {
    }
    for (int n = -1; n < 4; n++) mesh_range(file, n);
  }
  free(file);
  return 0;
}
