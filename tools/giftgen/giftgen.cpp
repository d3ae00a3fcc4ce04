// giftgen.cpp -- paints the gift-wrap atlas for the gift box: assets/gift.rgba and a PNG preview
//
// Usage: xmas2004-giftgen [output directory, default "assets"]
// The atlas is 256x256 RGBA, row 0 first (texture coordinate t = 0). Where the
// box's faces land on it is written down in tools/meshgen/box_layout.md.
#include <math.h>
#include <stdio.h>
#include <string.h>
#include "capture/png_write.h"
#include "tool_file.h"

#include <string>
#include <vector>

static const int gift_side = 256;

struct Rgba {
  unsigned char r, g, b, a;
};

static const Rgba paper_red = {212, 65, 59, 255};
static const Rgba paper_light = {240, 128, 112, 255};
static const Rgba ribbon_black = {14, 13, 15, 255};
static const Rgba ribbon_grey = {60, 58, 62, 255};
static const Rgba ribbon_edge = {238, 204, 58, 255};
static const Rgba disc_black = {0, 0, 0, 255};
static const Rgba clear = {0, 0, 0, 0};

// Regions of the atlas, inclusive texel bounds.
static const int vribbon_x0 = 75, vribbon_x1 = 97;     // vertical ribbon of the paper
static const int hribbon_y0 = 161, hribbon_y1 = 182;   // horizontal ribbon of the paper
static const int paper_x1 = 166;                        // the wide paper ends here
static const int disc_y1 = 86;                          // paper with the disc above this row
static const double disc_x = 214.5, disc_y = 42.5, disc_radius = 26.0;
static const int clear_x0 = 172;                        // transparent part, rows below disc_y1
static const int strip_x0 = 202, strip_x1 = 224;        // the lone ribbon in it

static unsigned gift_seed = 0x2004;

// Returns the next value of a small fixed generator, 0 to 32767.
static int gift_rand() {
  gift_seed = gift_seed * 214013u + 2531011u;
  return (gift_seed >> 16) & 0x7FFF;
}

static Rgba mix(Rgba a, Rgba b, double f) {
  Rgba out = {(unsigned char)lround(a.r + (b.r - a.r) * f), (unsigned char)lround(a.g + (b.g - a.g) * f),
              (unsigned char)lround(a.b + (b.b - a.b) * f), (unsigned char)lround(a.a + (b.a - a.a) * f)};
  return out;
}

// Red paper with soft diagonal bands of a lighter red, 32 texels apart.
static Rgba paper(int x, int y) {
  double d = fabs(((x + y) % 32) - 16.0);
  double f = d < 6.0 ? (1.0 - d / 6.0) : 0.0;
  return mix(paper_red, paper_light, f * f * 0.45);
}

// Speckled black and dark grey; `edge` marks the ribbon's yellow border.
static Rgba ribbon(int edge) {
  Rgba speck = gift_rand() & 1 ? ribbon_black : ribbon_grey;
  return edge ? ribbon_edge : speck;
}

static Rgba disc(int x, int y) {
  double dist = hypot(x + 0.5 - disc_x, y + 0.5 - disc_y);
  double cover = disc_radius + 0.5 - dist;
  cover = cover < 0 ? 0 : cover > 1 ? 1 : cover;
  return mix(paper(x, y), disc_black, cover);
}

// The vertical ribbon lies over the horizontal one where they cross.
static Rgba gift_texel(int x, int y) {
  if (x <= paper_x1) {
    if (x >= vribbon_x0 && x <= vribbon_x1)
      return ribbon(x == vribbon_x0 || x == vribbon_x1);
    if (y >= hribbon_y0 && y <= hribbon_y1)
      return ribbon(y == hribbon_y0 || y == hribbon_y1);
    return paper(x, y);
  }
  if (y <= disc_y1)
    return disc(x, y);
  if (x < clear_x0)
    return paper(x, y);
  if (x >= strip_x0 && x <= strip_x1)
    return ribbon(x == strip_x0 || x == strip_x1);
  return clear;
}

static std::vector<unsigned char> gift_paint() {
  std::vector<unsigned char> rgba;
  for (int y = 0; y < gift_side; y++)
    for (int x = 0; x < gift_side; x++) {
      Rgba c = gift_texel(x, y);
      const unsigned char bytes[4] = {c.r, c.g, c.b, c.a};
      rgba.insert(rgba.end(), bytes, bytes + 4);
    }
  return rgba;
}

int main(int argc, char **argv) {
  std::string dir = argc > 1 ? argv[1] : "assets";
  std::vector<unsigned char> rgba = gift_paint();
  std::string atlas = dir + "/gift.rgba", preview = dir + "/gift.png";
  if (!tool_file_write(atlas.c_str(), rgba.data(), (long)rgba.size()) ||
      !png_write(preview.c_str(), rgba.data(), gift_side, gift_side, 4, 0)) {
    fprintf(stderr, "giftgen: cannot write the atlas into %s\n", dir.c_str());
    return 1;
  }
  return 0;
}
