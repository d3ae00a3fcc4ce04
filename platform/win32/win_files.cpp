// win_files.cpp -- folders, temporary files and renames for the capture program's outputs on Windows, and the standard streams
#include "platform/platform.h"
#include <windows.h>
#include <errno.h>
#include <fcntl.h>
#include <io.h>
#include <stdint.h>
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

// ".NAME." in the folder of `path`, into `temp`, with room left for a six-letter suffix; 0, with
// errno ENAMETOOLONG, when it does not fit.
static int file_hidden_stem(const char *path, char *temp, int temp_size) {
  const char *slash = strrchr(path, '/'), *backslash = strrchr(path, '\\');
  if (backslash != NULL && (slash == NULL || backslash > slash)) slash = backslash;
  int directory_length = slash ? (int)(slash - path + 1) : 0;
  const char *name = slash ? slash + 1 : path;
  int length = snprintf(temp, temp_size, "%.*s.%s.", directory_length, path, name);
  if (length + 6 < temp_size && length + 6 < MAX_PATH) return 1;
  errno = ENAMETOOLONG;
  return 0;
}

// Appends six letters that differ from call to call and from process to process.
static void file_hidden_suffix(char *temp, unsigned attempt) {
  static unsigned counter;
  unsigned seed = GetCurrentProcessId() * 2654435761u ^ GetTickCount() ^ (++counter + attempt) * 40503u;
  size_t at = strlen(temp);
  for (int i = 0; i < 6; i++, seed /= 36) temp[at + i] = "abcdefghijklmnopqrstuvwxyz0123456789"[seed % 36];
  temp[at + 6] = '\0';
}

enum { FILE_TEMP_ATTEMPTS = 100 };

// CREATE_NEW fails where any file of the name is there: the file is always a new one of ours.
FILE *file_temp_beside(const char *path, char *temp, int temp_size) {
  if (!file_hidden_stem(path, temp, temp_size)) return NULL;
  size_t stem = strlen(temp);
  for (unsigned attempt = 0; attempt < FILE_TEMP_ATTEMPTS; attempt++) {
    temp[stem] = '\0';
    file_hidden_suffix(temp, attempt);
    HANDLE handle = CreateFileA(temp, GENERIC_WRITE, 0, NULL, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
    if (handle == INVALID_HANDLE_VALUE) {
      if (GetLastError() == ERROR_FILE_EXISTS) continue;
      errno = EACCES;
      return NULL;
    }
    int fd = _open_osfhandle((intptr_t)handle, _O_BINARY | _O_WRONLY);
    FILE *file = fd >= 0 ? _fdopen(fd, "wb") : NULL;
    if (file != NULL) return file;
    if (fd >= 0) _close(fd); else CloseHandle(handle);
    DeleteFileA(temp);
    return NULL;
  }
  errno = EEXIST;
  return NULL;
}

// The folder takes the rights of the one it is in; a name that is there already is never reused.
int directory_temp_beside(const char *path, char *dir, int dir_size) {
  if (!file_hidden_stem(path, dir, dir_size)) return 0;
  size_t stem = strlen(dir);
  for (unsigned attempt = 0; attempt < FILE_TEMP_ATTEMPTS; attempt++) {
    dir[stem] = '\0';
    file_hidden_suffix(dir, attempt);
    if (CreateDirectoryA(dir, NULL)) return 1;
    if (GetLastError() != ERROR_ALREADY_EXISTS) break;
  }
  errno = EACCES;
  return 0;
}

// One call replaces the old file, so no moment passes with neither file under the name.
int file_rename_over(const char *from, const char *to) {
  return MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING | MOVEFILE_COPY_ALLOWED) != FALSE;
}

// A stream that has no handle (a program started without a console, or with one closed) is
// pointed at the null device.
void platform_streams_open(void) {
  static const char *const modes[3] = {"rb", "wb", "wb"};
  FILE *streams[3] = {stdin, stdout, stderr};
  for (int fd = 0; fd <= 2; fd++) {
    intptr_t handle = _get_osfhandle(fd);
    if (handle == -1 || handle == -2) freopen("NUL", modes[fd], streams[fd]);
  }
}
