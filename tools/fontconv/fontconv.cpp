// fontconv.cpp -- makes the 8x16 code page 437 font asset from PSF1 console fonts

// usage: xmas2004-fontconv OUT.bin OUT.png SOURCE.psf.gz [SOURCE.psf.gz ...]
//
// Each code page 437 character takes its glyph from the drawn table below, or else the first
// glyph, in source order, whose Unicode list starts with that character's code point. Later
// entries of a list are stand-ins (a single line for a double one, an arrow for a triangle), so
// they are never used. Lower-case letters are refitted from the console font's rows 5-11 to
// rows 4-11, with ascenders from row 2 or 3 and descenders ending at row 13. OUT.bin gets 16
// bytes per glyph, row 0 first, bit 7 the leftmost pixel; OUT.png shows the 256 glyphs in a
// 16x16 grid. The same inputs always give the same bytes.

#include "capture/png_write.h"
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zlib.h>

#include "cp437.h"

enum { GLYPH_ROWS = 16, MAX_GLYPHS = 512, MAX_SOURCES = 8, MAX_FILE = 1 << 20 };

static const unsigned NO_CODE_POINT = 0xFFFFFFFFu;

struct PsfFont {
  int glyph_count;
  unsigned char bitmaps[MAX_GLYPHS][GLYPH_ROWS];
  unsigned primary[MAX_GLYPHS];  // first code point of the glyph's Unicode list
};

struct DrawnGlyph {
  unsigned code_point;
  const char *rows[GLYPH_ROWS];  // '#' is ink
};

// Drawn glyphs, in the console font's style. The pointers are missing from the
// Terminus console fonts and are its own triangles (U+25B2) turned on their side.
// T and Y are narrowed so that column 7 stays clear, as the gap before the next
// cell, and Q keeps its tail inside rows 2-11 like the other capitals.
// clang-format off
static const DrawnGlyph drawn_glyphs[] = {
  {0x25BA, {  // black right-pointing pointer
    "........", "........", "........", "........",
    "##......", "####....", "######..", "########",
    "########", "######..", "####....", "##......",
    "........", "........", "........", "........",
  }},
  {0x25C4, {  // black left-pointing pointer
    "........", "........", "........", "........",
    "......##", "....####", "..######", "########",
    "########", "..######", "....####", "......##",
    "........", "........", "........", "........",
  }},
  {'T', {
    "........", "........", ".######.", "...##...",
    "...##...", "...##...", "...##...", "...##...",
    "...##...", "...##...", "...##...", "...##...",
    "........", "........", "........", "........",
  }},
  {'Y', {
    "........", "........", ".##..##.", ".##..##.",
    ".##..##.", ".##..##.", "..####..", "...##...",
    "...##...", "...##...", "...##...", "...##...",
    "........", "........", "........", "........",
  }},
  {'Q', {
    "........", "........", ".#####..", "##...##.",
    "##...##.", "##...##.", "##...##.", "##...##.",
    "##...##.", "##.#.##.", "##..##..", ".###.##.",
    "........", "........", "........", "........",
  }},
};
// clang-format on

// Lower-case letters outside a-z (accented Latin and the Greek of the 0xE0 row).
static const unsigned lower_extra[] = {
    0x00E0, 0x00E1, 0x00E2, 0x00E4, 0x00E5, 0x00E6, 0x00E7, 0x00E8, 0x00E9, 0x00EA, 0x00EB, 0x00EC,
    0x00ED, 0x00EE, 0x00EF, 0x00F1, 0x00F2, 0x00F3, 0x00F4, 0x00F6, 0x00F9, 0x00FA, 0x00FB, 0x00FC,
    0x00FF, 0x00DF, 0x00B5, 0x03B1, 0x03B4, 0x03B5, 0x03C0, 0x03C3, 0x03C4, 0x03C6,
};

static PsfFont sources[MAX_SOURCES];
static int source_count;
static unsigned char file_buffer[MAX_FILE];
static unsigned char font[256][GLYPH_ROWS];

// Returns the length of the decompressed file (plain files pass through), or -1.
static int fontconv_read_gz(const char *path) {
  gzFile f = gzopen(path, "rb");
  if (!f) return -1;
  int length = gzread(f, file_buffer, MAX_FILE);
  gzclose(f);
  return length < MAX_FILE ? length : -1;
}

