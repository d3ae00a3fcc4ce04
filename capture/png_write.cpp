// png_write.cpp -- the one PNG writer of the capture program, its tests and the asset tools, by Debian's stb_image_write
#include "capture/png_write.h"
#include <stddef.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FOR_HDR
#include <stb_image_write.h>

// A negative stride walks the rows from the last in memory to the first.
int png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first) {
  int stride = width * channels;
  const unsigned char *top = bottom_first ? pixels + (size_t)(height - 1) * stride : pixels;
  return stbi_write_png(path, width, height, channels, top, bottom_first ? -stride : stride) != 0;
}
