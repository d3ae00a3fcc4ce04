// sheet_run_again.cpp -- the contact sheet's cells, each rendered by the program run again from a fresh start, where it cannot fork (Windows)
#include "capture/capture.h"
#include "capture/progress.h"
#include "capture/sheet.h"
#include "platform/process.h"
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>
#include <vector>
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#include <stb_image.h>

static int sheet_again_failure(const char *what) {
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

// Entry `entry`'s frame rendered by the program run again: entered at the entry's start with every
// effect fresh, its one frame written as a PNG into `dir`, then read into `frame`; 1 when done.
static int sheet_cell_render(const CaptureOptions *options, int entry, const char *dir, unsigned char *frame) {
  long start = sheet_entry_start(entry), at = start + sheet_entry_offset(options, entry);
  char arguments[PATH_MAX + 160], path[PATH_MAX + 16];
  snprintf(arguments, sizeof arguments, "--fps %d --start %ld --end %ld --at %ld --png \"%s\"%s", options->fps, start,
           at + 1001, at, dir, options->no_pbuffers ? " --no-pbuffers" : "");
  snprintf(path, sizeof path, "%s/%06ld.png", dir, at);
  int done = process_run_self(arguments) == 0 && sheet_frame_read(path, frame);
  remove(path);
  return done;
}

int capture_sheet(const CaptureOptions *options) {
  int bad = sheet_open(options);
  if (bad) return bad;
  char dir[PATH_MAX];
  snprintf(dir, sizeof dir, "%s.cells", options->sheet_path);
  if (mkdir(dir) != 0) return sheet_again_failure("cannot make a folder for the sheet's cells");
  std::vector<unsigned char> frame((size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3);
  progress_start((long)options->sheet_entries.size());
  for (size_t at = 0; at < options->sheet_entries.size() && !bad; at++) {
    bad = !sheet_cell_render(options, (int)options->sheet_entries[at], dir, frame.data());
    if (!bad) sheet_add(options, (int)at, frame.data());
    progress_update((long)at + 1);
  }
  rmdir(dir);
  if (bad) return sheet_again_failure("rendering an entry for the sheet failed");
  progress_finish((long)options->sheet_entries.size());
  return sheet_write(options->sheet_path);
}
