// png_write_stb.cpp -- writes captured frames as PNG files with stb_image_write, where there is no libpng
#include "capture/png_write.h"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO_FOR_HDR
#include <stb_image_write.h>

// A negative stride walks the rows from the last in memory to the first.
int png_write_rgb(const char *path, const unsigned char *rgb, int width, int height) {
  const unsigned char *top = rgb + (size_t)(height - 1) * width * 3;
  return stbi_write_png(path, width, height, 3, top, -width * 3) != 0;
}

int png_write_rgb_top_down(const char *path, const unsigned char *rgb, int width, int height) {
  return stbi_write_png(path, width, height, 3, rgb, width * 3) != 0;
}
