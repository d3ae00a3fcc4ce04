// meshgen_shell.cpp -- the room: an inward-facing cube of edge 20 with a relief of square pillars
#include "meshgen.h"

// How far each 4-unit cell of a wall stands out into the room, in steps of 4
// units. String j is the row of cells at step j along the wall's second axis,
// character i the cell at step i along its first (first and second axes: y and
// z for the x walls, z and x for the y walls, x and y for the z walls), from -10.
// Cells on the outer ring stand up to 16 deep, inner cells up to 8 and the
// middle cell 4, so no pillar comes within 2 units of the viewer at the centre.
// Together the walls come to 324 triangles.
static const char *const shell_walls[6][5] = {
  {"30004", "00000", "00100", "02000", "40003"},  // x = -10
  {"00300", "00000", "30003", "00000", "00300"},  // y = -10 (floor)
  {"04000", "00010", "00000", "00000", "20042"},  // z = -10
  {"00200", "01000", "20002", "00010", "00200"},  // x = 10
  {"03020", "00000", "00100", "00000", "02030"},  // y = 10 (ceiling)
  {"00003", "01000", "00000", "00010", "40020"},  // z = 10
};

struct ShellWall {
  int axis;   // 0, 1, 2: the axis the inward normal runs along
  int sign;   // +1: wall at -10 facing +axis; -1: wall at +10 facing -axis
  int depth[5][5];
};

static double shell_level(const ShellWall *w, int level) {
  return -w->sign * (10.0 - 4.0 * level);
}

// Returns the room point at wall coordinates (a, b) and depth coordinate k.
static Vec3 shell_point(int axis, double a, double b, double k) {
  double c[3];
  c[axis] = k;
  c[(axis + 1) % 3] = a;
  c[(axis + 2) % 3] = b;
  return vec3(c[0], c[1], c[2]);
}

static Vec3 shell_axis(int axis, double sign) {
  return shell_point(axis, 0, 0, sign);
}

// Texture coordinates follow the face's two other axes: s in -1..2, t in 0..4.
static GenVertex shell_vertex(Vec3 p, Vec3 n) {
  double c[3] = {p.x, p.y, p.z};
  int axis = n.x != 0 ? 0 : n.y != 0 ? 1 : 2;
  double a = c[(axis + 1) % 3], b = c[(axis + 2) % 3];
  return gen_vertex(p, n, (a + 10.0) * 0.15 - 1.0, (b + 10.0) * 0.2);
}

static void shell_face(GenMesh *m, Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, Vec3 n) {
  gen_quad(m, shell_vertex(p0, n), shell_vertex(p1, n), shell_vertex(p2, n), shell_vertex(p3, n));
}

static double shell_edge(int cell) { return -10.0 + 4.0 * cell; }

static void shell_rect(GenMesh *m, const ShellWall *w, int i0, int j0, int i1, int j1, int d) {
  double a0 = shell_edge(i0), a1 = shell_edge(i1 + 1);
  double b0 = shell_edge(j0), b1 = shell_edge(j1 + 1);
  double k = shell_level(w, d);
  int ax = w->axis;
  shell_face(m, shell_point(ax, a0, b0, k), shell_point(ax, a1, b0, k),
             shell_point(ax, a1, b1, k), shell_point(ax, a0, b1, k), shell_axis(ax, w->sign));
}

static int shell_row_free(const ShellWall *w, int used[5][5], int j, int i0, int i1, int d) {
  for (int i = i0; i <= i1; i++)
    if (used[j][i] || w->depth[j][i] != d)
      return 0;
  return 1;
}

// Covers the cells of each depth with the rectangles a row-first sweep finds.
static void shell_tops(GenMesh *m, const ShellWall *w) {
  int used[5][5] = {};
  for (int j = 0; j < 5; j++)
    for (int i = 0; i < 5; i++) {
      if (used[j][i])
        continue;
      int d = w->depth[j][i], i1 = i, j1 = j;
      while (i1 + 1 < 5 && shell_row_free(w, used, j, i1 + 1, i1 + 1, d))
        i1++;
      while (j1 + 1 < 5 && shell_row_free(w, used, j1 + 1, i, i1, d))
        j1++;
      for (int y = j; y <= j1; y++)
        for (int x = i; x <= i1; x++)
          used[y][x] = 1;
      shell_rect(m, w, i, j, i1, j1, d);
    }
}

// One side wall of a step between neighbouring cells: the line between cells
// `line` and `line` + 1 across direction `dir` (0: along a, 1: along b), cells
// p0..p1 along it, from depth lo up to hi, facing the lower side.
struct ShellStep {
  int dir, line, p0, p1, lo, hi, facing;
};

static void shell_step_face(GenMesh *m, const ShellWall *w, ShellStep s) {
  double e = shell_edge(s.line + 1), q0 = shell_edge(s.p0), q1 = shell_edge(s.p1 + 1);
  double k0 = shell_level(w, s.lo), k1 = shell_level(w, s.hi);
  int ax = w->axis;
  Vec3 c[4];
  double q[4] = {q0, q1, q1, q0}, k[4] = {k0, k0, k1, k1};
  for (int i = 0; i < 4; i++)
    c[i] = s.dir == 0 ? shell_point(ax, e, q[i], k[i]) : shell_point(ax, q[i], e, k[i]);
  Vec3 n = shell_axis((ax + 1 + s.dir) % 3, s.facing);
  shell_face(m, c[0], c[1], c[2], c[3], n);
}

static ShellStep shell_step_at(const ShellWall *w, int dir, int line, int p) {
  int da = dir == 0 ? w->depth[p][line] : w->depth[line][p];
  int db = dir == 0 ? w->depth[p][line + 1] : w->depth[line + 1][p];
  ShellStep s = {dir, line, p, p, da < db ? da : db, da < db ? db : da, da > db ? 1 : -1};
  return s;
}

static int shell_step_same(ShellStep a, ShellStep b) {
  return a.lo == b.lo && a.hi == b.hi && a.facing == b.facing;
}

// The sides of the pillars, merged along a line where neighbouring steps match.
// Steps at the wall's border are left out: the next wall closes them.
static void shell_steps(GenMesh *m, const ShellWall *w) {
  for (int dir = 0; dir < 2; dir++)
    for (int line = 0; line < 4; line++)
      for (int p = 0; p < 5;) {
        ShellStep s = shell_step_at(w, dir, line, p);
        while (s.p1 + 1 < 5 && shell_step_same(s, shell_step_at(w, dir, line, s.p1 + 1)))
          s.p1++;
        if (s.lo != s.hi)
          shell_step_face(m, w, s);
        p = s.p1 + 1;
      }
}

void shell_generate(GenMesh *m) {
  gen_range_begin(m);
  for (int k = 0; k < 6; k++) {
    ShellWall w = {k % 3, k < 3 ? 1 : -1, {}};
    for (int j = 0; j < 5; j++)
      for (int i = 0; i < 5; i++)
        w.depth[j][i] = shell_walls[k][j][i] - '0';
    shell_tops(m, &w);
    shell_steps(m, &w);
  }
}
