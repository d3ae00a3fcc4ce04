// common.cpp -- the clock and the temporary files that the capture program's outputs share
#include "capture/common.h"
#include "platform/platform.h"
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

double common_seconds(void) {
  static int64_t frequency;
  int64_t count = 0;
  if (frequency == 0 && !clock_counter_frequency(&frequency)) return 0.0;
  clock_counter(&count);
  return (double)count / (double)frequency;
}

int common_temp_beside(const char *path, char *temp, int temp_size) {
  const char *slash = strrchr(path, '/'), *backslash = strrchr(path, '\\');
  if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;  // a Windows path
  int directory_length = slash ? (int)(slash - path + 1) : 0;
  const char *name = slash ? slash + 1 : path;
  if (snprintf(temp, temp_size, "%.*s.%s.XXXXXX", directory_length, path, name) >= temp_size) return 0;
  int fd = mkstemp(temp);
  if (fd < 0) return 0;
  close(fd);
  mode_t mask = umask(0);
  umask(mask);
  chmod(temp, 0666 & ~mask);  // the finished file gets the usual permissions, not mkstemp's
  return 1;
}

// Windows renames no file over another: the old one goes first there.
int common_rename_over(const char *from, const char *to) {
  return rename(from, to) == 0 || (remove(to) == 0 && rename(from, to) == 0);
}
