// win_process.cpp -- this program run again as a process of its own, on Windows
#include "platform/process.h"
#include <windows.h>
#include <stdio.h>

// Starts the same executable with the given arguments, blocks until it ends and returns its exit
// code, or -1 when it could not be started.
int process_run_self(const char *arguments) {
  char self[MAX_PATH], command[MAX_PATH + 1024];
  DWORD length = GetModuleFileNameA(NULL, self, sizeof self);
  // A length equal to the buffer's size means the path was cut short.
  if (length == 0 || length == sizeof self) return -1;
  // The quotes keep a path with spaces as one argument.
  if (snprintf(command, sizeof command, "\"%s\" %s", self, arguments) >= (int)sizeof command) return -1;
  STARTUPINFOA startup;
  PROCESS_INFORMATION process;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  if (!CreateProcessA(self, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process)) return -1;
  WaitForSingleObject(process.hProcess, INFINITE);
  DWORD code = (DWORD)-1;
  GetExitCodeProcess(process.hProcess, &code);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return (int)code;
}
