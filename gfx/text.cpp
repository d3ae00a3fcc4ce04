// text.cpp -- bitmap font textures and the two character grids text is drawn on
#include "gfx/text.h"
#include "gfx/screen.h"
#include "assets/assets.h"
#include "gfx/gl.h"
#include <string.h>

enum { GLYPH_W = 8, GLYPH_H = 16 };

static GLuint glyph_textures[256];

// Fills rgba with glyph c: ink texels opaque white, all others transparent black.
static void font_expand_glyph(int c, unsigned char *rgba) {
  const unsigned char *rows = font_bitmap + GLYPH_H * c;
  for (int row = 0; row < GLYPH_H; row++) {
    for (int col = 0; col < GLYPH_W; col++) {
      unsigned char value = (rows[row] & (0x80 >> col)) ? 255 : 0;
      memset(rgba + 4 * (row * GLYPH_W + col), value, 4);
    }
  }
}

int font_build(void) {
  unsigned char image[GLYPH_W * GLYPH_H * 4];
  glEnable(GL_TEXTURE_2D);
  glGenTextures(256, glyph_textures);
  for (int c = 0; c < 256; c++) {
    font_expand_glyph(c, image);
    glBindTexture(GL_TEXTURE_2D, glyph_textures[c]);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, GLYPH_W, GLYPH_H, GL_RGBA, GL_UNSIGNED_BYTE, image);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // A minification filter without a mipmap mode: only level 0 is ever sampled.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  }
  glDisable(GL_TEXTURE_2D);
  return 1;
}

// Pushes every attribute and sets up the grid of columns x rows cells, y downward.
static void text_begin(double columns, double rows, int r, int g, int b, int a) {
  screen_begin_2d(GL_FLAT, columns, rows);
  // The colour counts as premultiplied: ink = colour + picture * (1 - alpha).
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glEnable(GL_TEXTURE_2D);
  glColor4ub((GLubyte)r, (GLubyte)g, (GLubyte)b, (GLubyte)a);
}

// One quad per byte, one cell to the right each; no byte is a control character.
static void text_quads(float x, float y, const char *text) {
  for (const unsigned char *p = (const unsigned char *)text; *p; p++) {
    glBindTexture(GL_TEXTURE_2D, glyph_textures[*p]);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex3f(x, y, 0);
    glTexCoord2f(1, 0);
    glVertex3f(x + 1, y, 0);
    glTexCoord2f(1, 1);
    glVertex3f(x + 1, y + 1, 0);
    glTexCoord2f(0, 1);
    glVertex3f(x, y + 1, 0);
    glEnd();
    x = x + 1;
  }
}

// The grid's projection and an identity modelview stay behind; matrices are no attribute state.
static void text_draw_grid(double columns, double rows, float x, float y, const char *text, int r, int g, int b,
                           int a) {
  text_begin(columns, rows, r, g, b, a);
  text_quads(x, y, text);
  glDisable(GL_TEXTURE_2D);
  glPopAttrib();
}

void text_draw_80x30(float x, float y, const char *text, int r, int g, int b, int a) {
  text_draw_grid(80, 30, x, y, text, r, g, b, a);
}

void text_draw_40x15(float x, float y, const char *text, int r, int g, int b, int a) {
  text_draw_grid(40, 15, x, y, text, r, g, b, a);
}
