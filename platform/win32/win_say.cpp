// win_say.cpp -- the demo's one-line messages on Windows: to a debugger, and to stderr where a console or a file takes it
#include "platform/platform.h"
#include <windows.h>
#include <stdio.h>

// A program without a console of its own: a redirected stderr is used as it is; otherwise the
// console of the program that started it, if any, takes the lines.
static int say_console_ready(void) {
  static int ready = -1;
  if (ready >= 0) return ready;
  HANDLE handle = GetStdHandle(STD_ERROR_HANDLE);
  ready = handle != NULL && handle != INVALID_HANDLE_VALUE;
  if (!ready && AttachConsole(ATTACH_PARENT_PROCESS)) ready = freopen("CONOUT$", "w", stderr) != NULL;
  return ready;
}

void platform_say(const char *line) {
  char text[512];
  snprintf(text, sizeof text, "xmas2004: %s\n", line);
  OutputDebugStringA(text);
  if (!say_console_ready()) return;
  fputs(text, stderr);
  fflush(stderr);
}
