// photogen.cpp -- makes the 640x480 photograph: a lit Christmas tree beside an arched window
//
// Usage: xmas2004-photogen OUT.rgb [PREVIEW.png]
// The room is rendered in linear light into a float buffer: a plaster wall lit by the tree,
// the arched window blown out to white with its painted frame, a wooden floor, presents, and
// a tree of a few hundred branches whose twigs carry tens of thousands of needle strokes,
// sorted back to front with its baubles, bulbs and bead garlands. A bloom pass gives the
// bulbs and the window their halo; tone mapping, vignette and grain make it read as a photo.
// The window interior is left pure white, so text drawn over it stays on plain paper.
// Deterministic: its own random generator, no clock.

#include "capture/png_write.h"
#include "tool_file.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <algorithm>
#include <vector>

enum { PHOTO_W = 640, PHOTO_H = 480 };

struct Rgb {
  float r, g, b;
};

static Rgb rgb(float r, float g, float b) {
  Rgb c = {r, g, b};
  return c;
}
static Rgb add(Rgb a, Rgb b) { return rgb(a.r + b.r, a.g + b.g, a.b + b.b); }
static Rgb scale(Rgb c, float k) { return rgb(c.r * k, c.g * k, c.b * k); }
static Rgb mul(Rgb a, Rgb b) { return rgb(a.r * b.r, a.g * b.g, a.b * b.b); }
static Rgb mix(Rgb a, Rgb b, float t) { return add(a, scale(add(b, scale(a, -1)), t)); }
static float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
static float smooth(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// The picture in linear light, rows top first.
static Rgb photo[PHOTO_H][PHOTO_W];

// ---- random numbers and noise ----

static unsigned photo_rng_state = 20041224u;

// Returns a float in [0, 1) from the generator's own xorshift sequence.
static float frand() {
  photo_rng_state ^= photo_rng_state << 13;
  photo_rng_state ^= photo_rng_state >> 17;
  photo_rng_state ^= photo_rng_state << 5;
  return (photo_rng_state >> 8) / 16777216.0f;
}

static float frange(float a, float b) { return a + (b - a) * frand(); }

static float hash2(int x, int y, int seed) {
  unsigned h = (unsigned)x * 374761393u + (unsigned)y * 668265263u + (unsigned)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return (float)((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

static float vnoise(float x, float y, int seed) {
  int ix = (int)floorf(x), iy = (int)floorf(y);
  float fx = x - ix, fy = y - iy;
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = hash2(ix, iy, seed), b = hash2(ix + 1, iy, seed);
  float c = hash2(ix, iy + 1, seed), d = hash2(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Four octaves of value noise, about 0..1.
static float fbm(float x, float y, int seed) {
  float sum = 0, amp = 0.5f;
  for (int i = 0; i < 4; i++, amp *= 0.5f, x *= 2.03f, y *= 2.03f) sum += amp * vnoise(x, y, seed + i);
  return sum / 0.9375f;
}

// ---- compositing ----

static void blend(int x, int y, Rgb c, float a) {
  if (x < 0 || y < 0 || x >= PHOTO_W || y >= PHOTO_H || a <= 0) return;
  photo[y][x] = mix(photo[y][x], c, clamp01(a));
}

// Antialiased line of the given width, composited over the picture.
static void line_aa(float x0, float y0, float x1, float y1, float width, Rgb c, float alpha) {
  float dx = x1 - x0, dy = y1 - y0, len2 = dx * dx + dy * dy + 1e-6f;
  float half = width * 0.5f;
  int xa = (int)floorf(fminf(x0, x1) - half - 1), xb = (int)ceilf(fmaxf(x0, x1) + half + 1);
  int ya = (int)floorf(fminf(y0, y1) - half - 1), yb = (int)ceilf(fmaxf(y0, y1) + half + 1);
  for (int y = ya; y <= yb; y++)
    for (int x = xa; x <= xb; x++) {
      float px = x + 0.5f - x0, py = y + 0.5f - y0;
      float t = clamp01((px * dx + py * dy) / len2);
      float ex = px - t * dx, ey = py - t * dy;
      float d = sqrtf(ex * ex + ey * ey);
      blend(x, y, c, alpha * clamp01(half + 0.5f - d));
    }
}

// Antialiased disc composited over the picture.
static void disc_aa(float cx, float cy, float r, Rgb c, float alpha) {
  for (int y = (int)floorf(cy - r - 1); y <= (int)ceilf(cy + r + 1); y++)
    for (int x = (int)floorf(cx - r - 1); x <= (int)ceilf(cx + r + 1); x++) {
      float d = hypotf(x + 0.5f - cx, y + 0.5f - cy);
      blend(x, y, c, alpha * clamp01(r + 0.5f - d));
    }
}

// ---- the room ----

// Signed distance to the arched window opening: negative inside. The arch is a circle of
// radius 208 about (30, 162) (160 px wide on row 0, 221 on row 80); below row 162 the
// opening runs straight down to the floor with its right side at x 238.
static float window_sdf(float x, float y) {
  float circle = hypotf(x - 30, y - 162) - 208;
  float rect;
  if (y >= 162)
    rect = x - 238;
  else if (x < 238)
    rect = 162 - y;
  else
    rect = hypotf(x - 238, 162 - y);
  return fminf(circle, rect);
}

static const Rgb WARM = {1.0f, 0.62f, 0.28f};  // tungsten bulbs
static const Rgb DAY = {0.86f, 0.93f, 1.0f};   // overcast daylight through the window
static const float FLOOR_Y = 438;              // where the wall meets the floor

// Light falling on the wall: glow from the tree, a little daylight near the window.
static Rgb wall_light(float x, float y) {
  float dt = hypotf((x - 462) / 1.15f, y - 250);
  float tree = 0.27f * expf(-dt * dt / (2 * 190.0f * 190.0f));
  float day = 0.12f * expf(-fmaxf(window_sdf(x, y), 0) / 70.0f);
  float room = 0.03f + 0.03f * (1 - y / PHOTO_H);
  return add(add(scale(WARM, tree), scale(DAY, day)), scale(rgb(0.9f, 0.8f, 0.7f), room));
}

static Rgb wall_albedo(float x, float y) {
  float plaster = 0.9f + 0.1f * fbm(x / 50, y / 50, 100) + 0.04f * (vnoise(x / 1.5f, y / 1.5f, 110) - 0.5f);
  float stripe = 0.97f + 0.03f * smooth(0.3f, 0.7f, 0.5f + 0.5f * sinf(x * 0.2f));
  return scale(rgb(0.72f, 0.58f, 0.44f), plaster * stripe);
}

// Painted window frame around the opening: stop, reveal, moulding and its shadow.
static float frame_profile(float d) {
  if (d < 3) return 0.95f;
  if (d < 9) return 0.62f + 0.2f * (9 - d) / 6;
  if (d < 11) return 0.92f;
  if (d < 14) return 0.8f - 0.1f * (d - 11);
  return 0.3f + 0.7f * smooth(14, 19, d);
}

static void paint_wall_and_window(void) {
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      float fx = x + 0.5f, fy = y + 0.5f, d = window_sdf(fx, fy);
      Rgb wall = mul(wall_albedo(fx, fy), wall_light(fx, fy));
      if (fy > FLOOR_Y - 16 && fy < FLOOR_Y)  // skirting board
        wall = scale(wall_light(fx, fy), 0.85f - 0.25f * (fy - (FLOOR_Y - 16)) / 16);
      if (d < 0)
        photo[y][x] = scale(DAY, 6.0f);
      else if (d < 19)
        photo[y][x] = mix(scale(rgb(1.0f, 0.98f, 0.95f), 1.25f * frame_profile(d)), wall, smooth(14, 19, d));
      else
        photo[y][x] = wall;
    }
}

// Velvet curtain hanging beside the window, its folds lit from the window side.
static void paint_curtain(void) {
  const float left = 257, right = 304;
  for (int y = 0; y < (int)FLOOR_Y + 4; y++)
    for (int x = (int)left - 1; x < (int)right + 14; x++) {
      float fx = x + 0.5f, fy = y + 0.5f;
      float wobble = 2.5f * sinf(fy * 0.013f + 1) + 1.5f * (fbm(fx / 40, fy / 90, 130) - 0.5f);
      float edge = right + wobble + fy * 0.01f;
      if (fx >= edge) {
        photo[y][x] = scale(photo[y][x], 0.55f + 0.45f * smooth(0, 12, fx - edge));
        continue;
      }
      float u = (fx - left) / (edge - left);
      float fold = 0.5f + 0.5f * sinf(u * 6.283f * 3.3f + 0.9f * sinf(fy * 0.02f));
      float shade = 0.25f + 0.75f * powf(fold, 1.6f);
      float sheen = powf(fold, 12) * 0.5f;
      Rgb light =
          add(add(scale(DAY, 0.55f * expf(-(fx - left) / 14)), wall_light(fx, fy)), rgb(0.02f, 0.02f, 0.02f));
      Rgb velvet = scale(rgb(0.28f, 0.02f, 0.035f), shade * (0.9f + 0.2f * vnoise(fx / 1.5f, fy / 3, 131)));
      blend(x, y, add(mul(velvet, light), scale(mul(light, rgb(0.5f, 0.2f, 0.2f)), sheen * 0.3f)),
            clamp01(fx - left + 0.5f));
    }
}

// A dusky snow landscape in oils, for the painting on the wall.
static Rgb painting_canvas(float u, float v) {
  float hill = 0.62f + 0.08f * sinf(u * 4.0f + 0.5f) + 0.04f * sinf(u * 11.0f);
  Rgb sky = mix(rgb(0.05f, 0.07f, 0.16f), rgb(0.5f, 0.35f, 0.32f), smooth(0.1f, 0.65f, v));
  Rgb snow = mix(rgb(0.55f, 0.6f, 0.7f), rgb(0.25f, 0.3f, 0.42f), smooth(hill, 1.0f, v));
  Rgb c = v > hill ? snow : sky;
  for (int i = 0; i < 5; i++) {
    float tx = 0.15f + 0.19f * i + 0.05f * sinf(i * 7.0f), th = 0.18f + 0.05f * (i % 3);
    float base = 0.64f + 0.08f * sinf(tx * 4.0f + 0.5f) + 0.04f * sinf(tx * 11.0f);
    if (v < base && v > base - th && fabsf(u - tx) < 0.045f * (v - base + th) / th)
      c = rgb(0.02f, 0.04f, 0.03f);
  }
  float stroke = 0.9f + 0.2f * vnoise(u * 60, v * 25, 140);
  return scale(c, stroke);
}

// A gilt-framed painting on the wall to the right of the tree, cut by the picture's edge.
static void paint_painting(void) {
  const float x0 = 552, x1 = 712, y0 = 46, y1 = 186, rim = 13;
  for (int y = (int)y0 - 2; y < (int)y1 + 10; y++)
    for (int x = (int)x0 - 2; x < PHOTO_W; x++) {
      float fx = x + 0.5f, fy = y + 0.5f;
      Rgb light = wall_light(fx, fy);
      if (fx < x0 || fy < y0 || fy > y1) {
        if (fy > y1 && fx > x0 + 6)  // its shadow on the wall
          photo[y][x] = scale(photo[y][x], 0.6f + 0.4f * smooth(0, 9, fy - y1));
        continue;
      }
      float inset = fminf(fminf(fx - x0, fy - y0), fminf(x1 - fx, y1 - fy));
      if (inset < rim) {
        float bevel = inset < rim * 0.5f ? 1.3f - 0.08f * inset : 0.5f + 0.06f * inset;
        float side = (fy - y0 < fx - x0 && fy - y0 < y1 - fy) ? 1.2f : (y1 - fy < rim) ? 0.6f : 0.9f;
        float ornament = 0.8f + 0.4f * vnoise(fx / 2.0f, fy / 2.0f, 150);
        photo[y][x] = mul(scale(rgb(0.6f, 0.42f, 0.14f), bevel * side * ornament),
                          add(light, rgb(0.05f, 0.05f, 0.05f)));
      } else {
        photo[y][x] =
            mul(painting_canvas((fx - x0 - rim) / (x1 - x0 - 2 * rim), (fy - y0 - rim) / (y1 - y0 - 2 * rim)),
                light);
      }
    }
}

// Waxed boards running into the room, with a warm sheen from the tree and presents' shadows.
static void paint_floor(void) {
  for (int y = (int)FLOOR_Y; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      float fx = x + 0.5f, fy = y + 0.5f;
      if (window_sdf(fx, fy) < 19) continue;
      float depth = (fy - 300) / (PHOTO_H - 300);
      float u = (fx - 320) / depth / 46.0f;
      float board = u - floorf(u);
      float seam = smooth(0.0f, 0.04f, board) * smooth(1.0f, 0.96f, board);
      float grain = 0.8f + 0.35f * fbm(u * 3 + floorf(u) * 7.3f, fy / 30.0f, 120);
      Rgb wood = scale(rgb(0.32f, 0.15f, 0.06f), grain * (0.35f + 0.65f * seam));
      float sheen = expf(-powf((fx - 462) / 150, 2)) * 0.7f + 0.15f;
      float edge = smooth(FLOOR_Y, FLOOR_Y + 6, fy);
      photo[y][x] = mul(wood, add(scale(WARM, sheen), scale(DAY, 0.2f)));
      photo[y][x] = scale(photo[y][x], 0.4f + 0.6f * edge);
    }
}

// ---- the tree ----
// Tree space: X right, Y up from the foot of the trunk, Z towards the camera, in pixels.
// The camera looks slightly down, so nearer points sit a little lower on the picture.

static const float TREE_X = 470, TREE_BASE = 442, TREE_H = 410, TREE_R = 222;

struct Bulb {
  float x, y, z;
};
struct Bauble {
  float x, y, z, r;
  Rgb base;
  int metal;
};
struct Branch {
  float y, angle, length, tint;
  unsigned seed;
};
struct Bead {
  float x, y, z;
};

// One thing to draw, ordered back to front by depth.
struct Element {
  float z;
  int kind;
  int index;
};
enum { EL_BRANCH, EL_BAUBLE, EL_BULB, EL_BEAD };

static std::vector<Bulb> bulbs;
static std::vector<Bauble> baubles;
static std::vector<Branch> branches;
static std::vector<Bead> beads;

static void project(float x, float y, float z, float *sx, float *sy) {
  *sx = TREE_X + x;
  *sy = TREE_BASE - y + 0.15f * z;
}

// Radius of the foliage at height y.
static float tree_radius(float y) {
  float h = clamp01(y / TREE_H);
  float tier = y / 52 - floorf(y / 52);  // each whorl of branches flares at its foot
  return TREE_R * powf(1 - h, 0.92f) * (1 - 0.25f * expf(-y / 25)) * (1 - 0.13f * tier);
}

static void build_branches(void) {
  for (float y = 20; y < TREE_H - 6; y += frange(4.0f, 6.5f)) {
    float r = tree_radius(y);
    int count = 3 + (int)(8 * r / TREE_R);
    float turn = frange(0, 6.283f);
    for (int i = 0; i < count; i++) {
      Branch b;
      b.y = y;
      b.angle = turn + 6.283f * (i + frange(-0.3f, 0.3f)) / count;
      b.length = r * frange(0.82f, 1.05f) + 8;
      b.tint = frange(0.75f, 1.2f);
      b.seed = (unsigned)(frand() * 4e9f);
      branches.push_back(b);
    }
  }
}

// Strings of bulbs spiralling up the tree just inside the branch tips.
static void build_bulbs(void) {
  for (int strand = 0; strand < 2; strand++)
    for (float u = 0.02f; u < 0.97f; u += 0.0075f) {
      float y = TREE_H * (0.04f + 0.9f * u) + frange(-6, 6);
      float a = u * 6.283f * 9 + strand * 3.1416f + frange(-0.2f, 0.2f);
      float r = tree_radius(y) * frange(0.78f, 0.95f);
      Bulb b = {r * cosf(a), y, r * sinf(a)};
      bulbs.push_back(b);
    }
}

static void build_baubles(void) {
  static const Rgb colours[] = {
      {0.45f, 0.015f, 0.02f}, {0.6f, 0.38f, 0.08f}, {0.5f, 0.5f, 0.55f},
      {0.03f, 0.07f, 0.35f},  {0.3f, 0.01f, 0.08f}, {0.55f, 0.32f, 0.06f},
  };
  for (int i = 0; i < 46; i++) {
    float y = TREE_H * frange(0.06f, 0.84f);
    float a = frange(0.12f, 3.02f) + (frand() < 0.25f ? 3.1416f : 0);
    float r = tree_radius(y) * frange(0.72f, 0.92f);
    int k = (int)(frand() * 6);
    Bauble b = {r * cosf(a), y,
                r * sinf(a), 6.0f + 7.0f * (1 - y / TREE_H) * frange(0.7f, 1.1f),
                colours[k],  k == 1 || k == 2 || k == 5};
    baubles.push_back(b);
  }
}

// Gold bead garlands swagged across the front of the tree.
static void build_beads(void) {
  for (int s = 0; s < 5; s++) {
    float y0 = TREE_H * (0.14f + 0.16f * s), a0 = 0.2f + 0.25f * (s & 1), a1 = 2.9f - 0.25f * (s & 1);
    float lx = -1e9f, ly = 0;
    for (float t = 0; t <= 1; t += 0.0005f) {
      float a = a0 + (a1 - a0) * t;
      float y = y0 + 30 * (0.5f - t) - 22 * sinf(3.1416f * t);
      float r = tree_radius(y) * 0.93f + 2;
      Bead b = {r * cosf(a), y, r * sinf(a)};
      float sx, sy;
      project(b.x, b.y, b.z, &sx, &sy);
      if (hypotf(sx - lx, sy - ly) < 3.6f) continue;
      lx = sx;
      ly = sy;
      beads.push_back(b);
    }
  }
}

// Warm light reaching a point from the bulbs near it.
static Rgb bulb_light(float x, float y, float z) {
  float sum = 0;
  for (size_t i = 0; i < bulbs.size(); i++) {
    float dx = x - bulbs[i].x, dy = y - bulbs[i].y, dz = z - bulbs[i].z;
    float d2 = dx * dx + dy * dy + dz * dz;
    if (d2 < 6400) sum += 260 / (d2 + 200);
  }
  return scale(WARM, sum);
}

// Colour of a needle at a point of the tree: deep inside it is dark, at the tips it is lit
// by the window on the left, the room and the bulbs close by.
static Rgb needle_colour(float x, float y, float z, float tint, float tip, float jitter) {
  float r = hypotf(x, z) + 1e-3f, nx = x / r, nz = z / r;
  float tier = y / 52 - floorf(y / 52);  // under each whorl the needles are shaded
  float ao = (0.1f + 0.9f * powf(clamp01(r / (tree_radius(y) + 1)), 1.7f)) *
             (0.45f + 0.55f * smooth(0.0f, 0.45f, tier));
  float day = 1.1f * fmaxf(0, -0.8f * nx + 0.55f * nz) * ao;
  float room = 0.14f * ao * (0.6f + 0.4f * nz);
  Rgb light = add(add(scale(DAY, day), scale(rgb(1, 0.85f, 0.7f), room)),
                  scale(bulb_light(x, y, z), ao * 0.8f + 0.2f));
  Rgb albedo = mix(rgb(0.03f, 0.075f, 0.042f), rgb(0.065f, 0.14f, 0.05f), tip);
  albedo = mul(albedo, rgb(1.0f / tint, 1, tint));
  return scale(mul(albedo, light), jitter);
}

// Draws the needles along a 3-D twig from a to b, each side of it.
static void draw_needles(const float *a, const float *b, float tint, float tip0, float tip1) {
  float dx = b[0] - a[0], dy = b[1] - a[1], dz = b[2] - a[2];
  float len = sqrtf(dx * dx + dy * dy + dz * dz) + 1e-3f;
  float sx = -dz / len, sz = dx / len;  // horizontal side direction
  for (float s = 0; s < len; s += 1.5f) {
    float t = s / len, px = a[0] + dx * t, py = a[1] + dy * t, pz = a[2] + dz * t;
    for (int side = -1; side <= 1; side += 2) {
      float nl = frange(5.0f, 8.0f), up = frange(-0.5f, 0.7f);
      float ex = px + (side * sx * 0.8f + dx / len * 0.5f) * nl;
      float ey = py + up * nl * 0.6f;
      float ez = pz + (side * sz * 0.8f + dz / len * 0.5f) * nl;
      Rgb c = needle_colour(ex, ey, ez, tint, tip0 + (tip1 - tip0) * t, frange(0.6f, 1.4f));
      float x0, y0, x1, y1;
      project(px, py, pz, &x0, &y0);
      project(ex, ey, ez, &x1, &y1);
      line_aa(x0, y0, x1, y1, 1.15f, c, 0.95f);
    }
  }
}

// Point on a branch at t (0 at the trunk, 1 at the tip): it sags, then lifts at the end.
static void branch_point(const Branch &b, float t, float *p) {
  float r = b.length * t;
  float sag = b.length * (0.28f * t - 0.12f * t * t * t);
  p[0] = r * cosf(b.angle);
  p[1] = b.y - sag;
  p[2] = r * sinf(b.angle);
}

static void draw_branch(const Branch &b) {
  photo_rng_state = b.seed | 1;
  float p0[3], p1[3];
  branch_point(b, 0.05f, p0);
  branch_point(b, 1.0f, p1);
  float x0, y0, x1, y1;
  project(p0[0], p0[1], p0[2], &x0, &y0);
  project(p1[0], p1[1], p1[2], &x1, &y1);
  line_aa(x0, y0, x1, y1, 1.6f, scale(rgb(0.06f, 0.035f, 0.02f), 0.4f), 1);
  for (float t = 0.2f; t < 0.98f; t += frange(0.06f, 0.1f)) {
    float a[3], c[3], tw[3];
    branch_point(b, t, a);
    branch_point(b, fminf(t + 0.08f, 1), c);
    for (int side = -1; side <= 1; side += 2) {
      float len = (0.3f * b.length * (1 - t) + 9) * frange(0.7f, 1.1f);
      float ang = b.angle + side * frange(0.6f, 0.9f);
      tw[0] = a[0] + len * cosf(ang);
      tw[1] = a[1] - len * frange(0.05f, 0.3f);
      tw[2] = a[2] + len * sinf(ang);
      draw_needles(a, tw, b.tint, t * 0.5f, t * 0.5f + 0.4f);
    }
    draw_needles(a, c, b.tint, t * 0.6f, t * 0.6f + 0.1f);
  }
}

// What a shiny surface mirrors in direction (rx, ry, rz), ry up: the bright window on the
// left, the dim warm room elsewhere, with a sprinkle of bulb glints.
static Rgb environment(float rx, float ry, float rz) {
  float win = smooth(-0.3f, -0.5f, rx) * smooth(-0.45f, -0.2f, ry) * smooth(0.85f, 0.6f, ry);
  Rgb room = scale(rgb(0.12f, 0.07f, 0.035f), 1 + ry * 0.3f);
  int gx = (int)floorf((rx + 1) * 9), gy = (int)floorf((ry + 1) * 9);
  float glint = hash2(gx, gy, 200) > 0.86f
                    ? 3.0f * smooth(0.45f, 0.0f, hypotf((rx + 1) * 9 - gx - 0.5f, (ry + 1) * 9 - gy - 0.5f))
                    : 0;
  (void)rz;
  return add(add(room, scale(WARM, glint)), scale(DAY, 5 * win));
}

static Rgb bauble_shade(const Bauble &b, float u, float v, Rgb lamps) {
  float w = sqrtf(fmaxf(0, 1 - u * u - v * v));
  float diffuse = fmaxf(0, -0.75f * u + 0.3f * v + 0.55f * w);
  Rgb light = add(add(scale(DAY, 0.9f * diffuse), scale(lamps, 0.35f + 0.5f * w)), rgb(0.06f, 0.05f, 0.04f));
  Rgb env = environment(2 * w * u, 2 * w * v, 2 * w * w - 1);
  float hx = u + 0.42f, hy = v - 0.45f;  // the nearest bulbs, up and to the left
  env = add(env, scale(rgb(1, 0.85f, 0.6f), 14 * expf(-(hx * hx + hy * hy) / 0.012f)));
  if (b.metal) return add(mul(b.base, scale(light, 0.25f)), mul(scale(b.base, 1.5f), env));
  float fres = 0.05f + 0.7f * powf(1 - w, 4);
  return add(mul(b.base, light), scale(env, fres));
}

static void draw_bauble(const Bauble &b) {
  float cx, cy;
  project(b.x, b.y, b.z, &cx, &cy);
  Rgb lamps = bulb_light(b.x, b.y, b.z + b.r);
  line_aa(cx, cy - b.r - 7, cx + 1, cy - b.r, 0.8f, rgb(0.05f, 0.04f, 0.03f), 0.8f);
  for (int y = (int)floorf(cy - b.r - 1); y <= (int)ceilf(cy + b.r + 1); y++)
    for (int x = (int)floorf(cx - b.r - 1); x <= (int)ceilf(cx + b.r + 1); x++) {
      float u = (x + 0.5f - cx) / b.r, v = -(y + 0.5f - cy) / b.r;
      float d = hypotf(u, v) * b.r;
      blend(x, y, bauble_shade(b, u, v, lamps), clamp01(b.r + 0.5f - d));
    }
  float cw = b.r * 0.28f;
  for (float y = cy - b.r - 2.5f; y < cy - b.r + 1.5f; y += 1)
    line_aa(cx - cw, y, cx + cw, y, 1.0f, scale(rgb(0.5f, 0.4f, 0.25f), 0.25f + 0.1f * (y - cy + b.r)), 1);
}

static void draw_bulb(const Bulb &b) {
  float cx, cy;
  project(b.x, b.y, b.z, &cx, &cy);
  disc_aa(cx, cy, 1.8f, scale(WARM, 70), 1);
  disc_aa(cx, cy - 0.3f, 0.8f, rgb(90, 75, 45), 1);
}

static void draw_bead(const Bead &b) {
  float cx, cy;
  project(b.x, b.y, b.z, &cx, &cy);
  float r = hypotf(b.x, b.z) + 1e-3f;
  float day = fmaxf(0, -0.8f * b.x / r + 0.55f * b.z / r);
  Rgb light = add(add(scale(DAY, day), bulb_light(b.x, b.y, b.z)), rgb(0.1f, 0.08f, 0.06f));
  disc_aa(cx, cy, 1.7f, mul(rgb(0.55f, 0.36f, 0.09f), light), 1);
  disc_aa(cx - 0.6f, cy - 0.6f, 0.5f, add(scale(DAY, 1.5f * day + 0.3f), rgb(0.3f, 0.2f, 0.1f)), 0.9f);
}

// The dark heart of the tree and the trunk, so gaps between branches show shadow, not wall.
static void draw_tree_core(void) {
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      float ty = TREE_BASE - (y + 0.5f), r = tree_radius(ty);
      if (ty < 10 || ty > TREE_H) continue;
      float d = fabsf(x + 0.5f - TREE_X) / (r + 1);
      float a = smooth(0.78f, 0.55f, d + 0.15f * (vnoise(x / 6.0f, y / 6.0f, 300) - 0.5f));
      blend(x, y, rgb(0.006f, 0.012f, 0.007f), a);
    }
  line_aa(TREE_X, TREE_BASE + 4, TREE_X, TREE_BASE - 80, 14, rgb(0.05f, 0.025f, 0.012f), 1);
}

static bool element_before(const Element &a, const Element &b) {
  if (a.z != b.z) return a.z < b.z;
  return a.kind != b.kind ? a.kind < b.kind : a.index < b.index;
}

static void draw_tree(void) {
  std::vector<Element> els;
  for (size_t i = 0; i < branches.size(); i++) {
    float p[3];
    branch_point(branches[i], 0.7f, p);
    els.push_back(Element{p[2], EL_BRANCH, (int)i});
  }
  for (size_t i = 0; i < baubles.size(); i++) els.push_back(Element{baubles[i].z + 12, EL_BAUBLE, (int)i});
  for (size_t i = 0; i < bulbs.size(); i++) els.push_back(Element{bulbs[i].z + 3, EL_BULB, (int)i});
  for (size_t i = 0; i < beads.size(); i++) els.push_back(Element{beads[i].z + 8, EL_BEAD, (int)i});
  std::sort(els.begin(), els.end(), element_before);
  draw_tree_core();
  for (size_t i = 0; i < els.size(); i++) {
    const Element &e = els[i];
    if (e.kind == EL_BRANCH)
      draw_branch(branches[e.index]);
    else if (e.kind == EL_BAUBLE)
      draw_bauble(baubles[e.index]);
    else if (e.kind == EL_BULB)
      draw_bulb(bulbs[e.index]);
    else
      draw_bead(beads[e.index]);
  }
}

// Five-pointed star on the top, glowing.
static void draw_star(void) {
  const float cx = TREE_X, cy = TREE_BASE - TREE_H - 6, outer = 17, inner = 7;
  for (int y = (int)(cy - outer - 2); y <= (int)(cy + outer + 2); y++)
    for (int x = (int)(cx - outer - 2); x <= (int)(cx + outer + 2); x++) {
      float cover = 0;
      for (int s = 0; s < 16; s++) {
        float px = x + (s % 4 + 0.5f) / 4 - cx, py = y + (s / 4 + 0.5f) / 4 - cy;
        float a = atan2f(px, -py), seg = 6.2832f / 10;
        float f = fabsf(fmodf(a + 20 * seg, 2 * seg) - seg) / seg;
        cover += hypotf(px, py) < inner + (outer - inner) * f ? 1 : 0;
      }
      float glow = 0.45f + 3.0f * expf(-hypotf(x - cx, y - cy) / 3);
      blend(x, y, scale(rgb(1.0f, 0.62f, 0.16f), glow), cover / 16);
    }
}

// ---- presents under the tree ----

struct Present {
  float x0, x1, top, bottom, lid;  // front face and the depth of the visible lid
  Rgb paper, ribbon;
  int pattern;  // 0 plain, 1 stripes, 2 dots
};

static const Present presents[] = {
    {300, 392, 412, 472, 14, {0.32f, 0.015f, 0.02f}, {0.55f, 0.38f, 0.1f}, 2},
    {532, 640, 398, 468, 16, {0.025f, 0.11f, 0.05f}, {0.4f, 0.02f, 0.02f}, 1},
    {392, 470, 440, 484, 12, {0.55f, 0.55f, 0.58f}, {0.05f, 0.09f, 0.35f}, 0},
};

static float paper_pattern(int pattern, float x, float y) {
  if (pattern == 1) return 0.8f + 0.4f * smooth(0.3f, 0.5f, fabsf(fmodf(x + y * 0.5f + 400, 16) / 16 - 0.5f));
  if (pattern == 2)
    return 1.0f + 0.6f * smooth(2.2f, 1.6f, hypotf(fmodf(x + 400, 10) - 5, fmodf(y + 400, 10) - 5));
  return 1.0f;
}

// Paper or ribbon colour at a point of a box face; u runs across the face, v down or back.
static Rgb present_surface(const Present &p, float x, float y, float u, float v, float light) {
  Rgb lamps = scale(WARM, 0.55f * light + 0.1f);
  Rgb lit = add(add(scale(DAY, light), lamps), rgb(0.05f, 0.04f, 0.03f));
  int on_ribbon = fabsf(u - 0.5f) < 0.06f || fabsf(v - 0.5f) < 0.09f;
  if (on_ribbon) {
    float satin = 0.8f + 0.5f * powf(fabsf(sinf(v * 9 + u * 3)), 4);
    return mul(scale(p.ribbon, satin), lit);
  }
  float crease = 0.9f + 0.1f * vnoise(x / 9, y / 9, 400);
  return mul(scale(p.paper, paper_pattern(p.pattern, x, y) * crease), lit);
}

static void draw_present(const Present &p) {
  float w = p.x1 - p.x0, h = p.bottom - p.top;
  for (int y = (int)(p.top - p.lid); y < PHOTO_H && y < p.bottom + 8; y++)
    for (int x = (int)p.x0 - 8; x < PHOTO_W && x < p.x1 + 12; x++) {
      float fx = x + 0.5f, fy = y + 0.5f, shift = (p.top - fy) * 0.6f;
      if (fy >= p.top && fy < p.bottom && fx >= p.x0 && fx < p.x1) {
        float u = (fx - p.x0) / w, v = (fy - p.top) / h;
        float light = (0.45f * (1 - u) + 0.15f) * (1.1f - 0.6f * v);
        photo[y][x] = present_surface(p, fx, fy, u, v, light);
      } else if (fy < p.top && fx >= p.x0 + shift && fx < p.x1 + shift) {
        float u = (fx - shift - p.x0) / w, v = (p.top - fy) / p.lid;
        photo[y][x] = scale(present_surface(p, fx, fy, u, v, 0.5f), 1.5f);
      } else if (fx >= p.x1 && fx < p.x1 + p.lid * 0.6f && fy >= p.top - (fx - p.x1) / 0.6f &&
                 fy < p.bottom - (fx - p.x1) / 0.6f) {
        float u = (fx - p.x1) / (p.lid * 0.6f), v = (fy - p.top + (fx - p.x1) / 0.6f) / h;
        photo[y][x] = scale(present_surface(p, fx, fy, u, v, 0.05f), 0.45f);
      } else if (fy >= p.bottom && fy < p.bottom + 8 && fx > p.x0 - 6 && fx < p.x1 + 10) {
        photo[y][x] = scale(photo[y][x], 0.35f + 0.65f * (fy - p.bottom) / 8);
      }
    }
  float bx = (p.x0 + p.x1) / 2 + p.lid * 0.3f, by = p.top - p.lid * 0.5f;
  for (int side = -1; side <= 1; side += 2)
    for (float t = 0; t < 6.283f; t += 0.02f) {
      float lx = bx + side * (9 + 8 * cosf(t)), ly = by - 5 + 5 * sinf(t);
      disc_aa(lx, ly, 1.6f, mul(p.ribbon, add(scale(WARM, 0.8f), scale(DAY, 0.4f + 0.3f * cosf(t)))), 1);
    }
  disc_aa(bx, by - 4, 3.5f, mul(p.ribbon, add(scale(WARM, 0.9f), scale(DAY, 0.5f))), 1);
}

// ---- the camera ----

static Rgb work[PHOTO_H][PHOTO_W];

// Gaussian blur of src into dst (separable, edges clamped).
static void blur(Rgb (*src)[PHOTO_W], Rgb (*dst)[PHOTO_W], float sigma) {
  static Rgb tmp[PHOTO_H][PHOTO_W];
  int radius = (int)ceilf(sigma * 3);
  std::vector<float> k(2 * radius + 1);
  float sum = 0;
  for (int i = -radius; i <= radius; i++) sum += k[i + radius] = expf(-i * i / (2 * sigma * sigma));
  for (int i = 0; i <= 2 * radius; i++) k[i] /= sum;
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      Rgb acc = rgb(0, 0, 0);
      for (int i = -radius; i <= radius; i++)
        acc = add(acc, scale(src[y][std::min(std::max(x + i, 0), PHOTO_W - 1)], k[i + radius]));
      tmp[y][x] = acc;
    }
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      Rgb acc = rgb(0, 0, 0);
      for (int i = -radius; i <= radius; i++)
        acc = add(acc, scale(tmp[std::min(std::max(y + i, 0), PHOTO_H - 1)][x], k[i + radius]));
      dst[y][x] = acc;
    }
}

// The room behind the tree lies outside the depth of field.
static void defocus_background(void) {
  blur(photo, work, 1.4f);
  memcpy(photo, work, sizeof photo);
}

// Light spilling around everything bright: the bulbs' halos and the window's glare.
static void bloom(void) {
  static Rgb bright[PHOTO_H][PHOTO_W], glow[PHOTO_H][PHOTO_W];
  static const float sigmas[] = {2.5f, 9.0f, 30.0f};
  static const float weights[] = {0.12f, 0.07f, 0.025f};
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      Rgb c = photo[y][x];
      if (window_sdf(x + 0.5f, y + 0.5f) < 2) c = rgb(0, 0, 0);
      bright[y][x] = rgb(fmaxf(c.r - 1, 0), fmaxf(c.g - 1, 0), fmaxf(c.b - 1, 0));
    }
  blur(photo, work, 0.6f);  // lens softness
  for (int i = 0; i < 3; i++) {
    blur(bright, glow, sigmas[i]);
    for (int y = 0; y < PHOTO_H; y++)
      for (int x = 0; x < PHOTO_W; x++) work[y][x] = add(work[y][x], scale(glow[y][x], weights[i]));
  }
}

static unsigned char develop_channel(float v, float grain) {
  float d = 1 - expf(-v * 1.5f);
  d = powf(clamp01(d), 1 / 2.2f);
  d = d + 0.35f * d * (1 - d) * (d - 0.45f) * 2 + grain;  // print contrast
  return (unsigned char)(clamp01(d) * 255 + 0.5f);
}

// Tone mapping, vignette and grain; the window opening is paper white.
static void develop(unsigned char *out) {
  for (int y = 0; y < PHOTO_H; y++)
    for (int x = 0; x < PHOTO_W; x++) {
      unsigned char *o = out + (y * PHOTO_W + x) * 3;
      if (window_sdf(x + 0.5f, y + 0.5f) < 0) {
        o[0] = o[1] = o[2] = 255;
        continue;
      }
      float r = hypotf((x - 320) / 400.0f, (y - 240) / 400.0f);
      float d = window_sdf(x + 0.5f, y + 0.5f);
      Rgb glare = scale(DAY, 0.6f * expf(-d / 5) + 0.14f * expf(-d / 40));
      Rgb c = scale(add(work[y][x], glare), 1 - 0.5f * powf(r, 2.2f));
      float grain = (hash2(x, y, 500) - 0.5f) * 0.03f;
      o[0] = develop_channel(c.r, grain + (hash2(x, y, 501) - 0.5f) * 0.008f);
      o[1] = develop_channel(c.g, grain);
      o[2] = develop_channel(c.b, grain + (hash2(x, y, 502) - 0.5f) * 0.008f);
    }
}

int main(int argc, char **argv) {
  static unsigned char out[PHOTO_W * PHOTO_H * 3];
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUT.rgb [PREVIEW.png]\n", argv[0]);
    return 2;
  }
  build_branches();
  build_bulbs();
  build_baubles();
  build_beads();
  paint_wall_and_window();
  paint_curtain();
  paint_painting();
  paint_floor();
  defocus_background();
  draw_tree();
  draw_star();
  for (unsigned i = 0; i < sizeof presents / sizeof presents[0]; i++) draw_present(presents[i]);
  bloom();
  develop(out);
  if (!tool_file_write(argv[1], out, sizeof out)) return 1;
  if (argc > 2 && !png_write(argv[2], out, PHOTO_W, PHOTO_H, 3, 0)) return 1;
  return 0;
}
