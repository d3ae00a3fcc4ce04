// options.h -- the capture program's command line
#pragma once
#include "runtime/timeline.h"
#include <stdio.h>
#include <vector>

enum { CAPTURE_WIDTH = 640, CAPTURE_HEIGHT = 480 };

// What happens to the rendered frames.
enum CaptureMode { CAPTURE_NONE, CAPTURE_PNG, CAPTURE_VIDEO, CAPTURE_BENCH, CAPTURE_SHEET, CAPTURE_FLASHES };

struct CaptureOptions {
  int fps;
  long start_ms;
  long end_ms;
  int mode;                         // CaptureMode
  const char *png_dir;
  const char *video_path;
  int video_scale;                  // --video: frames enlarged this many times, nearest-neighbour
  int video_lossless;               // --video: FFV1 and FLAC in Matroska
  const char *sheet_path;
  std::vector<long> at_ms;          // frames wanted, sorted; empty means every frame
  std::vector<long> sheet_entries;  // timeline entries on the sheet, in order
  long sheet_offset_ms;             // -1: each entry's own offset from the sheet's table
  int no_pbuffers;                  // render targets as framebuffer objects even where pbuffers exist
  int gentle;                       // every frame through the gentle way to watch (runtime/gentle.h)
};

// 0 when the options are good, else the exit code for bad arguments (2), after a one-line reason.
int options_parse(int argc, char **argv, CaptureOptions *options);
// The manual page's SYNOPSIS and OPTIONS sections, in roff, from the same table as the usage text.
void options_manual(FILE *out);
// Frames a capture of the options' range renders: start + floor(k * 1000 / fps) < end.
long options_frame_total(const CaptureOptions *options);
