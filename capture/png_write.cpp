// png_write.cpp -- writes captured frames and the contact sheet as PNG files
#include "capture/png_write.h"
#include <png.h>
#include <stdio.h>

// Rows go out top row first; `bottom_first` says how they lie in memory.
static int png_write_rows(const char *path, const unsigned char *rgb, int width, int height, int bottom_first) {
  FILE *file = fopen(path, "wb");
  if (file == NULL) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, NULL, NULL, NULL);
  png_infop info = png ? png_create_info_struct(png) : NULL;
  // libpng reports errors by jumping back to this setjmp, so a failure in any later png call ends
  // in the cleanup below. The NULL test comes first because png_jmpbuf needs a valid png.
  if (info == NULL || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int row = 0; row < height; row++) {
    // With 480 rows stored bottom first, output row 0 is read from memory row 479.
    int y = bottom_first ? height - 1 - row : row;
    png_write_row(png, (png_const_bytep)(rgb + (size_t)y * width * 3));
  }
  png_write_end(png, NULL);
  png_destroy_write_struct(&png, &info);
  // Buffered data may reach the disk only at fclose, so a full disk can show up here and must
  // count as failure.
  return fclose(file) == 0;
}

int png_write_rgb(const char *path, const unsigned char *rgb, int width, int height) {
  return png_write_rows(path, rgb, width, height, 1);
}

int png_write_rgb_top_down(const char *path, const unsigned char *rgb, int width, int height) {
  return png_write_rows(path, rgb, width, height, 0);
}
