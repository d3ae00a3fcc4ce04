// meshgen_box.cpp -- the gift box and its lid, textured for the gift-wrap atlas (see box_layout.md)
#include "meshgen.h"

// Planar texture mapping in texels: s = s0 + k * p[s_axis], t = t0 + k * p[t_axis].
struct BoxUv {
  double s0, t0, k;
  int s_axis, t_axis;
};

// Where the faces land on the atlas, in texels; see box_layout.md. The ribbon
// cross of the atlas is centred on texel (86.5, 172). Every face that shows
// gets 144 texels a unit, so the ribbon keeps its width from face to face.
static const BoxUv uv_cross = {86.5, 172.0, 144.0, 0, 2};         // tops, bottom and rims
static const BoxUv uv_box_inner_floor = {200.0, 42.0, 60.0, 0, 2};  // on the black disc
static const BoxUv uv_lid_ceiling = {200.5, 120.0, 52.0, 0, 2};     // on the lone ribbon

// Walls: s runs along the wall from s0, t up the wall from t0, k texels a unit.
struct BoxWallUv {
  double s0, t0, k;
};

static const BoxWallUv uv_box_side = {86.5, 81.0, 144.0};        // rows 9..153, ribbon up the middle
static const BoxWallUv uv_lid_side = {86.5, 72.5, 144.0};        // rows 100..152
static const BoxWallUv uv_box_inner_side = {37.0, 42.0, 70.0};   // plain paper left of the ribbon
static const BoxWallUv uv_lid_inner_side = {200.5, 150.0, 52.0}; // the lone ribbon

static double box_coord(Vec3 p, int axis) { return axis == 0 ? p.x : axis == 1 ? p.y : p.z; }

static GenVertex box_vertex(Vec3 p, Vec3 n, BoxUv uv) {
  double s = uv.s0 + uv.k * box_coord(p, uv.s_axis);
  double t = uv.t0 + uv.k * box_coord(p, uv.t_axis);
  return gen_vertex(p, n, s / 256.0, t / 256.0);
}

static void box_face(GenMesh *m, const Vec3 c[4], Vec3 n, BoxUv uv) {
  gen_quad(m, box_vertex(c[0], n, uv), box_vertex(c[1], n, uv), box_vertex(c[2], n, uv),
           box_vertex(c[3], n, uv));
}

// A horizontal square of half-width r at height y, facing up (up = 1) or down (-1).
static void box_square(GenMesh *m, double y, double r, int up, BoxUv uv) {
  const Vec3 c[4] = {vec3(-r, y, -r), vec3(r, y, -r), vec3(r, y, r), vec3(-r, y, r)};
  box_face(m, c, vec3(0, up, 0), uv);
}

// The flat ring at height y between the squares of half-widths r_out and r_in.
static void box_ring(GenMesh *m, double y, double r_out, double r_in, int up, BoxUv uv) {
  static const double corner[5][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}, {-1, -1}};
  for (int i = 0; i < 4; i++) {
    const double *a = corner[i], *b = corner[i + 1];
    const Vec3 c[4] = {vec3(a[0] * r_out, y, a[1] * r_out), vec3(b[0] * r_out, y, b[1] * r_out),
                       vec3(b[0] * r_in, y, b[1] * r_in), vec3(a[0] * r_in, y, a[1] * r_in)};
    box_face(m, c, vec3(0, up, 0), uv);
  }
}

// The four upright walls of half-width r from y0 to y1, facing out (out = 1) or
// in (-1).
static void box_walls(GenMesh *m, double r, double y0, double y1, int out, BoxWallUv wall) {
  for (int side = 0; side < 4; side++) {
    int axis = side % 2 == 0 ? 0 : 2;  // the axis the wall faces along
    double sign = side < 2 ? 1 : -1;
    Vec3 n = axis == 0 ? vec3(sign * out, 0, 0) : vec3(0, 0, sign * out);
    BoxUv uv = {wall.s0, wall.t0, wall.k, 2 - axis, 1};
    Vec3 c[4];
    double h[4] = {-r, r, r, -r}, y[4] = {y0, y0, y1, y1};
    for (int i = 0; i < 4; i++)
      c[i] = axis == 0 ? vec3(sign * r, y[i], h[i]) : vec3(h[i], y[i], sign * r);
    box_face(m, c, n, uv);
  }
}

void box_generate(GenMesh *m) {
  gen_range_begin(m);  // the open box
  box_walls(m, 0.5, -0.5, 0.5, 1, uv_box_side);
  box_square(m, -0.5, 0.5, -1, uv_cross);
  box_walls(m, 0.475, -0.475, 0.5, -1, uv_box_inner_side);
  box_square(m, -0.475, 0.475, 1, uv_box_inner_floor);
  box_ring(m, 0.5, 0.5, 0.475, 1, uv_cross);

  gen_range_begin(m);  // the lid, upside down over the top
  box_walls(m, 0.551, 0.191, 0.549, 1, uv_lid_side);
  box_square(m, 0.549, 0.551, 1, uv_cross);
  box_walls(m, 0.525, 0.191, 0.524, -1, uv_lid_inner_side);
  box_square(m, 0.524, 0.525, -1, uv_lid_ceiling);
  box_ring(m, 0.191, 0.551, 0.525, -1, uv_cross);
}
