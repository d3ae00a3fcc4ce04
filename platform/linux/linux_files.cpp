// linux_files.cpp -- folders, temporary files and renames for the capture program's outputs
#include "platform/platform.h"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

static int directory_there(const char *path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Each folder from the top down, as mkdir -p makes them.
int directory_make(const char *path) {
  char partial[PATH_MAX];
  if (path[0] == '\0' || snprintf(partial, sizeof partial, "%s", path) >= (int)sizeof partial) return 0;
  for (char *slash = strchr(partial + 1, '/');; slash = strchr(slash + 1, '/')) {
    if (slash != NULL) *slash = '\0';
    if (mkdir(partial, 0777) != 0 && errno != EEXIST) return 0;
    if (slash == NULL) break;
    *slash = '/';
  }
  return directory_there(path);
}

int directory_remove(const char *path) { return rmdir(path) == 0; }

int file_temp_beside(const char *path, char *temp, int temp_size) {
  const char *slash = strrchr(path, '/');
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

int file_rename_over(const char *from, const char *to) { return rename(from, to) == 0; }
