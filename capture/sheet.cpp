// sheet.cpp -- the contact sheet: one labelled frame from inside each timeline entry
#include "capture/sheet.h"
#include "capture/capture.h"
#include "capture/png_write.h"
#include "assets/assets.h"
#include "runtime/arena.h"
#include "runtime/timeline.h"
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

enum {
  SHEET_COLUMNS = 4,
  SHEET_THUMB_W = CAPTURE_WIDTH / 2,
  SHEET_THUMB_H = CAPTURE_HEIGHT / 2,
  SHEET_MARGIN = 8,
  SHEET_LABEL_H = 20,
  SHEET_GLYPH_W = 8,
  SHEET_GLYPH_H = 16,
};

// Milliseconds into each entry at which its frame is taken, picked by looking at the frames:
// the shell scenes once their title and colour have come up, the city where the street shows
// best, the orbit's logo between two hits, the scroller with a full column of text.
static const int sheet_offsets_ms[SHEET_ENTRY_COUNT] = {
  6000,   //  0 particles, flag, flash words
  5000,   //  1 shell with its title, after the fade-in
  8000,   //  2 particles, flag
  8000,   //  3 shell
  6000,   //  4 city, before the first hit at 76206 ms
  5000,   //  5 city, kaleidoscope
  6000,   //  6 shell
  1200,   //  7 particles under the hit bars
  2000,   //  8 city under a hit, at its brightest
  1000,   //  9 particles
  2000,   // 10 shell
  1200,   // 11 particles
  1500,   // 12 banner
  400,    // 13 city, before the hit bars darken it
  2000,   // 14 orbit
  1200,   // 15 particles
  1500,   // 16 banner
  1000,   // 17 particles
  5000,   // 18 orbit, logo between hits
  12000,  // 19 end scroller, the column full of text
};

static const unsigned char sheet_background[3] = {20, 20, 24};
static const unsigned char sheet_ink[3] = {235, 235, 235};

struct Sheet {
  std::vector<unsigned char> rgb;  // top row first
  int width, height, columns;
};

static uint32_t sheet_starts[SHEET_ENTRY_COUNT + 1];  // each entry's start, and the closing entry's

static int sheet_error(const char *what, int code) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return code;
}

// Reads the entries' start times from the timeline itself; 1 when it could be built.
static int sheet_read_starts(void) {
  if (!arena_init()) return 0;
  const SceneEntry *built = timeline_build();
  if (built != NULL)
    for (int entry = 0; entry <= SHEET_ENTRY_COUNT; entry++) sheet_starts[entry] = built[entry].start_ms;
  arena_release();
  return built != NULL;
}

static long sheet_offset(const CaptureOptions *options, int entry) {
  return options->sheet_offset_ms >= 0 ? options->sheet_offset_ms : sheet_offsets_ms[entry];
}

static void sheet_layout(Sheet *sheet, int cells) {
  sheet->columns = cells < SHEET_COLUMNS ? cells : SHEET_COLUMNS;
  int rows = (cells + sheet->columns - 1) / sheet->columns;
  sheet->width = SHEET_MARGIN + sheet->columns * (SHEET_THUMB_W + SHEET_MARGIN);
  sheet->height = SHEET_MARGIN + rows * (SHEET_THUMB_H + SHEET_LABEL_H + SHEET_MARGIN);
  sheet->rgb.resize((size_t)sheet->width * sheet->height * 3);
  for (size_t at = 0; at < sheet->rgb.size(); at += 3) memcpy(&sheet->rgb[at], sheet_background, 3);
}

// Draws `text` with the demo's 8x16 font, its top-left corner at (x, y); clipped to the sheet.
static void sheet_text(Sheet *sheet, int x, int y, const char *text) {
  for (; *text != '\0'; text++, x += SHEET_GLYPH_W) {
    const unsigned char *glyph = font_bitmap + (unsigned char)*text * SHEET_GLYPH_H;
    for (int row = 0; row < SHEET_GLYPH_H; row++)
      for (int column = 0; column < SHEET_GLYPH_W; column++) {
        int px = x + column, py = y + row;
        if (!(glyph[row] & (0x80 >> column)) || px < 0 || py < 0 || px >= sheet->width || py >= sheet->height) continue;
        memcpy(&sheet->rgb[((size_t)py * sheet->width + px) * 3], sheet_ink, 3);
      }
  }
}

