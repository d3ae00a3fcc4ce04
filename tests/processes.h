// processes.h -- child processes, shell commands and X windows, for the tests that drive real programs
#pragma once
#include <string>
#include <sys/types.h>

double now_seconds(void);  // a monotonic clock
// The command's standard output, and its exit code in `code`.
std::string command_output(const std::string &command, int *code = NULL);
std::string command_text(const std::string &command);  // the output without trailing blanks

// Seconds until `pid` ended (its wait status in `status`), or -1 after `limit` seconds, when it is killed.
double child_wait(pid_t pid, double limit, int *status);
int child_ended(pid_t pid, int *status);  // 1, with its wait status, once `pid` has ended; never waits
int exit_code_of(int status);  // the exit code, or -1 for a signal

// Runs `body` in a child process, which writes one line of results into `line` (at most `size`
// bytes); that line, or "" when the child did not end cleanly within `limit` seconds.
std::string child_line(void (*body)(char *line, size_t size), double limit);

std::string window_find(const char *title);                  // the id of a window so named, or ""
std::string window_wait(const char *title, double seconds);  // window_find, retried for a while