// Fills font->primary from a PSF1 Unicode table: u16 entries, 0xFFFF ends a
// glyph's list, 0xFFFE starts its multi-character sequences.
static void psf_read_table(PsfFont *font, const unsigned char *table, int length) {
  int glyph = 0, in_sequence = 0, listed = 0;
  for (int i = 0; i < MAX_GLYPHS; i++) font->primary[i] = NO_CODE_POINT;
  for (int i = 0; i + 1 < length && glyph < font->glyph_count; i += 2) {
    unsigned value = table[i] | (table[i + 1] << 8);
    if (value == 0xFFFF) {
      glyph++;
      in_sequence = listed = 0;
    } else if (value == 0xFFFE) {
      in_sequence = 1;
    } else if (!in_sequence && !listed) {
      font->primary[glyph] = value;
      listed = 1;
    }
  }
}

// Returns 1 if path holds an 8x16 PSF1 font with a Unicode table.
static int psf_load(PsfFont *font, const char *path) {
  int length = fontconv_read_gz(path);
  if (length < 4 || file_buffer[0] != 0x36 || file_buffer[1] != 0x04) return 0;
  int mode = file_buffer[2];
  if (file_buffer[3] != GLYPH_ROWS || !(mode & 0x06)) return 0;
  font->glyph_count = (mode & 0x01) ? 512 : 256;
  int table_start = 4 + font->glyph_count * GLYPH_ROWS;
  if (length < table_start) return 0;
  memcpy(font->bitmaps, file_buffer + 4, font->glyph_count * GLYPH_ROWS);
  psf_read_table(font, file_buffer + table_start, length - table_start);
  return 1;
}

// Returns the index of the first source with a glyph of its own for code_point, or -1.
static int fontconv_find(unsigned code_point, unsigned char out[GLYPH_ROWS]) {
  for (int s = 0; s < source_count; s++) {
    for (int g = 0; g < sources[s].glyph_count; g++) {
      if (sources[s].primary[g] != code_point) continue;
      memcpy(out, sources[s].bitmaps[g], GLYPH_ROWS);
      return s;
    }
  }
  return -1;
}

// Returns 1 if the drawn table has code_point.
static int fontconv_draw(unsigned code_point, unsigned char out[GLYPH_ROWS]) {
  for (const DrawnGlyph &d : drawn_glyphs) {
    if (d.code_point != code_point) continue;
    for (int r = 0; r < GLYPH_ROWS; r++) {
      out[r] = 0;
      for (int x = 0; x < 8; x++) out[r] |= (d.rows[r][x] == '#') ? (0x80 >> x) : 0;
    }
    return 1;
  }
  return 0;
}

static int fontconv_is_lower(unsigned code_point) {
  if (code_point >= 'a' && code_point <= 'z') return 1;
  for (unsigned c : lower_extra)
    if (c == code_point) return 1;
  return 0;
}

// Returns the row of the x-height band (5-11) to draw twice: the middle one when
// the band is symmetric, else the straight run nearest the middle, the lower one on a tie.
static int refit_pick_row(const unsigned char g[GLYPH_ROWS]) {
  if (g[7] == g[9] && g[6] == g[10] && g[5] == g[11]) return 8;
  int best = 8, best_distance = 99;
  for (int r = 6; r <= 10; r++) {
    if (g[r] != g[r - 1] && g[r] != g[r + 1]) continue;
    int distance = abs(r - 8);
    if (distance < best_distance || (distance == best_distance && r > best)) {
      best = r;
      best_distance = distance;
    }
  }
  return best;
}

// Moves a lower-case glyph from rows 5-11 to rows 4-11. Above the band one row
// goes: the empty top row when the glyph carries a dot or an accent, which lifts
// the mark by one and keeps its gap; else a row of the ascender (a repeated stem
// row if there is one). Below the band the middle descender row goes, or the
// last one when it is empty.
static void refit_lower(unsigned char g[GLYPH_ROWS], int accented) {
  unsigned char out[GLYPH_ROWS] = {0};
  int drop_top = (accented || g[4] == 0) ? 0 : (g[4] == g[3] ? 4 : 3);
  int doubled = refit_pick_row(g);
  int drop_bottom = (g[14] == 0) ? 14 : 13;
  int n = 0;
  for (int r = 0; r <= 4; r++)
    if (r != drop_top) out[n++] = g[r];
  for (int r = 5; r <= 11; r++) {
    out[n++] = g[r];
    if (r == doubled) out[n++] = g[r];
  }
  for (int r = 12; r <= 14; r++)
    if (r != drop_bottom) out[n++] = g[r];
  memcpy(g, out, GLYPH_ROWS);
}

