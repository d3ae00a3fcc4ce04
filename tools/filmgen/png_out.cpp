// png_out.cpp -- 8-bit greyscale PNG previews for the asset tools, by the one PNG writer
#include "png_out.h"

#include "capture/png_write.h"
#include <stdlib.h>
#include <string.h>

int png_grey_write(const char *path, const unsigned char *pixels, int width, int height) {
  return png_write(path, pixels, width, height, 1, 0);
}

int png_contact_sheet_write(const char *path, const unsigned char *frames, int count, int columns) {
  const int side = 256, gutter = 8, cell = side + gutter;
  // Rounds up so a partly filled last row keeps its cells: 10 frames in 4 columns need 3 rows.
  // columns must not be zero.
  int rows = (count + columns - 1) / columns;
  int width = columns * cell + gutter, height = rows * cell + gutter;
  // Zeroed memory leaves the gutters and any unused cells black.
  unsigned char *sheet = (unsigned char *)calloc((size_t)width * height, 1);
  if (!sheet)
    return 0;
  for (int i = 0; i < count; i++) {
    int x0 = gutter + (i % columns) * cell, y0 = gutter + (i / columns) * cell;
    // Frames lie back to back, so row y of frame i starts (i * 256 + y) * 256 bytes in.
    for (int y = 0; y < side; y++)
      memcpy(sheet + (size_t)(y0 + y) * width + x0, frames + ((size_t)i * side + y) * side, side);
  }
  int ok = png_grey_write(path, sheet, width, height);
  free(sheet);
  return ok;
}
