// linux_process.cpp -- other programs for the capture program: itself run again, and a program on the PATH fed through a pipe
#include "platform/platform.h"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char **environ;

enum { PROCESS_MAX_ARGUMENTS = 64 };

struct ProcessPipe {
  pid_t pid;
  int fd;  // the write end of the program's standard input
};

// The exit code of `pid` once it has ended; -1 when it did not exit normally.
static int process_wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

int process_run_self(const char *const *arguments) {
  const char *argv[PROCESS_MAX_ARGUMENTS + 2] = {"/proc/self/exe"};
  int count = 0;
  while (arguments[count] != NULL && count < PROCESS_MAX_ARGUMENTS) argv[count + 1] = arguments[count], count++;
  if (arguments[count] != NULL) return -1;  // more than the program ever passes
  argv[count + 1] = NULL;
  pid_t pid = -1;
  if (posix_spawn(&pid, "/proc/self/exe", NULL, NULL, (char *const *)argv, environ) != 0) return -1;
  return process_wait(pid);
}

// 1 when `path` is a file this process may run.
static int process_runnable(const char *path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISREG(info.st_mode) && access(path, X_OK) == 0;
}

int process_found(const char *program) {
  if (strchr(program, '/') != NULL) return process_runnable(program);
  const char *path = getenv("PATH");
  for (const char *at = path != NULL ? path : ""; *at != '\0';) {
    const char *colon = strchr(at, ':');
    size_t length = colon != NULL ? (size_t)(colon - at) : strlen(at);
    char candidate[PATH_MAX];
    int made = snprintf(candidate, sizeof candidate, "%.*s/%s", (int)length, at, program);
    if (length > 0 && made < (int)sizeof candidate && process_runnable(candidate)) return 1;
    at += length + (colon != NULL);
  }
  return 0;
}

ProcessPipe *process_pipe_open(const char *const *arguments) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return NULL;
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading shows as a failed write, not as our death
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
  pid_t pid = -1;
  int error = posix_spawnp(&pid, arguments[0], &actions, NULL, (char *const *)arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(fds[0]);
  ProcessPipe *pipe = error == 0 ? (ProcessPipe *)calloc(1, sizeof(ProcessPipe)) : NULL;
  if (pipe == NULL) {
    close(fds[1]);
    if (error == 0) process_wait(pid);
    return NULL;
  }
  pipe->pid = pid;
  pipe->fd = fds[1];
  return pipe;
}

int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t wrote = write(pipe->fd, (const unsigned char *)bytes + done, size - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return 0;
    done += (size_t)wrote;
  }
  return 1;
}

int process_pipe_close(ProcessPipe *pipe) {
  close(pipe->fd);
  int code = process_wait(pipe->pid);
  free(pipe);
  return code;
}
