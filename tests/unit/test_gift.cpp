// test_gift.cpp -- the gift-wrap atlas and how the gift box's texture coordinates meet it
#include "tests/support/files.h"
#include <gtest/gtest.h>
#include <math.h>
#include <stdio.h>
#include <string.h>

#include <string>
#include <vector>

#include "gfx/mesh.h"

typedef std::vector<unsigned char> Bytes;

struct Texel {
  int r, g, b, a;
};

static Texel texel(const Bytes &atlas, int x, int y) {
  const unsigned char *p = &atlas[(y * 256 + x) * 4];
  return {p[0], p[1], p[2], p[3]};
}

static bool is_dark(Texel t) { return t.a == 255 && t.r < 80 && t.g < 80 && t.b < 80; }
static bool is_yellow(Texel t) { return t.a == 255 && t.r > 200 && t.g > 160 && t.b < 100; }
static bool is_red(Texel t) { return t.a == 255 && t.r > 200 && t.g < 140 && t.b < 130; }

class GiftAtlas : public ::testing::Test {
 protected:
  void SetUp() override {
    atlas = asset_bytes("gift.rgba");
    ASSERT_EQ(atlas.size(), 262144u);
  }
  Bytes atlas;
};

// Only the right-hand part below the disc is see-through, less its ribbon.
TEST_F(GiftAtlas, AlphaFollowsTheRegions) {
  for (int y = 0; y < 256; y++)
    for (int x = 0; x < 256; x++) {
      bool clear = x >= 172 && y >= 87 && !(x >= 202 && x <= 224);
      ASSERT_EQ(texel(atlas, x, y).a, clear ? 0 : 255) << "texel " << x << ", " << y;
    }
}

TEST_F(GiftAtlas, PaperRibbonsAndDisc) {
  int plain = 0, paper = 0;
  for (int y = 0; y < 256; y++)
    for (int x = 0; x <= 166; x++) {
      Texel t = texel(atlas, x, y);
      bool in_vertical = x >= 75 && x <= 97, in_horizontal = y >= 161 && y <= 182;
      if (x == 75 || x == 97 || (in_horizontal && !in_vertical && (y == 161 || y == 182)))
        EXPECT_TRUE(is_yellow(t)) << "ribbon edge " << x << ", " << y;
      else if (in_vertical || in_horizontal)
        EXPECT_TRUE(is_dark(t)) << "ribbon " << x << ", " << y;
      else {
        EXPECT_TRUE(is_red(t)) << "paper " << x << ", " << y;
        paper++;
        plain += t.r == 212 && t.g == 65 && t.b == 59;
      }
    }
  EXPECT_GT(plain, paper / 2);  // mostly the plain red, with lighter bands
  EXPECT_LT(plain, paper);
  for (int y = 87; y < 256; y++) {
    EXPECT_TRUE(is_yellow(texel(atlas, 202, y)) && is_yellow(texel(atlas, 224, y))) << y;
    EXPECT_TRUE(is_dark(texel(atlas, 213, y))) << y;
    EXPECT_TRUE(is_red(texel(atlas, 169, y))) << y;
  }
  // The disc: black within 25 texels of its centre, paper beyond 27.
  for (int y = 0; y <= 86; y++)
    for (int x = 167; x < 256; x++) {
      double d = hypot(x + 0.5 - 214.5, y + 0.5 - 42.5);
      Texel t = texel(atlas, x, y);
      if (d < 25) {
        EXPECT_TRUE(t.r == 0 && t.g == 0 && t.b == 0) << x << ", " << y;
      } else if (d > 27) {
        EXPECT_TRUE(is_red(t)) << x << ", " << y;
      }
    }
}

// ---- the gift box's texture coordinates on the atlas ----

struct BoxVertex {
  float s, t, nx, ny, nz, x, y, z;
};

static std::vector<BoxVertex> box_vertices(const Bytes &file) {
  std::vector<BoxVertex> out;
  const MeshFile *v = chunk_find(file.data(), nullptr, "vert");
  if (!v)
    return out;
  out.resize((chunk_end(v) - chunk_data(v)) / 32);
  memcpy(out.data(), chunk_data(v), out.size() * 32);
  return out;
}

// Texture coordinates at barycentric weights (wa, wb, wc) of triangle i.
static Texel sample(const Bytes &atlas, const std::vector<BoxVertex> &v, int i, double wa,
                    double wb, double wc) {
  const BoxVertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
  double s = a.s * wa + b.s * wb + c.s * wc, t = a.t * wa + b.t * wb + c.t * wc;
  return texel(atlas, (int)floor(s * 256), (int)floor(t * 256));
}

