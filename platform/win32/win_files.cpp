// win_files.cpp -- folders for the capture program's outputs on Windows
#include "platform/platform.h"
#include <windows.h>
#include <stdio.h>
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
