// processes.h -- child processes, shell commands and X windows, for the tests that drive real programs
#pragma once
#include <stdio.h>
#include <string>
#include <sys/types.h>

double now_seconds(void);  // a monotonic clock
// The command's standard output, and its exit code in `code`.
std::string command_output(const std::string &command, int *code = NULL);
std::string command_text(const std::string &command);  // the output without trailing blanks

// Seconds until `pid` ended (its wait status in `status`), or -1 after `limit` seconds, when it is killed.
double child_wait(pid_t pid, double limit, int *status);
int child_ended_within(pid_t pid, double limit, int *status);  // 1 once it ended, 0 if still there after `limit` s
int child_ended(pid_t pid, int *status);  // 1, with its wait status, once `pid` has ended; never waits
int exit_code_of(int status);  // the exit code, or -1 for a signal

// A child that dies with the test, in a process group of its own (so the test can end it and all
// it started at once), its stderr going unbuffered to `stderr_path`: the pid in the test, 0 in the
// child. What the test still held to print is printed once, not again by the child.
pid_t child_fork(const std::string &stderr_path);

// Runs `body` in a child process, which writes one line of results into `line` (at most `size`
// bytes); that line, or "" when the child did not end cleanly within `limit` seconds.
std::string child_line(void (*body)(char *line, size_t size), double limit);

// --- windows, through the X test driver ---
// The id of a window so named once it is mapped and takes key presses; "" after `seconds`.
std::string window_listening(const char *title, double seconds);
// Gives the window the keyboard and presses the key `count` times; 1 when the window had it.
int window_key(const std::string &window, const char *key, int count = 1);
int window_close(const std::string &window);  // as its close box does; 1 when sent
// Starts watching the window; window_gone_at then answers when it was unmapped or destroyed.
FILE *window_watch(const std::string &window, double seconds);
double window_gone_at(FILE *watch);  // a now_seconds() time, or -1 when it stayed
std::string window_geometry(const std::string &window);  // "width height x y", or ""
int window_resize(const std::string &window, int width, int height);  // at the screen's corner, as another client; 1 when done
int window_grab(const std::string &window, const std::string &path);  // what it shows, as a PPM; 1 when written
std::string screen_size(void);                           // the root window's "width height"

// Points this process, and the tools it starts, at a display until the scope ends.
struct DisplayScope {
  std::string saved;
  explicit DisplayScope(const std::string &display);
  ~DisplayScope();
};

// --- a private X server with settings of its own, for the duration of one test ---
struct XServer {
  pid_t pid;
  std::string display;  // ":N", or "" when it did not start
};
XServer x_server_start(const std::string &arguments);  // Xvfb with these extra arguments
void x_server_stop(XServer *server);
