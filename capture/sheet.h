// sheet.h -- the contact sheet: one labelled frame from inside each timeline entry
#pragma once
#include "capture/options.h"

// Renders each chosen entry in a process of its own, from a fresh start at the entry's time, and
// writes the grid of frames as one PNG; the exit code.
int sheet_make(const CaptureOptions *options);
