// pngout.cpp -- PNG previews and raw dumps for the picture generators

#include "pngout.h"

#include <png.h>
#include <stdio.h>

static int pngout__rows(png_structp png, png_infop info, const unsigned char *pixels, int width, int height,
                        int channels) {
  // libpng reports errors by jumping back here, so a failure in any call below ends as 0. The
  // handles and the file belong to the caller, which still releases them.
  if (setjmp(png_jmpbuf(png))) return 0;
  int type = channels == 3 ? PNG_COLOR_TYPE_RGB : PNG_COLOR_TYPE_GRAY;
  png_set_IHDR(png, info, width, height, 8, type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Rows are packed without padding: at width 256 with 3 channels, row 2 starts at byte 1536.
  for (int y = 0; y < height; y++) png_write_row(png, (png_const_bytep)(pixels + (long)y * width * channels));
  png_write_end(png, info);
  return 1;
}

int pngout_write(const char *path, const unsigned char *pixels, int width, int height, int channels) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, 0, 0, 0);
  png_infop info = png ? png_create_info_struct(png) : 0;
  int ok = 0;
  if (info) {
    png_init_io(png, f);
    ok = pngout__rows(png, info, pixels, width, height, channels);
  }
  // Also runs when either create call failed, since libpng accepts null handles here.
  png_destroy_write_struct(&png, &info);
  // fclose comes first so that the file is closed even when ok is 0; its result catches buffered
  // data that failed to reach the disk.
  return fclose(f) == 0 && ok;
}

int pngout_write_raw(const char *path, const unsigned char *bytes, long count) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  long written = (long)fwrite(bytes, 1, count, f);
  // A short write fails the call, but the partial file stays at path.
  return fclose(f) == 0 && written == count;
}
