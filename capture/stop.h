// stop.h -- the signals that ask the capture program to stop: a closed terminal, Ctrl-C, a kill
#pragma once
#include "platform/platform.h"

// 0, or the number of the signal that asked the program to stop; every wait and frame loop looks at it.
extern ProcessStop capture_stop;

// From now on SIGHUP, SIGINT and SIGTERM set `capture_stop` and interrupt a blocked write.
void capture_stop_catch(void);
// The one line that says the capture was stopped and keeps nothing; the exit code, 1.
int capture_stop_said(void);
