// sheet_run.cpp -- the contact sheet's cells, each rendered by the program run again, so that every entry starts fresh
#include "capture/capture.h"
#include "capture/progress.h"
#include "capture/sheet.h"
#include "platform/platform.h"
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <vector>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

static int sheet_run_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

// The PNG frame a cell's run wrote, bottom row first as GL reads frames; 0 when it cannot be read.
static int sheet_frame_read(const char *path, unsigned char *frame) {
  int width = 0, height = 0, channels = 0;
  unsigned char *rgb = stbi_load(path, &width, &height, &channels, 3);
  int good = rgb != NULL && width == CAPTURE_WIDTH && height == CAPTURE_HEIGHT;
  for (int y = 0; good && y < height; y++)
    memcpy(frame + (size_t)(height - 1 - y) * width * 3, rgb + (size_t)y * width * 3, (size_t)width * 3);
  stbi_image_free(rgb);
  return good;
}

// The numbers of a cell's run, each with room for a whole long.
struct CellArguments {
  char fps[24], start[24], end[24], at[24];
};

// Entry `entry`'s frame rendered by the program run again: entered at the entry's start with every
// effect fresh, its one frame written as a PNG into `dir`, then read into `frame`; 1 when done.
static int sheet_cell_render(const CaptureOptions *options, int entry, const char *dir, unsigned char *frame) {
  long start = sheet_entry_start(entry), at = start + sheet_entry_offset(options, entry);
  CellArguments numbers;
  snprintf(numbers.fps, sizeof numbers.fps, "%d", options->fps);
  snprintf(numbers.start, sizeof numbers.start, "%ld", start);
  snprintf(numbers.end, sizeof numbers.end, "%ld", at + 1001);  // room for the first frame at or after `at`
  snprintf(numbers.at, sizeof numbers.at, "%ld", at);
  const char *arguments[] = {"--fps", numbers.fps, "--start", numbers.start, "--end", numbers.end, "--at", numbers.at,
                             "--png", dir, NULL, NULL, NULL};
  int flags = 10;
  if (options->gentle) arguments[flags++] = "--gentle";
  if (options->no_pbuffers) arguments[flags++] = "--no-pbuffers";
  char path[PATH_MAX + 16];
  snprintf(path, sizeof path, "%s/%06ld.png", dir, at);
  int done = process_run_self(arguments) == 0 && sheet_frame_read(path, frame);
  remove(path);
  return done;
}

// Frames a cell's run renders: those before the wanted time, then the one it keeps.
static long sheet_cell_frames(const CaptureOptions *options, int entry) {
  CaptureOptions before = *options;
  before.start_ms = sheet_entry_start(entry);
  before.end_ms = before.start_ms + sheet_entry_offset(options, entry);
  return options_frame_total(&before) + 1;
}

static long sheet_frames(const CaptureOptions *options) {
  long total = 0;
  for (long entry : options->sheet_entries) total += sheet_cell_frames(options, (int)entry);
  return total;
}

int capture_sheet(const CaptureOptions *options) {
  int bad = sheet_open(options);
  if (bad) return bad;
  char dir[PATH_MAX];
  snprintf(dir, sizeof dir, "%s.cells", options->sheet_path);
  if (!directory_make(dir)) return sheet_run_failure("cannot make a folder for the sheet's cells");
  std::vector<unsigned char> frame((size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3);
  long done = 0;
  progress_start(sheet_frames(options));
  for (size_t at = 0; at < options->sheet_entries.size() && !bad; at++) {
    int entry = (int)options->sheet_entries[at];
    bad = !sheet_cell_render(options, entry, dir, frame.data());
    if (!bad) sheet_add(options, (int)at, frame.data());
    done += sheet_cell_frames(options, entry);
    progress_update(done);
  }
  directory_remove(dir);
  if (bad) return sheet_run_failure("rendering an entry for the sheet failed");
  progress_finish(done);
  return sheet_write(options->sheet_path);
}
