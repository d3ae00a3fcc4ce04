// logogen.cpp -- makes the 320x32 group logo: "wintergravel" in dots and short bars
//
// Usage: xmas2004-logogen OUT.lum [PREVIEW.png]
// Each letter is drawn on a grid of 4x4-pixel cells, eight cells high. A filled cell becomes a
// 3x3 dot; a filled cell whose right neighbour is filled too is joined to it, so horizontal
// strokes read as short bars and vertical ones as columns of dots. Only 0 and 255 occur.

#include "../pngout/pngout.h"

#include <stdio.h>
#include <string.h>

enum { LOGO_W = 320, LOGO_H = 32, LOGO_CELL = 4, LOGO_ROWS = 8 };

struct LogoGlyph {
    char letter;
    const char *rows[LOGO_ROWS];
};

// The letters of the name, widths chosen so that the name with one empty column between
// letters is exactly 80 cells (320 pixels) wide.
static const LogoGlyph logo_glyphs[] = {
    { 'w', { "#.......#", "#.......#", "#.......#", "#...#...#",
             "#...#...#", "#...#...#", ".#.#.#.#.", "..#...#.." } },
    { 'i', { "#", ".", "#", "#", "#", "#", "#", "#" } },
    { 'n', { "#####.", "#....#", "#....#", "#....#",
             "#....#", "#....#", "#....#", "#....#" } },
    { 't', { ".#....", ".#....", "######", ".#....",
             ".#....", ".#....", ".#....", "..####" } },
    { 'e', { ".####.", "#....#", "#....#", "######",
             "#.....", "#.....", "#....#", ".####." } },
    { 'r', { "#.####", "##....", "#.....", "#.....",
             "#.....", "#.....", "#.....", "#....." } },
    { 'g', { ".#####", "#....#", "#....#", "#....#",
             ".#####", ".....#", ".....#", "#####." } },
    { 'a', { ".####.", ".....#", ".....#", ".#####",
             "#....#", "#....#", "#....#", ".#####" } },
    { 'v', { "#.......#", "#.......#", ".#.....#.", ".#.....#.",
             "..#...#..", "..#...#..", "...#.#...", "....#...." } },
    { 'l', { "#.", "#.", "#.", "#.", "#.", "#.", "#.", ".#" } },
};

static const char logo_name[] = "wintergravel";

// Returns the glyph for a letter, or null when the table lacks it.
static const LogoGlyph *logo_glyph(char letter)
{
    for (unsigned i = 0; i < sizeof logo_glyphs / sizeof logo_glyphs[0]; i++)
        if (logo_glyphs[i].letter == letter)
            return &logo_glyphs[i];
    return 0;
}

static void logo_fill(unsigned char *img, int x0, int y0, int w, int h)
{
    for (int y = y0; y < y0 + h; y++)
        for (int x = x0; x < x0 + w; x++)
            if (x >= 0 && x < LOGO_W && y >= 0 && y < LOGO_H)
                img[y * LOGO_W + x] = 255;
}

// Draws one glyph with its left edge at cell column col; returns its width in cells.
static int logo_draw_glyph(unsigned char *img, const LogoGlyph *g, int col)
{
    int width = (int)strlen(g->rows[0]);
    for (int r = 0; r < LOGO_ROWS; r++) {
        const char *row = g->rows[r];
        for (int c = 0; c < width; c++) {
            if (row[c] != '#')
                continue;
            int joined = c + 1 < width && row[c + 1] == '#';
            int x = (col + c) * LOGO_CELL, y = r * LOGO_CELL;
            logo_fill(img, x, y, joined ? LOGO_CELL : LOGO_CELL - 1, LOGO_CELL - 1);
        }
    }
    return width;
}

// Lays the name out left to right; returns the number of cell columns used, or -1.
static int logo_draw_name(unsigned char *img)
{
    int col = 0;
    for (const char *p = logo_name; *p; p++) {
        const LogoGlyph *g = logo_glyph(*p);
        if (!g)
            return -1;
        col += logo_draw_glyph(img, g, col) + (p[1] ? 1 : 0);
    }
    return col;
}

int main(int argc, char **argv)
{
    static unsigned char img[LOGO_W * LOGO_H];
    if (argc < 2) {
        fprintf(stderr, "usage: %s OUT.lum [PREVIEW.png]\n", argv[0]);
        return 2;
    }
    int cols = logo_draw_name(img);
    if (cols * LOGO_CELL != LOGO_W) {
        fprintf(stderr, "logogen: the name is %d cells wide, not %d\n", cols, LOGO_W / LOGO_CELL);
        return 1;
    }
    if (!pngout_write_raw(argv[1], img, sizeof img))
        return 1;
    if (argc > 2 && !pngout_write(argv[2], img, LOGO_W, LOGO_H, 1))
        return 1;
    return 0;
}
