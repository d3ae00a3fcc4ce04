// process.h -- this program run again as a process of its own, where it cannot fork itself (Windows)
#pragma once

// Runs this program's own file with `arguments` (a command line, quoted as the system wants) and
// waits for it; its exit code, -1 when it could not be started.
int process_run_self(const char *arguments);
