// linux_process.cpp -- other programs for the capture program: itself run again, and a program on the PATH fed through a pipe
#include "platform/platform.h"
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <signal.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

extern char **environ;

enum { PROCESS_MAX_ARGUMENTS = 64 };

struct ProcessPipe {
  pid_t pid;
  int fd;  // the write end of the program's standard input
  const ProcessStop *stop;
};

// The exit code of `pid` once it has ended; -1 when it did not exit normally.
static int process_wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static ProcessStop *process_stop_flag;
static pthread_t process_main_thread;

// The kernel hands a signal to any thread that takes it (the GL driver's, the sound's), but only
// the main thread's blocked write must return: the signal is passed on to it.
static void process_stop_on_signal(int signal_number) {
  int saved = errno;
  *process_stop_flag = signal_number;
  if (!pthread_equal(pthread_self(), process_main_thread)) pthread_kill(process_main_thread, signal_number);
  errno = saved;
}

void process_stop_signals(ProcessStop *stop) {
  process_stop_flag = stop;
  process_main_thread = pthread_self();
  struct sigaction action;
  memset(&action, 0, sizeof action);
  action.sa_handler = process_stop_on_signal;  // no SA_RESTART: a write to a stalled program returns
  sigemptyset(&action.sa_mask);
  static const int stop_signals[] = {SIGHUP, SIGINT, SIGTERM};
  for (int signal_number : stop_signals) sigaction(signal_number, &action, NULL);
  signal(SIGXFSZ, SIG_IGN);
}

enum { PROCESS_STOP_POLL_NS = 20 * 1000 * 1000 };

// Waits for `pid` as process_wait does, looking at `*stop` every few milliseconds: once it is
// set, the program is asked to end as a terminal's Ctrl-C would, and waited for.
static int process_wait_unless(pid_t pid, const ProcessStop *stop) {
  int status = 0, asked = 0;
  for (;;) {
    pid_t ended = waitpid(pid, &status, WNOHANG);
    if (ended == pid) return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (ended < 0 && errno != EINTR) return -1;
    if (*stop && !asked) kill(pid, SIGINT), asked = 1;
    struct timespec pause = {0, PROCESS_STOP_POLL_NS};
    nanosleep(&pause, NULL);
  }
}

int process_run_self(const char *const *arguments, const char *stderr_path, const ProcessStop *stop) {
  const char *argv[PROCESS_MAX_ARGUMENTS + 2] = {"/proc/self/exe"};
  int count = 0;
  while (arguments[count] != NULL && count < PROCESS_MAX_ARGUMENTS) argv[count + 1] = arguments[count], count++;
  if (arguments[count] != NULL) return -1;  // more than the program ever passes
  argv[count + 1] = NULL;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, stderr_path, O_WRONLY | O_CREAT | O_EXCL, 0600);
  pid_t pid = -1;
  int error = posix_spawn(&pid, "/proc/self/exe", &actions, NULL, (char *const *)argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  return error == 0 ? process_wait_unless(pid, stop) : -1;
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

// The program's standard streams are set here rather than inherited: its input the pipe, its
// output the null device (it writes its file by name), its messages this program's stderr.
static void process_pipe_streams(posix_spawn_file_actions_t *actions, int input) {
  posix_spawn_file_actions_init(actions);
  posix_spawn_file_actions_adddup2(actions, input, 0);
  posix_spawn_file_actions_addopen(actions, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_adddup2(actions, 2, 2);
}

ProcessPipe *process_pipe_open(const char *const *arguments, const ProcessStop *stop) {
  int fds[2];
  if (pipe2(fds, O_CLOEXEC) != 0) return NULL;
  signal(SIGPIPE, SIG_IGN);  // a program that stops reading shows as a failed write, not as our death
  posix_spawn_file_actions_t actions;
  process_pipe_streams(&actions, fds[0]);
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
  pipe->stop = stop;
  return pipe;
}

// A signal handled without SA_RESTART ends a write blocked on a stalled program: with EINTR, or
// short when part went through, and the stop flag tells which.
int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size) {
  for (size_t done = 0; done < size;) {
    ssize_t wrote = write(pipe->fd, (const unsigned char *)bytes + done, size - done);
    if (wrote <= 0 || *pipe->stop) return 0;
    done += (size_t)wrote;
  }
  return 1;
}

// SIGKILL ends a stopped program too, so the wait cannot hang on one that will never read on.
int process_pipe_close(ProcessPipe *pipe, int abandon) {
  if (abandon) kill(pipe->pid, SIGKILL);
  close(pipe->fd);
  int code = process_wait(pipe->pid);
  free(pipe);
  return code;
}
