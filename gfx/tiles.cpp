// tiles.cpp -- images of any size cut into power-of-two textures and drawn back edge to edge
#include "gfx/tiles.h"
#include "gfx/gl.h"
#include <stdlib.h>

unsigned bit_count(unsigned v) {
  unsigned n = 0;
  for (; v != 0; v &= v - 1) n++;
  return n;
}

static unsigned tiles_top_bit(unsigned v) {
  unsigned bit = 1u << 31;
  while (bit != 0 && (v & bit) == 0) bit >>= 1;
  return bit;
}

unsigned tile_extent(unsigned length, unsigned k) {
  unsigned bit = 0;
  for (unsigned i = 0; i <= k; i++) {
    bit = tiles_top_bit(length);
    length &= ~bit;
  }
  return bit;
}

unsigned tile_origin(unsigned length, unsigned k) {
  if (k >= bit_count(length)) return length;
  // The bits above tile k's own; 0u - 2s is -2s in 32-bit two's complement, and 0 for the
  // top bit 2^31, whose tile starts at 0.
  return length & (0u - 2u * tile_extent(length, k));
}

int format_bytes(unsigned format) {
  switch (format) {
    case GL_ALPHA: return 1;
    case GL_RGB: return 3;
    case GL_RGBA: return 4;
    case GL_LUMINANCE: return 1;
    case GL_LUMINANCE_ALPHA: return 2;
    default: return 0;
  }
}

static void tiles_upload(const unsigned char *pixels, unsigned width, unsigned height, unsigned format,
                         unsigned r, unsigned c) {
  unsigned offset = tile_origin(height, r) * width + tile_origin(width, c);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tile_extent(width, c), tile_extent(height, r), 0, format,
               GL_UNSIGNED_BYTE, pixels + (size_t)offset * format_bytes(format));
}

unsigned *tiles_create(const unsigned char *pixels, unsigned width, unsigned height, unsigned format) {
  unsigned columns = bit_count(width), rows = bit_count(height);
  // Every tile would start at the first pixel; no such picture is ever passed.
  if (format_bytes(format) == 0) return NULL;
  // At least one name, so an empty image still gives a set (with no textures) and not null.
  unsigned *tiles = (unsigned *)calloc(columns * rows + 1, sizeof(unsigned));
  if (tiles == NULL) return NULL;
  if (columns * rows == 0) return tiles;
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glGenTextures(columns * rows, tiles);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, width);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  for (unsigned r = 0; r < rows; r++)
    for (unsigned c = 0; c < columns; c++) {
      glBindTexture(GL_TEXTURE_2D, tiles[r * columns + c]);
      tiles_upload(pixels, width, height, format, r, c);
    }
  glPopClientAttrib();
  return tiles;
}

void tiles_draw(const unsigned *tiles, unsigned width, unsigned height) {
  unsigned columns = bit_count(width), rows = bit_count(height);
  glDisable(GL_CULL_FACE);
  glDisable(GL_LIGHTING);
  glEnable(GL_TEXTURE_2D);
  for (unsigned r = 0; r < rows; r++)
    for (unsigned c = 0; c < columns; c++) {
      GLint x0 = tile_origin(width, c), x1 = tile_origin(width, c + 1);
      GLint y0 = tile_origin(height, r), y1 = tile_origin(height, r + 1);
      glBindTexture(GL_TEXTURE_2D, tiles[r * columns + c]);
      glBegin(GL_QUADS);
      glTexCoord2i(0, 0); glVertex2i(x0, y0);
      glTexCoord2i(1, 0); glVertex2i(x1, y0);
      glTexCoord2i(1, 1); glVertex2i(x1, y1);
      glTexCoord2i(0, 1); glVertex2i(x0, y1);
      glEnd();
    }
}
