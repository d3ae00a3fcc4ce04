// capture.h -- renders a range of the demo offline, frame by frame, on a virtual music clock
#pragma once
#include "capture/options.h"

// Start-up, the frames of the options' range handed to the chosen output, shutdown; the exit code.
int capture_run(const CaptureOptions *options);
