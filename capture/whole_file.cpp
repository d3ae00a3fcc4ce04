// whole_file.cpp -- the capture program's PNG outputs, each complete under its name or absent
#include "capture/whole_file.h"
#include "capture/png_write.h"
#include "platform/platform.h"
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>

// Writes pixels to a temporary file, renames it to the target once write and close succeed, and
// otherwise removes it and reports the cause.
static int whole_failed(const char *path, int error) {
  fprintf(stderr, "xmas2004-capture: cannot write %s: %s\n", path, error ? strerror(error) : "the write failed");
  return 0;
}

int whole_png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first) {
  char temp[PATH_MAX];
  // Cleared so a failure that sets no errno prints the generic text, not a stale reason.
  errno = 0;
  FILE *file = file_temp_beside(path, temp, sizeof temp);
  if (file == NULL) return whole_failed(path, errno);
  int written = png_write_file(file, pixels, width, height, channels, bottom_first);
  int error = errno;
  // Closes even after a failed write, whose earlier error is kept.
  if (fclose(file) != 0 && written) written = 0, error = errno;
  if (written && file_rename_over(temp, path)) return 1;
  if (written) error = errno;
  remove(temp);
  return whole_failed(path, error);
}
