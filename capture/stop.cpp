// stop.cpp -- the signals that ask the capture program to stop: a closed terminal, Ctrl-C, a kill
#include "capture/stop.h"
#include <signal.h>
#include <stdio.h>

ProcessStop capture_stop;

void capture_stop_catch(void) { process_stop_signals(&capture_stop); }

static const char *capture_signal_name(int signal_number) {
  switch (signal_number) {
#ifdef SIGHUP
  case SIGHUP: return "SIGHUP";
#endif
#ifdef SIGBREAK
  case SIGBREAK: return "SIGBREAK";
#endif
  case SIGINT: return "SIGINT";
  case SIGTERM: return "SIGTERM";
  default: return "a signal";
  }
}

int capture_stop_said(void) {
  fprintf(stderr, "xmas2004-capture: stopped by %s; nothing half-made is kept\n", capture_signal_name((int)capture_stop));
  return 1;
}