// Lays a frame (bottom row first, as GL reads it) into cell `cell` at half size, each thumbnail
// pixel the rounded mean of a 2x2 block.
static void sheet_thumbnail(Sheet *sheet, int cell, const unsigned char *frame) {
  int left = SHEET_MARGIN + (cell % sheet->columns) * (SHEET_THUMB_W + SHEET_MARGIN);
  int top = SHEET_MARGIN + (cell / sheet->columns) * (SHEET_THUMB_H + SHEET_LABEL_H + SHEET_MARGIN);
  for (int y = 0; y < SHEET_THUMB_H; y++) {
    const unsigned char *upper = frame + (size_t)(CAPTURE_HEIGHT - 1 - 2 * y) * CAPTURE_WIDTH * 3;
    const unsigned char *lower = upper - (size_t)CAPTURE_WIDTH * 3;
    unsigned char *out = &sheet->rgb[((size_t)(top + y) * sheet->width + left) * 3];
    for (int x = 0; x < SHEET_THUMB_W * 3; x++) {
      int channel = x % 3, source = (x - channel) * 2 + channel;
      out[x] = (unsigned char)((upper[source] + upper[source + 3] + lower[source] + lower[source + 3] + 2) / 4);
    }
  }
}

static void sheet_label(Sheet *sheet, int cell, int entry, long offset_ms) {
  int left = SHEET_MARGIN + (cell % sheet->columns) * (SHEET_THUMB_W + SHEET_MARGIN);
  int top = SHEET_MARGIN + (cell / sheet->columns) * (SHEET_THUMB_H + SHEET_LABEL_H + SHEET_MARGIN);
  char text[64];
  snprintf(text, sizeof text, "entry %d  %u ms  (+%ld)", entry, sheet_starts[entry], offset_ms);
  sheet_text(sheet, left, top + SHEET_THUMB_H + (SHEET_LABEL_H - SHEET_GLYPH_H) / 2, text);
}

// Renders one entry's frame in a child process, so that every effect starts from its initial
// state as in a run entered at that time; 1 when `frame` holds it.
static int sheet_render_entry(const CaptureOptions *options, int entry, unsigned char *frame) {
  CaptureOptions child = *options;
  child.mode = CAPTURE_GRAB;
  child.start_ms = sheet_starts[entry];
  child.at_ms.assign(1, child.start_ms + sheet_offset(options, entry));
  child.end_ms = child.at_ms[0] + 1001;  // room for the first frame at or after the wanted time
  child.grab_pixels = frame;
  fflush(NULL);
  pid_t pid = fork();
  if (pid < 0) return 0;
  if (pid == 0) {
    int code = capture_run(&child);
    fflush(NULL);
    _exit(code);
  }
  int status = 0;
  while (waitpid(pid, &status, 0) < 0)
    if (errno != EINTR) return 0;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// 0 when every chosen entry's offset lies inside it, else the exit code for bad arguments.
static int sheet_check_offsets(const CaptureOptions *options) {
  for (long entry : options->sheet_entries)
    if (sheet_offset(options, (int)entry) >= (long)(sheet_starts[entry + 1] - sheet_starts[entry]))
      return sheet_error("--sheet-offset lies beyond the end of an entry", 2);
  return 0;
}

static int sheet_write(const Sheet *sheet, const char *path) {
  char temp[PATH_MAX];
  if (!capture_temp_beside(path, temp, sizeof temp)) return sheet_error("cannot make a temporary file beside the sheet", 1);
  if (png_write_rgb_top_down(temp, sheet->rgb.data(), sheet->width, sheet->height) && rename(temp, path) == 0) return 0;
  unlink(temp);
  return sheet_error("cannot write the sheet", 1);
}

int sheet_make(const CaptureOptions *options) {
  if (!sheet_read_starts()) return sheet_error("cannot build the timeline", 1);
  int bad = sheet_check_offsets(options);
  if (bad) return bad;
  size_t frame_size = (size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3;
  void *frame = mmap(NULL, frame_size, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (frame == MAP_FAILED) return sheet_error("cannot map a frame buffer", 1);
  Sheet sheet;
  sheet_layout(&sheet, (int)options->sheet_entries.size());
  for (size_t cell = 0; cell < options->sheet_entries.size(); cell++) {
    int entry = (int)options->sheet_entries[cell];
    fprintf(stderr, "xmas2004-capture: sheet entry %d at %u + %ld ms\n", entry, sheet_starts[entry], sheet_offset(options, entry));
    if (!sheet_render_entry(options, entry, (unsigned char *)frame)) {
      munmap(frame, frame_size);
      return sheet_error("rendering an entry for the sheet failed", 1);
    }
    sheet_thumbnail(&sheet, (int)cell, (const unsigned char *)frame);
    sheet_label(&sheet, (int)cell, entry, sheet_offset(options, entry));
  }
  munmap(frame, frame_size);
  return sheet_write(&sheet, options->sheet_path);
}
