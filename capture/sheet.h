// sheet.h -- the contact sheet: thumbnails of one frame per timeline entry, labelled, as one PNG
#pragma once
#include "capture/options.h"
#include <stdint.h>

// Reads the entries' start times and lays out an empty sheet for the chosen entries; 0, or the
// exit code after a one-line reason (2 for an offset beyond the end of its entry).
int sheet_open(const CaptureOptions *options);
// The music time at which timeline entry `entry` starts; valid once the sheet is open.
uint32_t sheet_entry_start(int entry);
// Milliseconds into entry `entry` at which its frame is taken.
long sheet_entry_offset(const CaptureOptions *options, int entry);
// Lays a 640x480 frame (bottom row first, as GL reads it) into cell `cell` at half size, labelled
// with the cell's entry, start time and offset.
void sheet_add(const CaptureOptions *options, int cell, const unsigned char *frame);
// The timeline as the tests and scripts read it: a line "ENTRY START_MS SHEET_OFFSET_MS" for each
// entry with effects, then "ENTRY START_MS closing"; 0, or the exit code after a one-line reason.
int sheet_timeline_print(FILE *out);
// Writes the sheet as a PNG that takes the name `path` only once complete; 0, or the exit code.
int sheet_write(const char *path);
