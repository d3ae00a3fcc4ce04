// linux_say.cpp -- the demo's one-line messages, and what libraries print while they probe devices and displays kept off stderr
#include "platform/linux/linux_local.h"
#include "platform/platform.h"
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

int linux_stderr_mute(void) {
  fflush(stderr);
  int saved = dup(2), quiet = open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (saved >= 0 && quiet >= 0) dup2(quiet, 2);
  if (quiet >= 0) close(quiet);
  return saved;
}

void linux_stderr_restore(int saved) {
  if (saved < 0) return;
  fflush(stderr);  // what a buffered stderr still holds was said while it was muted
  dup2(saved, 2);
  close(saved);
}

void platform_say(const char *line) { fprintf(stderr, "xmas2004: %s\n", line); }
