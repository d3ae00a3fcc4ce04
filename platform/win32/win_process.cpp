// win_process.cpp -- other programs for the capture program on Windows: itself run again, and a program on the PATH fed through a pipe
#include "platform/platform.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { PROCESS_COMMAND_MAX = 32768 };  // the longest command line Windows takes

struct ProcessPipe {
  HANDLE process;
  HANDLE input;  // the write end of the program's standard input
};

// Appends `argument` quoted as the C runtime splits command lines: backslashes are doubled only
// before a quote. 0 when it does not fit.
static int command_append(char *command, size_t size, const char *argument) {
  size_t at = strlen(command);
  if (at > 0 && at + 1 < size) command[at++] = ' ';
  if (at + 1 >= size) return 0;
  command[at++] = '"';
  for (const char *c = argument;; c++) {
    size_t slashes = 0;
    while (*c == '\\') c++, slashes++;
    size_t doubled = *c == '"' || *c == '\0' ? slashes * 2 : slashes;
    if (at + doubled + 3 >= size) return 0;
    for (size_t i = 0; i < doubled; i++) command[at++] = '\\';
    if (*c == '\0') break;
    if (*c == '"') command[at++] = '\\';
    command[at++] = *c;
  }
  command[at++] = '"';
  command[at] = '\0';
  return 1;
}

// `program` then `arguments`, each quoted, into `command`; 0 when it does not fit.
static int command_line(char *command, size_t size, const char *program, const char *const *arguments) {
  command[0] = '\0';
  if (!command_append(command, size, program)) return 0;
  for (; *arguments != NULL; arguments++)
    if (!command_append(command, size, *arguments)) return 0;
  return 1;
}

// Starts `path` with `command`, its standard input `input` (or inherited when null); 0 on failure.
static int process_start(const char *path, char *command, HANDLE input, PROCESS_INFORMATION *process) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  if (input != NULL) {
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
    startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  }
  return CreateProcessA(path, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, process) != FALSE;
}

// The exit code of `process` once it has ended; its handle is closed.
static int process_wait(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = (DWORD)-1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return (int)code;
}

int process_run_self(const char *const *arguments) {
  char self[MAX_PATH];
  static char command[PROCESS_COMMAND_MAX];
  DWORD length = GetModuleFileNameA(NULL, self, sizeof self);
  if (length == 0 || length == sizeof self || !command_line(command, sizeof command, self, arguments)) return -1;
  PROCESS_INFORMATION process;
  if (!process_start(self, command, NULL, &process)) return -1;
  CloseHandle(process.hThread);
  return process_wait(process.hProcess);
}

// The full path of `program` (".exe" added) on the PATH into `path`; 0 when it is not there.
static int process_search(const char *program, char *path, DWORD size) {
  DWORD length = SearchPathA(NULL, program, ".exe", size, path, NULL);
  return length > 0 && length < size;
}

int process_found(const char *program) {
  char path[MAX_PATH];
  return process_search(program, path, sizeof path);
}

ProcessPipe *process_pipe_open(const char *const *arguments) {
  char path[MAX_PATH];
  static char command[PROCESS_COMMAND_MAX];
  if (!process_search(arguments[0], path, sizeof path) || !command_line(command, sizeof command, path, arguments + 1))
    return NULL;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  HANDLE read_end = NULL, write_end = NULL;
  if (!CreatePipe(&read_end, &write_end, &inherited, 0)) return NULL;
  SetHandleInformation(write_end, HANDLE_FLAG_INHERIT, 0);  // only the read end goes to the program
  PROCESS_INFORMATION process;
  int started = process_start(path, command, read_end, &process);
  CloseHandle(read_end);
  ProcessPipe *pipe = started ? (ProcessPipe *)calloc(1, sizeof(ProcessPipe)) : NULL;
  if (started) CloseHandle(process.hThread);
  if (pipe == NULL) {
    CloseHandle(write_end);
    if (started) process_wait(process.hProcess);
    return NULL;
  }
  pipe->process = process.hProcess;
  pipe->input = write_end;
  return pipe;
}

int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    DWORD wrote = 0;
    DWORD chunk = size - done > 0x10000000 ? 0x10000000 : (DWORD)(size - done);
    if (!WriteFile(pipe->input, (const unsigned char *)bytes + done, chunk, &wrote, NULL) || wrote == 0) return 0;
    done += wrote;
  }
  return 1;
}

int process_pipe_close(ProcessPipe *pipe) {
  CloseHandle(pipe->input);
  int code = process_wait(pipe->process);
  free(pipe);
  return code;
}