// Returns 1 when glyph c was made: blank, drawn, or taken from a source.
static int fontconv_build_glyph(int c) {
  unsigned code_point = cp437_unicode[c];
  memset(font[c], 0, GLYPH_ROWS);
  if (c == 0 || c == 32 || c == 255) return 1;
  if (fontconv_draw(code_point, font[c])) {
    fprintf(stderr, "fontconv: drew %3d (U+%04X)\n", c, code_point);
    return 1;
  }
  if (fontconv_find(code_point, font[c]) < 0) {
    fprintf(stderr, "fontconv: no glyph for %d (U+%04X)\n", c, code_point);
    return 0;
  }
  if (!fontconv_is_lower(code_point)) return 1;
  if (font[c][0] != 0 || font[c][15] != 0) {
    fprintf(stderr, "fontconv: %d (U+%04X) does not fit a refit\n", c, code_point);
    return 0;
  }
  refit_lower(font[c], code_point >= 0xE0 && code_point <= 0xFF);
  return 1;
}

static int fontconv_has_ink(int c) {
  for (int r = 0; r < GLYPH_ROWS; r++)
    if (font[c][r]) return 1;
  return 0;
}

static int fontconv_write_bin(const char *path) {
  FILE *f = fopen(path, "wb");
  if (!f) return 0;
  int ok = fwrite(font, 1, sizeof font, f) == sizeof font;
  return fclose(f) == 0 && ok;
}

enum {
  PREVIEW_SCALE = 3,
  PREVIEW_GAP = 2,
  PREVIEW_CELL_W = 8 * PREVIEW_SCALE + PREVIEW_GAP,
  PREVIEW_CELL_H = GLYPH_ROWS * PREVIEW_SCALE + PREVIEW_GAP,
  PREVIEW_W = 16 * PREVIEW_CELL_W + PREVIEW_GAP,
  PREVIEW_H = 16 * PREVIEW_CELL_H + PREVIEW_GAP
};

static unsigned char preview[PREVIEW_H][PREVIEW_W];

// Grey gaps mark the cell edges; each glyph pixel is a 3x3 block.
static void fontconv_fill_preview(void) {
  memset(preview, 80, sizeof preview);
  for (int y = 0; y < PREVIEW_H - PREVIEW_GAP; y++) {
    for (int x = 0; x < PREVIEW_W - PREVIEW_GAP; x++) {
      int cx = x % PREVIEW_CELL_W - PREVIEW_GAP, cy = y % PREVIEW_CELL_H - PREVIEW_GAP;
      if (cx < 0 || cy < 0) continue;
      int c = (y / PREVIEW_CELL_H) * 16 + x / PREVIEW_CELL_W;
      int row = cy / PREVIEW_SCALE, bit = 0x80 >> (cx / PREVIEW_SCALE);
      preview[y + PREVIEW_GAP][x + PREVIEW_GAP] = (font[c][row] & bit) ? 255 : 0;
    }
  }
}

static int fontconv_write_png(const char *path) {
  return png_write(path, &preview[0][0], PREVIEW_W, PREVIEW_H, 1, 0);
}

static int fontconv_load_sources(int count, char **paths) {
  if (count > MAX_SOURCES) return 0;
  for (source_count = 0; source_count < count; source_count++) {
    if (!psf_load(&sources[source_count], paths[source_count])) {
      fprintf(stderr, "fontconv: %s is not an 8x16 PSF1 font with a Unicode table\n", paths[source_count]);
      return 0;
    }
  }
  return 1;
}

int main(int argc, char **argv) {
  if (argc < 4) {
    fprintf(stderr, "usage: %s OUT.bin OUT.png SOURCE.psf.gz [SOURCE.psf.gz ...]\n", argv[0]);
    return 2;
  }
  if (!fontconv_load_sources(argc - 3, argv + 3)) return 1;
  for (int c = 0; c < 256; c++) {
    if (!fontconv_build_glyph(c)) return 1;
    if (c != 0 && c != 32 && c != 255 && !fontconv_has_ink(c)) {
      fprintf(stderr, "fontconv: glyph %d (U+%04X) is blank\n", c, cp437_unicode[c]);
      return 1;
    }
  }
  fontconv_fill_preview();
  if (!fontconv_write_bin(argv[1]) || !fontconv_write_png(argv[2])) {
    fprintf(stderr, "fontconv: cannot write %s or %s\n", argv[1], argv[2]);
    return 1;
  }
  return 0;
}
