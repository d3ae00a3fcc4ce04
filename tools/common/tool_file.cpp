// tool_file.cpp -- what the asset tools share besides the PNG writer: an asset's bytes written out whole
#include "tool_file.h"
#include <stdio.h>

int tool_file_write(const char *path, const unsigned char *bytes, long count) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  long written = (long)fwrite(bytes, 1, (size_t)count, f);
  return fclose(f) == 0 && written == count && count > 0;
}
