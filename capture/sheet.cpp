// sheet.cpp -- the contact sheet: thumbnails of one frame per timeline entry, labelled, as one PNG
#include "capture/sheet.h"
#include "runtime/clock.h"
#include "platform/platform.h"
#include "capture/png_write.h"
#include "assets/assets.h"
#include "runtime/arena.h"
#include "runtime/timeline.h"
#include <limits.h>
#include <stdio.h>
#include <string.h>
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
static const int sheet_offsets_ms[] = {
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
static_assert(sizeof sheet_offsets_ms / sizeof sheet_offsets_ms[0] == TIMELINE_SCENES, "a moment for every entry with effects");

static const unsigned char sheet_background[3] = {20, 20, 24};
static const unsigned char sheet_ink[3] = {235, 235, 235};

struct Sheet {
  std::vector<unsigned char> rgb;  // top row first
  int width, height, columns;
};

static uint32_t sheet_starts[TIMELINE_SCENES + 1];  // each entry's start, and the closing entry's
static Sheet sheet_grid;  // the sheet being filled

static int sheet_error(const char *what, int code) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return code;
}

// Reads the entries' start times from the timeline itself; 1 when it could be built.
static int sheet_read_starts(void) {
  if (!arena_init()) return 0;
  const SceneEntry *built = timeline_build();
  if (built != NULL)
    for (int entry = 0; entry <= TIMELINE_SCENES; entry++) sheet_starts[entry] = built[entry].start_ms;
  arena_release();
  return built != NULL;
}

uint32_t sheet_entry_start(int entry) { return sheet_starts[entry]; }

long sheet_entry_offset(const CaptureOptions *options, int entry) {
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

// 0 when every chosen entry's offset lies inside it, else the exit code for bad arguments.
static int sheet_check_offsets(const CaptureOptions *options) {
  for (long entry : options->sheet_entries)
    if (sheet_entry_offset(options, (int)entry) >= (long)(sheet_starts[entry + 1] - sheet_starts[entry]))
      return sheet_error("--sheet-offset lies beyond the end of an entry", 2);
  return 0;
}

int sheet_timeline_print(FILE *out) {
  if (!sheet_read_starts()) return sheet_error("cannot build the timeline", 1);
  for (int entry = 0; entry < TIMELINE_SCENES; entry++)
    fprintf(out, "%d %u %d\n", entry, (unsigned)sheet_starts[entry], sheet_offsets_ms[entry]);
  fprintf(out, "%d %u closing\n", TIMELINE_SCENES, (unsigned)sheet_starts[TIMELINE_SCENES]);
  return 0;
}

int sheet_open(const CaptureOptions *options) {
  if (!sheet_read_starts()) return sheet_error("cannot build the timeline", 1);
  int bad = sheet_check_offsets(options);
  if (bad) return bad;
  sheet_layout(&sheet_grid, (int)options->sheet_entries.size());
  return 0;
}

void sheet_add(const CaptureOptions *options, int cell, const unsigned char *frame) {
  int entry = (int)options->sheet_entries[cell];
  sheet_thumbnail(&sheet_grid, cell, frame);
  sheet_label(&sheet_grid, cell, entry, sheet_entry_offset(options, entry));
}

int sheet_write(const char *path) {
  char temp[PATH_MAX];
  if (!file_temp_beside(path, temp, sizeof temp)) return sheet_error("cannot make a temporary file beside the sheet", 1);
  if (png_write(temp, sheet_grid.rgb.data(), sheet_grid.width, sheet_grid.height, 3, 0) && file_rename_over(temp, path)) return 0;
  unlink(temp);
  return sheet_error("cannot write the sheet", 1);
}
