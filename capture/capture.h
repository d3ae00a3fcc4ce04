// capture.h -- renders a range of the demo offline, frame by frame, on a virtual music clock
#pragma once
#include "capture/options.h"

// Start-up, the frames of the options' range handed to the chosen output, shutdown; the exit code.
int capture_run(const CaptureOptions *options);
// Seconds on the monotonic clock, for timings and progress.
double capture_seconds(void);
// Makes an empty hidden file in the directory of `path`, named into `temp`, for an output that
// takes the name `path` only once it is complete; 1 when made.
int capture_temp_beside(const char *path, char *temp, int temp_size);
