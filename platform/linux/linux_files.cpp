// linux_files.cpp -- folders, temporary files and renames for the capture program's outputs, and the standard streams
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

// ".NAME.XXXXXX" in the folder of `path`, into `temp`; 0, with errno ENAMETOOLONG, when it does not fit.
static int file_hidden_name(const char *path, char *temp, int temp_size) {
  const char *slash = strrchr(path, '/');
  int directory_length = slash ? (int)(slash - path + 1) : 0;
  const char *name = slash ? slash + 1 : path;
  int length = snprintf(temp, temp_size, "%.*s.%s.XXXXXX", directory_length, path, name);
  if (length < temp_size && length < PATH_MAX) return 1;
  errno = ENAMETOOLONG;
  return 0;
}

// mkstemp's file is made with O_EXCL, so it is always a new one of ours.
FILE *file_temp_beside(const char *path, char *temp, int temp_size) {
  if (!file_hidden_name(path, temp, temp_size)) return NULL;
  int fd = mkostemp(temp, O_CLOEXEC);
  if (fd < 0) return NULL;
  mode_t mask = umask(0);
  umask(mask);
  fchmod(fd, 0666 & ~mask);  // the finished file gets the usual permissions, not mkstemp's
  FILE *file = fdopen(fd, "wb");
  if (file != NULL) return file;
  int error = errno;
  close(fd);
  unlink(temp);
  errno = error;
  return NULL;
}

int directory_temp_beside(const char *path, char *dir, int dir_size) {
  return file_hidden_name(path, dir, dir_size) && mkdtemp(dir) != NULL;
}

int file_rename_over(const char *from, const char *to) { return rename(from, to) == 0; }

// The lowest free number is what open() gives, so each closed one is filled in turn.
void platform_streams_open(void) {
  for (int fd = 0; fd <= 2; fd++) {
    if (fcntl(fd, F_GETFD) >= 0 || errno != EBADF) continue;
    int null_fd = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    if (null_fd >= 0 && null_fd != fd) close(null_fd);  // only when something else took the number first
  }
}
