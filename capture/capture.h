// capture.h -- renders a range of the demo offline, frame by frame, on a virtual music clock
#pragma once
#include "capture/options.h"

// Start-up, the frames of the options' range handed to the chosen output, shutdown; the exit code.
int capture_run(const CaptureOptions *options);
// The contact sheet: every chosen entry's frame rendered from a fresh start, laid out and labelled
// in one PNG; the exit code.
int capture_sheet(const CaptureOptions *options);
// The line for a report (the figures, the manual) that could not be written out; the exit code, 1.
int capture_report_failed(const char *what);
