// linux_files.cpp -- folders for the capture program's outputs
#include "platform/platform.h"
#include <errno.h>
#include <limits.h>
#include <stdio.h>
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
