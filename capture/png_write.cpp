// png_write.cpp -- the one PNG writer of the capture program, its tests and the asset tools, by Debian's stb_image_write
#include "capture/png_write.h"
#include <stddef.h>
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>

// stb hands the encoded bytes over in pieces and ignores what becomes of them: each write is checked here.
struct PngOut {
  FILE *file;
  int failed;
};

static void png_out_write(void *context, void *data, int size) {
  PngOut *out = (PngOut *)context;
  if (!out->failed && fwrite(data, 1, (size_t)size, out->file) != (size_t)size) out->failed = 1;
}

// A negative stride walks the rows from the last in memory to the first.
int png_write_file(FILE *file, const unsigned char *pixels, int width, int height, int channels, int bottom_first) {
  int stride = width * channels;
  const unsigned char *top = bottom_first ? pixels + (size_t)(height - 1) * stride : pixels;
  PngOut out = {file, 0};
  int encoded = stbi_write_png_to_func(png_out_write, &out, width, height, channels, top, bottom_first ? -stride : stride);
  return encoded && !out.failed && fflush(file) == 0 && !ferror(file);
}

int png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first) {
  FILE *file = fopen(path, "wb");
  if (file == NULL) return 0;
  int written = png_write_file(file, pixels, width, height, channels, bottom_first);
  return fclose(file) == 0 && written;
}
