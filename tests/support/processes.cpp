// processes.cpp -- child processes, shell commands and X windows, for the tests that drive real programs
#include "tests/support/processes.h"
#include "tests/support/files.h"
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

// Starts, times and ends child processes, and drives X windows through a helper program run by the
// shell. Window functions go through test_x to command_output, except window_watch, which leaves
// its helper running until window_gone_at collects it. Waiting rests on child_ended, which also
// reaps the child, so a pid must not be waited for again once it reports the end. Time limits use
// the monotonic clock, which changes to the wall clock do not move.
double now_seconds(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec + t.tv_nsec * 1e-9;
}

std::string command_output(const std::string &command, int *code) {
  FILE *pipe = popen(command.c_str(), "r");
  if (pipe == NULL) return "";
  std::string out = stream_bytes(pipe);
  int status = pclose(pipe);
  // When popen fails this is not reached and *code keeps its value, which is why callers start it
  // at -1.
  if (code) *code = exit_code_of(status);
  return out;
}

std::string command_text(const std::string &command) {
  std::string out = command_output(command);
  while (!out.empty() && (out.back() == '\n' || out.back() == ' ')) out.pop_back();
  return out;
}

double child_wait(pid_t pid, double limit, int *status) {
  double start = now_seconds();
  if (child_ended_within(pid, limit, status)) return now_seconds() - start;
  kill(pid, SIGKILL);
  // Blocks until the killed child is reaped, so no zombie stays behind; exit_code_of then gives -1
  // for a death by signal.
  waitpid(pid, status, 0);
  return -1;
}

int child_ended_within(pid_t pid, double limit, int *status) {
  double start = now_seconds();
  // A limit of 0 returns without looking at the child even once.
  while (now_seconds() - start < limit) {
    if (child_ended(pid, status)) return 1;
    usleep(5000);
  }
  return 0;
}

int child_ended(pid_t pid, int *status) { return waitpid(pid, status, WNOHANG) == pid; }

int exit_code_of(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : -1; }

// Returns in both processes: 0 in the child, which carries on in the caller's code, and the pid,
// or -1 on failure, in the parent.
pid_t child_fork(const std::string &stderr_path) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid != 0) return pid;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  // With a group of its own, the child and what it starts can be signalled together through the
  // negative pid.
  setpgid(0, 0);
  freopen(stderr_path.c_str(), "w", stderr);
  setvbuf(stderr, NULL, _IONBF, 0);  // what it said is in the file even if it has to be killed
  return 0;
}

std::string child_line(void (*body)(char *line, size_t size), double limit) {
  int report[2];
  if (pipe(report) != 0) return "";
  fflush(NULL);  // what this process still holds to print is printed once, not again by the child
  pid_t pid = fork();
  if (pid == 0) {
    char line[256] = {0};
    body(line, sizeof line);
    ssize_t written = write(report[1], line, strlen(line));
    // _exit skips the exit handlers and stdio buffers inherited from the test process.
    _exit(written < 0);
  }
  // The parent's copy of the write end must go, or reading would never meet the end of the stream.
  close(report[1]);
  FILE *stream = fdopen(report[0], "r");
  int status = 0;
  std::string line;
  // Reading can wait until the child has ended because its line, under 256 bytes, fits in the
  // pipe. A child that failed or was killed yields "".
  if (child_wait(pid, limit, &status) >= 0 && exit_code_of(status) == 0 && stream != NULL)
    line = stream_bytes(stream);
  // fclose also closes the descriptor under the stream, so exactly one of the two calls is made.
  if (stream != NULL) fclose(stream); else close(report[0]);
  return line;
}

static std::string test_x(const std::string &arguments, int *code = NULL) {
  std::string out = command_output(std::string(XMAS_TEST_X_EXE) + " " + arguments, code);
  while (!out.empty() && out.back() == '\n') out.pop_back();
  return out;
}

std::string window_listening(const char *title, double seconds) {
  char limit[32];
  snprintf(limit, sizeof limit, " %.3f", seconds);
  // The title stands in single quotes for the shell and so must not contain one itself.
  return test_x(std::string("wait '") + title + "'" + limit);
}

int window_key(const std::string &window, const char *key, int count) {
  int code = -1;
  test_x("key " + window + " " + key + " " + std::to_string(count), &code);
  return code == 0;
}

int window_close(const std::string &window) {
  int code = -1;
  test_x("close " + window, &code);
  return code == 0;
}

FILE *window_watch(const std::string &window, double seconds) {
  char limit[32];
  snprintf(limit, sizeof limit, " %.3f", seconds);
  // popen returns at once, so the test can act on the window while the helper watches. The stream
  // must end up in window_gone_at, which waits for the helper and closes it.
  return popen((std::string(XMAS_TEST_X_EXE) + " gone " + window + limit).c_str(), "r");
}

double window_gone_at(FILE *watch) {
  if (watch == NULL) return -1;
  std::string out = stream_bytes(watch);
  int status = pclose(watch);
  return exit_code_of(status) == 0 ? atof(out.c_str()) : -1;
}

std::string window_geometry(const std::string &window) { return test_x("window " + window); }

std::string screen_size(void) { return test_x("screen"); }

int window_resize(const std::string &window, int width, int height) {
  int code = -1;
  test_x("resize " + window + " " + std::to_string(width) + " " + std::to_string(height), &code);
  return code == 0;
}

int window_grab(const std::string &window, const std::string &path) {
  int code = -1;
  test_x("grab " + window + " '" + path + "'", &code);
  return code == 0;
}

// An unset DISPLAY is remembered as "", and the destructor then sets it to that.
DisplayScope::DisplayScope(const std::string &display) : saved(getenv("DISPLAY") ? getenv("DISPLAY") : "") {
  setenv("DISPLAY", display.c_str(), 1);
}

DisplayScope::~DisplayScope() { setenv("DISPLAY", saved.c_str(), 1); }

// Xvfb writes its display number and a line end to the pipe once it accepts connections.
XServer x_server_start(const std::string &arguments) {
  XServer server = {-1, ""};
  int ready[2];
  if (pipe(ready) != 0) return server;
  // exec puts Xvfb in the shell's place, so server.pid is Xvfb itself and x_server_stop's signal
  // reaches it.
  std::string command = "exec Xvfb -displayfd " + std::to_string(ready[1]) + " -noreset -nolisten tcp " + arguments;
  server.pid = fork();
  if (server.pid == 0) {
    close(ready[0]);
    freopen("/dev/null", "w", stderr);
    execl("/bin/sh", "sh", "-c", command.c_str(), (char *)NULL);
    _exit(127);
  }
  // Without this, the read below would block forever if Xvfb died before reporting, as the pipe
  // would still have a writer.
  close(ready[1]);
  // The number and its line end come in two writes; a server whose pipe closes before the
  // second one gives up.
  std::string number;
  char byte = 0;
  while (number.size() < 16 && read(ready[0], &byte, 1) == 1 && byte != '\n') number += byte;
  close(ready[0]);
  // Only the line end proves the number complete: "7" and a line end give ":7", while anything cut
  // short leaves display empty.
  if (byte == '\n') server.display = ":" + number;
  return server;
}

void x_server_stop(XServer *server) {
  if (server->pid > 0) {
    kill(server->pid, SIGTERM);
    int status = 0;
    child_wait(server->pid, 10, &status);
  }
  // Clearing the pid makes a second stop harmless, with no signal sent to a number that may since
  // belong to another process.
  server->pid = -1;
  server->display = "";
}
