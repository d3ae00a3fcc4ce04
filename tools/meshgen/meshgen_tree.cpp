// meshgen_tree.cpp -- the Christmas tree: an eight-pointed star and a 20-sided tree of cone frusta
#include <math.h>

#include "meshgen.h"

static const double tree_pi = 3.14159265358979323846;
static const int tree_sides = 20;
static const double tree_axis_x = -0.08, tree_axis_z = 0.05;  // the trunk's centre line
static const double tree_bottom = -0.04, tree_top = 20.9;

// One cone frustum drawn in two bands; the middle ring sags a little inwards
// so that the branches seem to droop.
struct TreeTier {
  double y0, r0, y1, r1;
  double r_under;  // inner radius of its underside: the top of what lies below
};

static const TreeTier tree_tiers[3] = {
  {2.9, 9.6, 6.9, 3.2, 1.5},
  {6.9, 6.6, 10.9, 2.2, 3.2},
  {10.9, 4.0, 14.9, 1.3, 2.2},
};
static const double tree_trunk_radius = 1.5, tree_trunk_top = 3.0;
static const double tree_cone_y = 14.9, tree_cone_r = 2.4, tree_cone_under = 1.3;

static double tree_angle(double k) { return 2.0 * tree_pi * k / tree_sides; }

static Vec3 tree_point(double k, double y, double r) {
  return vec3(tree_axis_x + r * cos(tree_angle(k)), y, tree_axis_z + r * sin(tree_angle(k)));
}

// Outward normal at angle k of a cone side that narrows by dr over height dy.
static Vec3 tree_slope(double k, double dy, double dr) {
  return vec_normalize(vec3(cos(tree_angle(k)) * dy, dr, sin(tree_angle(k)) * dy));
}

static GenVertex tree_vertex(double k, double y, double r, Vec3 n) {
  return gen_vertex(tree_point(k, y, r), n, k / tree_sides,
                    (y - tree_bottom) / (tree_top - tree_bottom));
}

static void tree_band(GenMesh *m, double y0, double r0, double y1, double r1) {
  for (int k = 0; k < tree_sides; k++) {
    Vec3 n0 = tree_slope(k, y1 - y0, r0 - r1), n1 = tree_slope(k + 1, y1 - y0, r0 - r1);
    gen_quad(m, tree_vertex(k, y0, r0, n0), tree_vertex(k + 1, y0, r0, n1),
             tree_vertex(k + 1, y1, r1, n1), tree_vertex(k, y1, r1, n0));
  }
}

// The flat, downward-facing ring under a tier, from its rim to r_in.
static void tree_underside(GenMesh *m, double y, double r_out, double r_in) {
  Vec3 down = vec3(0, -1, 0);
  for (int k = 0; k < tree_sides; k++)
    gen_quad(m, tree_vertex(k, y, r_out, down), tree_vertex(k + 1, y, r_out, down),
             tree_vertex(k + 1, y, r_in, down), tree_vertex(k, y, r_in, down));
}

static void tree_trunk(GenMesh *m) {
  tree_band(m, tree_bottom, tree_trunk_radius, tree_trunk_top, tree_trunk_radius);
  Vec3 down = vec3(0, -1, 0);
  for (int k = 1; k + 1 < tree_sides; k++)
    gen_triangle(m, tree_vertex(0, tree_bottom, tree_trunk_radius, down),
                 tree_vertex(k, tree_bottom, tree_trunk_radius, down),
                 tree_vertex(k + 1, tree_bottom, tree_trunk_radius, down));
}

static void tree_tier(GenMesh *m, const TreeTier *t) {
  double ym = (t->y0 + t->y1) * 0.5;
  double rm = (t->r0 + t->r1) * 0.5 - (t->r0 - t->r1) * 0.08;
  tree_band(m, t->y0, t->r0, ym, rm);
  tree_band(m, ym, rm, t->y1, t->r1);
  tree_underside(m, t->y0, t->r0, t->r_under);
}

