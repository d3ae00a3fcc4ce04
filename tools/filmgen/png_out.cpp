// png_out.cpp -- writes 8-bit greyscale PNG previews for the asset tools
#include "png_out.h"

#include <png.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Encodes 8-bit grey rows through libpng; the contact sheet is first assembled in memory, then
// goes through the same encoder.
int png_grey_write(const char *path, const unsigned char *pixels, int width, int height) {
  FILE *file = fopen(path, "wb");
  if (!file)
    return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
  png_infop info = png ? png_create_info_struct(png) : 0;
  // An error in a later libpng call jumps back here, so this one branch does the cleanup; a null
  // info skips setjmp, which needs a valid png.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    fclose(file);
    return 0;
  }
  png_init_io(png, file);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_GRAY, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; y++)
    png_write_row(png, (png_const_bytep)(pixels + (size_t)y * width));
  png_write_end(png, 0);
  png_destroy_write_struct(&png, &info);
  return fclose(file) == 0;
}

int png_contact_sheet_write(const char *path, const unsigned char *frames, int count, int columns) {
  const int side = 256, gutter = 8, cell = side + gutter;
  int rows = (count + columns - 1) / columns;
  // Each cell includes the gutter after it, so one more gutter is added for the left and top
  // edges: 4 columns give 4 * 264 + 8 = 1064 pixels.
  int width = columns * cell + gutter, height = rows * cell + gutter;
  // Zeroed memory makes the gutters and any unfilled cells black.
  unsigned char *sheet = (unsigned char *)calloc((size_t)width * height, 1);
  if (!sheet)
    return 0;
  for (int i = 0; i < count; i++) {
    int x0 = gutter + (i % columns) * cell, y0 = gutter + (i / columns) * cell;
    for (int y = 0; y < side; y++)
      memcpy(sheet + (size_t)(y0 + y) * width + x0, frames + ((size_t)i * side + y) * side, side);
  }
  int ok = png_grey_write(path, sheet, width, height);
  free(sheet);
  return ok;
}
