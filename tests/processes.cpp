// processes.cpp -- child processes, shell commands and X windows, for the tests that drive real programs
#include "tests/processes.h"
#include "tests/files.h"
#include <signal.h>
#include <stdio.h>
#include <string.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Runs shell commands and forked children and finds X windows by title. Waits poll until a limit
// on the monotonic clock, so a change of the wall time can't stretch or cut them.
double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

// When popen fails the result is empty and code keeps its old value.
std::string command_output(const std::string &command, int *code) {
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == NULL) return "";
  std::string out = stream_bytes(pipe);
  int status = pclose(pipe);
  if (code) *code = exit_code_of(status);
  return out;
}

std::string command_text(const std::string &command) {
  std::string out = command_output(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

// Returns the seconds waited, or -1 once the limit has passed; the child is then killed and
// reaped, so none stays behind.
double child_wait(pid_t pid, double limit, int *status) {
  double start = now_seconds();
  while (now_seconds() - start < limit) {
    if (child_ended(pid, status)) return now_seconds() - start;
    usleep(5000);
  }
  kill(pid, SIGKILL);
  waitpid(pid, status, 0);
  return -1;
}

// Never blocks. A true result has also reaped the child, so it comes once per pid.
int child_ended(pid_t pid, int *status) { return waitpid(pid, status, WNOHANG) == pid; }

// A child ended by a signal gives -1.
int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Runs body in a fork, so a crash or hang there yields an empty string instead of ending the
// caller.
std::string child_line(void (*body)(char *line, size_t size), double limit) {
  int report[2];
  if (pipe(report) != 0) return "";
  pid_t pid = fork();
  if (pid == 0) {
    char line[256] = {0};
    body(line, sizeof line);
    ssize_t written = write(report[1], line, strlen(line));
    // _exit skips the exit handlers and stdio buffers inherited from the parent.
    _exit(written < 0);
  }
  // With this write end open, the read would never reach end of file.
  close(report[1]);
  FILE *stream = fdopen(report[0], "r");
  int status = 0;
  std::string line;
  if (child_wait(pid, limit, &status) >= 0 && exit_code_of(status) == 0 && stream != NULL)
    line = stream_bytes(stream);
  if (stream != NULL) fclose(stream); else close(report[0]);
  return line;
}

// Titles are matched in xwininfo's tree, which shows UTF-8 names that xdotool's search misses.
std::string window_find(const char *title) {
  return command_text(std::string("xwininfo -root -tree 2>/dev/null | grep -F '\"") + title +
                      "\":' | awk '{print $1}' | head -n 1");
}

std::string window_wait(const char *title, double seconds) {
  double until = now_seconds() + seconds;
  while (now_seconds() < until) {
    std::string id = window_find(title);
    if (!id.empty()) return id;
    usleep(20000);
  }
  return "";
}
