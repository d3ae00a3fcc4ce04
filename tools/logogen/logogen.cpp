// logogen.cpp -- makes the 320x32 group logo: "wintergravel" in dots and short bars
//
// Usage: xmas2004-logogen OUT.lum [PREVIEW.png]
// The name is drawn on a grid of 4x4-pixel cells, 80 across and 8 down. A filled cell becomes
// a 3x3 dot; a filled cell whose right neighbour is filled too is joined to it, so horizontal
// strokes read as short bars and vertical ones as columns of dots. Only 0 and 255 occur.
#include "capture/png_write.h"
#include "tool_file.h"
#include <stdio.h>
#include <string.h>

enum { LOGO_W = 320, LOGO_H = 32, LOGO_CELL = 4, LOGO_COLS = 80, LOGO_ROWS = 8 };

// The name, one character per cell; letters are kept apart by an empty column.
static const char *const logo_cells[LOGO_ROWS] = {
// w         i n      t      e      r      g      r      a      v         e      l
  "#.......#.#.#####...#......####..#.####..#####.#.####..####..#.......#..####..#.",
  "#.......#...#....#..#.....#....#.##.....#....#.##..........#.#.......#.#....#.#.",
  "#.......#.#.#....#.######.#....#.#......#....#.#...........#..#.....#..#....#.#.",
  "#...#...#.#.#....#..#.....######.#......#....#.#.......#####..#.....#..######.#.",
  "#...#...#.#.#....#..#.....#......#.......#####.#......#....#...#...#...#......#.",
  "#...#...#.#.#....#..#.....#......#...........#.#......#....#...#...#...#......#.",
  ".#.#.#.#..#.#....#..#.....#....#.#...........#.#......#....#....#.#....#....#.#.",
  "..#...#...#.#....#...####..####..#......#####..#.......#####.....#......####...#",
};

static void logo_fill(unsigned char *img, int x0, int y0, int w, int h) {
  for (int y = y0; y < y0 + h; y++)
    for (int x = x0; x < x0 + w; x++) img[y * LOGO_W + x] = 255;
}

// Draws every filled cell; returns 0 when a row of the table has the wrong length.
static int logo_draw(unsigned char *img) {
  for (int r = 0; r < LOGO_ROWS; r++) {
    const char *row = logo_cells[r];
    if (strlen(row) != LOGO_COLS) return 0;
    for (int c = 0; c < LOGO_COLS; c++) {
      if (row[c] != '#') continue;
      int joined = c + 1 < LOGO_COLS && row[c + 1] == '#';
      logo_fill(img, c * LOGO_CELL, r * LOGO_CELL, joined ? LOGO_CELL : LOGO_CELL - 1, LOGO_CELL - 1);
    }
  }
  return 1;
}

int main(int argc, char **argv) {
  static unsigned char img[LOGO_W * LOGO_H];
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUT.lum [PREVIEW.png]\n", argv[0]);
    return 2;
  }
  if (!logo_draw(img)) {
    fprintf(stderr, "logogen: every row of the name must be %d cells wide\n", LOGO_COLS);
    return 1;
  }
  if (!tool_file_write(argv[1], img, sizeof img)) return 1;
  if (argc > 2 && !png_write(argv[2], img, LOGO_W, LOGO_H, 1, 0)) return 1;
  return 0;
}