// The texel under a point of the box's surface: found in the triangle of the
// given range that faces along (nx, ny, nz) and holds the point.
static bool texel_at(const Bytes &atlas, const std::vector<BoxVertex> &v, int first, double px,
                     double py, double pz, double nx, double ny, double nz, Texel *out) {
  for (int i = first; i < first + 84; i += 3) {
    const BoxVertex &a = v[i], &b = v[i + 1], &c = v[i + 2];
    if (a.nx * nx + a.ny * ny + a.nz * nz < 0.99)
      continue;
    double e1[3] = {b.x - a.x, b.y - a.y, b.z - a.z}, e2[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
    double q[3] = {px - a.x, py - a.y, pz - a.z};
    if (fabs(q[0] * nx + q[1] * ny + q[2] * nz) > 1e-4)
      continue;
    double d11 = e1[0] * e1[0] + e1[1] * e1[1] + e1[2] * e1[2];
    double d22 = e2[0] * e2[0] + e2[1] * e2[1] + e2[2] * e2[2];
    double d12 = e1[0] * e2[0] + e1[1] * e2[1] + e1[2] * e2[2];
    double q1 = q[0] * e1[0] + q[1] * e1[1] + q[2] * e1[2], q2 = q[0] * e2[0] + q[1] * e2[1] + q[2] * e2[2];
    double den = d11 * d22 - d12 * d12, u = (d22 * q1 - d12 * q2) / den, w = (d11 * q2 - d12 * q1) / den;
    if (u < -1e-6 || w < -1e-6 || u + w > 1 + 1e-6)
      continue;
    *out = sample(atlas, v, i, 1 - u - w, u, w);
    return true;
  }
  return false;
}

class GiftBox : public GiftAtlas {
 protected:
  void SetUp() override {
    GiftAtlas::SetUp();
    box = box_vertices(asset_bytes("box.mesh"));
    ASSERT_EQ(box.size(), 168u);
  }
  std::vector<BoxVertex> box;
};

// Everything but the lid's inside lands on opaque texels, so no face that
// shows depends on how alpha is used.
TEST_F(GiftBox, FacesThatShowAreOpaque) {
  static const double weights[4][3] = {{1 / 3.0, 1 / 3.0, 1 / 3.0}, {0.9, 0.05, 0.05},
                                       {0.05, 0.9, 0.05}, {0.05, 0.05, 0.9}};
  int checked = 0;
  for (int i = 0; i < 168; i += 3) {
    bool lid_inside = true;
    for (int j = 0; j < 3; j++)
      lid_inside &= fmax(fabs(box[i + j].x), fabs(box[i + j].z)) < 0.53;
    if (i >= 84 && lid_inside)
      continue;
    for (const double *w : weights)
      EXPECT_EQ(sample(atlas, box, i, w[0], w[1], w[2]).a, 255) << "triangle " << i / 3;
    checked++;
  }
  EXPECT_EQ(checked, 28 + 18);  // the whole box; the lid's top, sides and rim
}

// The ribbon crosses the lid and runs down the middle of every side of lid
// and box; a little off the middle lies red paper.
TEST_F(GiftBox, RibbonCrossesTheLidAndRunsDownTheSides) {
  Texel t;
  ASSERT_TRUE(texel_at(atlas, box, 84, 0, 0.549, 0, 0, 1, 0, &t));
  EXPECT_TRUE(is_dark(t));
  static const double off[] = {-0.4, -0.3, 0.3, 0.4};
  for (double o : off) {
    ASSERT_TRUE(texel_at(atlas, box, 84, o, 0.549, 0, 0, 1, 0, &t));
    EXPECT_TRUE(is_dark(t)) << "arm along x at " << o;
    ASSERT_TRUE(texel_at(atlas, box, 84, 0, 0.549, o, 0, 1, 0, &t));
    EXPECT_TRUE(is_dark(t)) << "arm along z at " << o;
    ASSERT_TRUE(texel_at(atlas, box, 84, o, 0.549, o, 0, 1, 0, &t));
    EXPECT_TRUE(is_red(t)) << "lid corner quarter at " << o;
  }
  struct Side {
    int first;
    double r, y;
  } sides[] = {{0, 0.5, -0.2}, {84, 0.551, 0.37}};
  for (const Side &s : sides)
    for (int k = 0; k < 4; k++) {
      double nx = k == 0 ? 1 : k == 2 ? -1 : 0, nz = k == 1 ? 1 : k == 3 ? -1 : 0;
      ASSERT_TRUE(texel_at(atlas, box, s.first, nx * s.r, s.y, nz * s.r, nx, 0, nz, &t));
      EXPECT_TRUE(is_dark(t)) << "side " << k << " of range " << s.first;
      ASSERT_TRUE(texel_at(atlas, box, s.first, nx * s.r + nz * 0.3, s.y, nz * s.r + nx * 0.3,
                           nx, 0, nz, &t));
      EXPECT_TRUE(is_red(t)) << "side " << k << " of range " << s.first;
    }
}
