// win_process.cpp -- other programs for the capture program on Windows: itself run again, and a program on the PATH fed through a pipe
#include "platform/platform.h"
#include <windows.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

enum { PROCESS_COMMAND_MAX = 32768 };  // the longest command line Windows takes

struct ProcessPipe {
  HANDLE process;
  HANDLE input;  // the write end of the program's standard input
  const ProcessStop *stop;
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

// Starts `path` with `command`, its input a pipe's read end, its output the null device (it
// writes its file by name) and its messages this program's error output; 0 on failure.
static int process_start(const char *path, char *command, HANDLE input, PROCESS_INFORMATION *process) {
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  HANDLE null_output = CreateFileA("NUL", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherited, OPEN_EXISTING, 0, NULL);
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = input;
  startup.hStdOutput = null_output;
  startup.hStdError = GetStdHandle(STD_ERROR_HANDLE);
  int started = CreateProcessA(path, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, process) != FALSE;
  if (null_output != INVALID_HANDLE_VALUE) CloseHandle(null_output);
  return started;
}

// The exit code of `process` once it has ended; its handle is closed.
static int process_wait(HANDLE process) {
  WaitForSingleObject(process, INFINITE);
  DWORD code = (DWORD)-1;
  GetExitCodeProcess(process, &code);
  CloseHandle(process);
  return (int)code;
}

static ProcessStop *process_stop_flag;

// The C runtime resets a signal's handler before calling it: it is set again for the next.
static void process_stop_on_signal(int signal_number) {
  *process_stop_flag = signal_number;
  signal(signal_number, process_stop_on_signal);
}

// The C runtime raises SIGINT for Ctrl-C and SIGBREAK for Ctrl-Break or a closed console.
void process_stop_signals(ProcessStop *stop) {
  process_stop_flag = stop;
  signal(SIGINT, process_stop_on_signal);
  signal(SIGTERM, process_stop_on_signal);
  signal(SIGBREAK, process_stop_on_signal);
}

enum { PROCESS_STOP_POLL_MS = 20 };

// Waits as process_wait does, looking at `*stop` every few milliseconds: once it is set, the
// program is ended (Ctrl-C reaches it through the console it shares, a stop by other means not).
static int process_wait_unless(HANDLE process, const ProcessStop *stop) {
  while (WaitForSingleObject(process, PROCESS_STOP_POLL_MS) == WAIT_TIMEOUT)
    if (*stop) {
      TerminateProcess(process, 1);
      break;
    }
  return process_wait(process);
}

// The run's error output: a new file that the run inherits; INVALID_HANDLE_VALUE when it cannot be made.
static HANDLE process_error_file(const char *path) {
  SECURITY_ATTRIBUTES inherited = {sizeof inherited, NULL, TRUE};
  return CreateFileA(path, GENERIC_WRITE, FILE_SHARE_READ, &inherited, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, NULL);
}

int process_run_self(const char *const *arguments, const char *stderr_path, const ProcessStop *stop) {
  char self[MAX_PATH];
  static char command[PROCESS_COMMAND_MAX];
  DWORD length = GetModuleFileNameA(NULL, self, sizeof self);
  if (length == 0 || length == sizeof self || !command_line(command, sizeof command, self, arguments)) return -1;
  HANDLE error_file = process_error_file(stderr_path);
  if (error_file == INVALID_HANDLE_VALUE) return -1;
  STARTUPINFOA startup;
  ZeroMemory(&startup, sizeof startup);
  startup.cb = sizeof startup;
  startup.dwFlags = STARTF_USESTDHANDLES;
  startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
  startup.hStdOutput = GetStdHandle(STD_OUTPUT_HANDLE);
  startup.hStdError = error_file;
  PROCESS_INFORMATION process;
  int started = CreateProcessA(self, command, NULL, NULL, TRUE, 0, NULL, NULL, &startup, &process) != FALSE;
  CloseHandle(error_file);
  if (!started) return -1;
  CloseHandle(process.hThread);
  return process_wait_unless(process.hProcess, stop);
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

ProcessPipe *process_pipe_open(const char *const *arguments, const ProcessStop *stop) {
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
  pipe->stop = stop;
  return pipe;
}

int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    DWORD wrote = 0;
    DWORD chunk = size - done > 0x10000000 ? 0x10000000 : (DWORD)(size - done);
    if (*pipe->stop || !WriteFile(pipe->input, (const unsigned char *)bytes + done, chunk, &wrote, NULL) || wrote == 0) return 0;
    done += wrote;
  }
  return 1;
}

int process_pipe_close(ProcessPipe *pipe, int abandon) {
  if (abandon) TerminateProcess(pipe->process, 1);
  CloseHandle(pipe->input);
  int code = process_wait(pipe->process);
  free(pipe);
  return code;
}
