// sheet_run.cpp -- the contact sheet's cells, each rendered by a process of its own that starts fresh
#include "capture/capture.h"
#include "capture/progress.h"
#include "capture/sheet.h"
#include <errno.h>
#include <stdio.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

static int sheet_run_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

// The options of the run that renders entry `entry`'s sheet frame into `frame`: entered at the
// entry's start with every effect fresh, stopping at the first frame at or after its offset.
static CaptureOptions capture_sheet_cell(const CaptureOptions *options, int entry, unsigned char *frame) {
  CaptureOptions cell = *options;
  cell.mode = CAPTURE_GRAB;
  cell.start_ms = sheet_entry_start(entry);
  cell.at_ms.assign(1, cell.start_ms + sheet_entry_offset(options, entry));
  cell.end_ms = cell.at_ms[0] + 1001;  // room for the first frame at or after the wanted time
  cell.grab_pixels = frame;
  return cell;
}

// Frames a sheet cell's run renders: those before the wanted time, then the one it keeps.
static long capture_cell_frames(const CaptureOptions *cell) {
  CaptureOptions before = *cell;
  before.end_ms = cell->at_ms[0];
  return options_frame_total(&before) + 1;
}

static long capture_sheet_frames(const CaptureOptions *options) {
  long total = 0;
  for (long entry : options->sheet_entries) {
    CaptureOptions cell = capture_sheet_cell(options, (int)entry, NULL);
    total += capture_cell_frames(&cell);
  }
  return total;
}

// Runs a capture in a child process, so that it starts from the program's initial state as a
// run entered at that time does; 1 when it succeeded.
static int capture_run_apart(const CaptureOptions *options) {
  fflush(NULL);
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    int code = capture_run(options);
    fflush(NULL);
    _exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// Renders every chosen entry's frame into `frame`, shared with the children, and lays it on the
// sheet; 0 when they all rendered.
static int capture_sheet_cells(const CaptureOptions *options, unsigned char *frame) {
  long done = 0;
  progress_start(capture_sheet_frames(options));
  for (size_t at = 0; at < options->sheet_entries.size(); at++) {
    CaptureOptions cell = capture_sheet_cell(options, (int)options->sheet_entries[at], frame);
    if (!capture_run_apart(&cell)) return sheet_run_failure("rendering an entry for the sheet failed");
    sheet_add(options, (int)at, frame);
    done += capture_cell_frames(&cell);
    progress_update(done);
  }
  progress_finish(done);
  return 0;
}

int capture_sheet(const CaptureOptions *options) {
  int bad = sheet_open(options);
  if (bad) return bad;
  size_t frame_size = (size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3;
  void *frame = mmap(NULL, frame_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (frame == MAP_FAILED) return sheet_run_failure("cannot map a frame buffer");
  bad = capture_sheet_cells(options, (unsigned char *)frame);
  munmap(frame, frame_size);
  return bad ? bad : sheet_write(options->sheet_path);
}