static void tree_cone(GenMesh *m) {
  double dy = tree_top - tree_cone_y;
  for (int k = 0; k < tree_sides; k++)
    gen_triangle(m, tree_vertex(k, tree_cone_y, tree_cone_r, tree_slope(k, dy, tree_cone_r)),
                 tree_vertex(k + 1, tree_cone_y, tree_cone_r, tree_slope(k + 1, dy, tree_cone_r)),
                 tree_vertex(k + 0.5, tree_top, 0, tree_slope(k + 0.5, dy, tree_cone_r)));
  tree_underside(m, tree_cone_y, tree_cone_r, tree_cone_under);
}

// The star stands in the plane x = -0.08 with its centre over the trunk; its
// faces rise to a point 0.6 in front of and behind that plane.
struct StarPoint {
  double angle;       // degrees from +z towards +y
  double radius;
  double half_width;  // the bottom point is blunt where it sits on the tree
};

static const StarPoint star_points[8] = {
  {90, 2.65, 0},  {45, 1.75, 0},    {0, 2.5, 0},     {-45, 1.75, 0},
  {-90, 2.65, 0.12}, {-135, 1.75, 0}, {-180, 2.5, 0}, {-225, 1.75, 0},
};
static const double star_y = 22.65, star_notch_radius = 0.85, star_notch_spread = 7;
static const double star_front = -0.68, star_back = 0.52;

static Vec3 star_at(double dz, double dy) {
  return vec3(tree_axis_x, star_y + dy, tree_axis_z + dz);
}

static Vec3 star_polar(double degrees, double r) {
  double a = degrees * tree_pi / 180.0;
  return star_at(r * cos(a), r * sin(a));
}

// The outline in order of falling angle: each point's tip (two corners for the
// blunt one), then two vertices at the notch before the next point; 25 in all.
static std::vector<Vec3> star_outline() {
  std::vector<Vec3> out;
  for (int p = 0; p < 8; p++) {
    const StarPoint *s = &star_points[p];
    double a = s->angle * tree_pi / 180.0, hw = s->half_width;
    Vec3 tip = star_polar(s->angle, s->radius);
    if (hw > 0) {
      out.push_back(vec_add(tip, vec3(0, cos(a) * hw, -sin(a) * hw)));
      out.push_back(vec_add(tip, vec3(0, -cos(a) * hw, sin(a) * hw)));
    } else {
      out.push_back(tip);
    }
    out.push_back(star_polar(s->angle - 22.5 + star_notch_spread, star_notch_radius));
    out.push_back(star_polar(s->angle - 22.5 - star_notch_spread, star_notch_radius));
  }
  return out;
}

static GenVertex star_vertex(Vec3 p, Vec3 n) {
  return gen_vertex(p, n, (p.z - tree_axis_z) / 5.3 + 0.5, (p.y - star_y) / 2.65);
}

// One face of the star: a fan from the apex at x to the outline, facing away
// from the star's middle plane.
static void star_face(GenMesh *m, const std::vector<Vec3> &outline, double x) {
  Vec3 apex = vec3(x, star_y, tree_axis_z);
  int count = (int)outline.size();
  for (int i = 0; i < count; i++) {
    Vec3 a = outline[i], b = outline[(i + 1) % count];
    Vec3 n = vec_normalize(vec_cross(vec_sub(a, apex), vec_sub(b, apex)));
    if ((n.x < 0) != (x < tree_axis_x))
      n = vec_scale(n, -1);
    gen_triangle(m, star_vertex(apex, n), star_vertex(a, n), star_vertex(b, n));
  }
}

void tree_generate(GenMesh *m) {
  gen_range_begin(m);  // the star
  std::vector<Vec3> outline = star_outline();
  star_face(m, outline, star_front);
  star_face(m, outline, star_back);

  gen_range_begin(m);  // the tree
  tree_trunk(m);
  for (const TreeTier &tier : tree_tiers)
    tree_tier(m, &tier);
  tree_cone(m);
}
