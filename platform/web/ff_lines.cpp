// ff_lines.cpp -- wide lines as two triangles each, covering the pixels Mesa's rasteriser gives a wide line
//
// WebGL draws lines one pixel wide only. Mesa draws a line wider than one pixel as a band of the
// line's width rounded to whole pixels (1.5 draws 2 pixels wide, as GL asks of lines without
// antialiasing), measured across its minor axis (vertically for a line nearer horizontal, else
// horizontally), between its two end points. The band is two triangles here: their corners are the
// end points pushed half the width each way along the minor axis, in window pixels, which the
// vertex shader adds to the clip position (a_offset, in normalised device units, times w).
#include "platform/web/ff_local.h"
#include <math.h>
#include <string.h>

// The clip-space position of a vertex under `mvp`.
static void ff_clip(const float *mvp, const FfVertex *v, float *clip) { ff_transform(mvp, v->position, clip); }

// The vertex `t` of the way from a to b, every attribute alike: clip space is linear in them.
static FfVertex ff_vertex_between(const FfVertex *a, const FfVertex *b, float t) {
  FfVertex v;
  for (int k = 0; k < 4; k++) v.position[k] = a->position[k] + (b->position[k] - a->position[k]) * t;
  for (int k = 0; k < 4; k++) v.color[k] = a->color[k] + (b->color[k] - a->color[k]) * t;
  for (int k = 0; k < 2; k++) v.texcoord[k] = a->texcoord[k] + (b->texcoord[k] - a->texcoord[k]) * t;
  for (int k = 0; k < 3; k++) v.normal[k] = a->normal[k] + (b->normal[k] - a->normal[k]) * t;
  return v;
}

// Cuts the line at the near plane (z = -w), so both ends project to the window; 0 when none of
// it is in front. The far end keeps its colour, which flat shading uses.
static int ff_line_near_cut(const float *mvp, FfVertex *a, FfVertex *b, float *ca, float *cb) {
  ff_clip(mvp, a, ca);
  ff_clip(mvp, b, cb);
  float da = ca[2] + ca[3], db = cb[2] + cb[3];
  if (da < 0 && db < 0) return 0;
  if (da >= 0 && db >= 0) return 1;
  float t = da / (da - db);
  FfVertex cut = ff_vertex_between(a, b, t);
  if (da < 0) {
    memcpy(cut.color, a->color, sizeof cut.color);
    *a = cut, ff_clip(mvp, a, ca);
  } else {
    memcpy(cut.color, b->color, sizeof cut.color);
    *b = cut, ff_clip(mvp, b, cb);
  }
  return 1;
}

// Writes the band of line a-b as six vertices and their offsets; returns how many (0 or 6).
static int ff_line_band(const float *mvp, const int *viewport, float width, FfVertex a, FfVertex b,
                        FfVertex *out, float (*offsets)[2]) {
  float ca[4], cb[4];
  if (!ff_line_near_cut(mvp, &a, &b, ca, cb) || !(ca[3] > 0) || !(cb[3] > 0)) return 0;
  float dx = (cb[0] / cb[3] - ca[0] / ca[3]) * viewport[2];
  float dy = (cb[1] / cb[3] - ca[1] / ca[3]) * viewport[3];
  width = floorf(width + 0.5f);
  float half[2] = {0, 0};  // half the width along the minor axis, in device units
  if (fabsf(dx) >= fabsf(dy)) half[1] = width / viewport[3];
  else half[0] = width / viewport[2];
  // a-, b-, b+ and a+, a-, b+: each triangle ends on b, the vertex flat shading takes a line's colour from.
  static const int ends[6] = {0, 1, 1, 0, 0, 1};
  static const float sides[6] = {-1, -1, 1, 1, -1, 1};
  for (int i = 0; i < 6; i++) {
    out[i] = ends[i] ? b : a;
    offsets[i][0] = half[0] * sides[i], offsets[i][1] = half[1] * sides[i];
  }
  return 6;
}

int ff_lines_widen(const FfVertex *lines, int count, const float *mvp, const int *viewport, float width,
                   FfVertex *out, float (*offsets)[2]) {
  int written = 0;
  for (int i = 0; i + 1 < count; i += 2)
    written += ff_line_band(mvp, viewport, width, lines[i], lines[i + 1], out + written, offsets + written);
  return written;
}
