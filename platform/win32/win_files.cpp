// win_files.cpp -- folders, temporary files and renames for the capture program's outputs on Windows
#include "platform/platform.h"
#include <windows.h>
#include <io.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static int directory_there(const char *path) {
  DWORD attributes = GetFileAttributesA(path);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

static int path_separator(char c) { return c == '\\' || c == '/'; }

// Each folder from the top down, as mkdir -p makes them; a drive ("C:") or a share's name is
// taken as there.
int directory_make(const char *path) {
  char partial[MAX_PATH];
  if (snprintf(partial, sizeof partial, "%s", path) >= (int)sizeof partial) return 0;
  size_t length = strlen(partial);
  for (size_t at = 1; at <= length; at++) {
    if (at < length && !path_separator(partial[at])) continue;
    char kept = partial[at];
    partial[at] = '\0';
    int top = partial[at - 1] == ':' || path_separator(partial[at - 1]);
    if (!top && !directory_there(partial) && !CreateDirectoryA(partial, NULL) &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return 0;
    partial[at] = kept;
  }
  return directory_there(path);
}

int directory_remove(const char *path) { return RemoveDirectoryA(path) != FALSE; }

int file_temp_beside(const char *path, char *temp, int temp_size) {
  const char *slash = strrchr(path, '/'), *backslash = strrchr(path, '\\');
  if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;
  int directory_length = slash ? (int)(slash - path + 1) : 0;
  const char *name = slash ? slash + 1 : path;
  if (snprintf(temp, temp_size, "%.*s.%s.XXXXXX", directory_length, path, name) >= temp_size) return 0;
  int fd = mkstemp(temp);
  if (fd < 0) return 0;
  close(fd);
  return 1;
}

// Windows renames no file over another: the old one goes first there.
int file_rename_over(const char *from, const char *to) {
  return rename(from, to) == 0 || (remove(to) == 0 && rename(from, to) == 0);
}
