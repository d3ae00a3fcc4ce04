// sprite.cpp -- camera-facing sprites and the soft puff texture they share
#include "gfx/sprite.h"

#include "content/noise.h"
#include "gfx/gl.h"

#include <math.h>
#include <stdlib.h>

// Builds one puff texture from a noise map and draws quads turned toward the viewer. A texel's
// noise value, dimmed toward the rim, becomes its alpha. Drawing derives the corners from the
// matrix, then the opacity from the centre's distance to the origin. It binds no texture and sets
// no blending, so the caller's GL state decides both.
enum { PUFF_SIDE = 256 };

unsigned puff_texture;

int puff_alpha(int n, int x, int y) {
  int dx = x - 128, dy = y - 128;
  // Doubling the distance from (128, 128) makes alpha reach 0 at the rim. Noise 200 at (192, 128)
  // gives r = 128 and 200 * 127 >> 8 = 99.
  int r = (int)(2.0 * sqrt((double)(dx * dx + dy * dy)));
  if (r > 255) r = 255;
  return (n * (255 - r)) >> 8;
}

int puff_texture_build(unsigned char *noise_buffer) {
  noise_map_generate(noise_buffer, 48879, 4096);
  unsigned char *texels = (unsigned char *)malloc(PUFF_SIDE * PUFF_SIDE * 4);
  if (!texels) return 0;
  for (int y = 0; y < PUFF_SIDE; y++)
    for (int x = 0; x < PUFF_SIDE; x++) {
      unsigned char *t = texels + (y * PUFF_SIDE + x) * 4;
      t[0] = t[1] = t[2] = 255;
      t[3] = (unsigned char)puff_alpha(noise_buffer[y * PUFF_SIDE + x], x, y);
    }
  glGenTextures(1, &puff_texture);
  glBindTexture(GL_TEXTURE_2D, puff_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, PUFF_SIDE, PUFF_SIDE, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  free(texels);
  return 1;
}

float sprite_fade(float d) {
  if (!(d > 0.0f)) return -1.0f;  // also catches NaN
  if (d < 128.0f) return d * 0.0078125f;
  if (d <= 224.0f) return 1.0f;
  // Without this cap the result would turn negative past 256, which sprite_draw takes as its
  // signal to skip. At 240 the factor is 16 / 32 = 0.5.
  if (d > 256.0f) d = 256.0f;
  return (256.0f - d) * 0.03125f;
}

// Every sprite is blended over by its alpha (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA) without
// writing depth: one whose alpha is below half a level of the 8-bit target rounds to 0 there,
// weighing its colour by 0 and the pixel under it by 1, so it leaves every pixel as it was.
int sprite_unseen(float alpha) { return alpha * 255.0f < 0.5f; }

// The matrix's first two rows are the viewer's right and up in the sprite's coordinates.
void sprite_corners(const float *m, float x, float y, float z, float w, float h, float v[4][3]) {
  // Column-major storage puts the first row at 0, 4 and 8.
  const float r[3] = {m[0] * w, m[4] * w, m[8] * w};
  const float u[3] = {m[1] * h, m[5] * h, m[9] * h};
  const float p[3] = {x, y, z};
  for (int i = 0; i < 3; i++) {
    v[0][i] = p[i] - r[i] - u[i];
    v[1][i] = p[i] + r[i] - u[i];
    v[2][i] = p[i] + r[i] + u[i];
    v[3][i] = p[i] - r[i] + u[i];
  }
}

void sprite_draw(const float *matrix, float x, float y, float z, float w, float h, float alpha) {
  float v[4][3];
  sprite_corners(matrix, x, y, z, w, h, v);
  float a[3];
  for (int i = 0; i < 3; i++) a[i] = (v[0][i] + v[1][i] + v[2][i] + v[3][i]) * 0.25f;
  float f = sprite_fade(sqrtf(a[0] * a[0] + a[1] * a[1] + a[2] * a[2]));
  if (f < 0.0f || sprite_unseen(f * alpha)) return;
  static const float tex[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
  glColor4f(1.0f, 1.0f, 1.0f, f * alpha);
  glBegin(GL_QUADS);
  for (int c = 0; c < 4; c++) {
    glTexCoord2fv(tex[c]);
    glVertex3fv(v[c]);
  }
  glEnd();
}
