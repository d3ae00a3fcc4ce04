// meshgen_file.cpp -- vector helpers, vertex quantisation and the mesh chunk writer
#include <math.h>
#include <stdio.h>
#include <string.h>

#include "meshgen.h"

// Collects triangles in memory and serialises them as a little-endian chunk file. Callers open a
// range with gen_range_begin, then add triangles or quads; each triangle is wound to agree with
// its normals, quantised and appended as three vertices of its own. gen_write lays the finished
// mesh out in one byte buffer and writes that in a single call. Vertices added before the first
// range reach the vertex chunk but no mesh chunk.
static const unsigned GEN_T2F_N3F_V3F = 0x2A2B;
static const unsigned GEN_TRIANGLES = 4;

Vec3 vec3(double x, double y, double z) { return Vec3{x, y, z}; }
Vec3 vec_add(Vec3 a, Vec3 b) { return vec3(a.x + b.x, a.y + b.y, a.z + b.z); }
Vec3 vec_sub(Vec3 a, Vec3 b) { return vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 vec_scale(Vec3 a, double k) { return vec3(a.x * k, a.y * k, a.z * k); }
double vec_dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

Vec3 vec_cross(Vec3 a, Vec3 b) {
  return vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}

// Needs a non-zero vector: zero times the infinite reciprocal gives NaN components.
Vec3 vec_normalize(Vec3 a) { return vec_scale(a, 1.0 / sqrt(vec_dot(a, a))); }

GenVertex gen_vertex(Vec3 p, Vec3 n, double s, double t) {
  return GenVertex{s, t, n, p};
}

void gen_range_begin(GenMesh *m) { m->range_starts.push_back((int)m->vertices.size()); }

// Rounds to the nearest 1/256, halves upwards: 0.3 gives floor(77.3) / 256 = 77/256.
static double gen_step(double v) { return floor(v * 256.0 + 0.5) / 256.0; }

// Returns the vector on the 1/256 lattice next to n's direction whose length is
// nearest to 1: plain rounding can miss unit length by a third of a percent.
static Vec3 gen_unit_on_steps(Vec3 n) {
  n = vec_normalize(n);
  Vec3 base = vec3(gen_step(n.x), gen_step(n.y), gen_step(n.z));
  Vec3 best = base;
  double best_err = 1e9;
  for (int i = 0; i < 27; i++) {
    // The base-3 digits of i shift each axis by -1, 0 or 1 step; i = 13 is the unshifted base.
    Vec3 c = vec_add(base, vec3((i % 3 - 1) / 256.0, (i / 3 % 3 - 1) / 256.0, (i / 9 - 1) / 256.0));
    // The second term, one minus the cosine of the angle to n, stops a candidate winning on length
    // alone.
    double err = fabs(sqrt(vec_dot(c, c)) - 1.0) + (1.0 - vec_dot(vec_normalize(c), n));
    if (err < best_err) {
      best_err = err;
      best = c;
    }
  }
  return best;
}

static GenVertex gen_quantise(GenVertex v) {
  v.s = gen_step(v.s);
  v.t = gen_step(v.t);
  v.n = gen_unit_on_steps(v.n);
  return v;
}

void gen_triangle(GenMesh *m, GenVertex a, GenVertex b, GenVertex c) {
  Vec3 face = vec_cross(vec_sub(b.p, a.p), vec_sub(c.p, a.p));
  Vec3 normals = vec_add(vec_add(a.n, b.n), c.n);
  // Negative means the corners run clockwise seen from the normals' side, so swapping two reverses
  // them; a degenerate triangle gives 0 and stays as passed.
  if (vec_dot(face, normals) < 0) {
    GenVertex swap = b;
    b = c;
    c = swap;
  }
  m->vertices.push_back(gen_quantise(a));
  m->vertices.push_back(gen_quantise(b));
  m->vertices.push_back(gen_quantise(c));
}

// Corners must follow the outline in order, since the split runs along a-c.
void gen_quad(GenMesh *m, GenVertex a, GenVertex b, GenVertex c, GenVertex d) {
  gen_triangle(m, a, b, c);
  gen_triangle(m, a, c, d);
}

static void put_u32(std::vector<unsigned char> *out, unsigned v) {
  for (int i = 0; i < 4; i++)
    out->push_back((v >> (8 * i)) & 0xFF);
}

static void put_f32(std::vector<unsigned char> *out, double v) {
  float f = (float)v;
  unsigned bits;
  memcpy(&bits, &f, 4);
  put_u32(out, bits);
}

static void put_tag(std::vector<unsigned char> *out, const char *tag) {
  out->insert(out->end(), tag, tag + 4);
}

static void put_vertices(std::vector<unsigned char> *out, const GenMesh *m) {
  put_tag(out, "vert");
  // The size counts its own 12-byte header plus eight floats per vertex: 3 vertices give 108.
  put_u32(out, 12 + 32 * (unsigned)m->vertices.size());
  put_u32(out, GEN_T2F_N3F_V3F);
  for (const GenVertex &v : m->vertices) {
    const double fields[8] = {v.s, v.t, v.n.x, v.n.y, v.n.z, v.p.x, v.p.y, v.p.z};
    for (double f : fields)
      put_f32(out, f);
  }
}

static void put_ranges(std::vector<unsigned char> *out, const GenMesh *m) {
  int ranges = (int)m->range_starts.size();
  for (int i = 0; i < ranges; i++) {
    int first = m->range_starts[i];
    // A range stores no end, so the last one runs to the final vertex.
    int end = i + 1 < ranges ? m->range_starts[i + 1] : (int)m->vertices.size();
    put_tag(out, "mesh");
    put_u32(out, 20);
    put_u32(out, GEN_TRIANGLES);
    put_u32(out, first);
    put_u32(out, end - first);
  }
}

int gen_write(const char *path, const GenMesh *m) {
  std::vector<unsigned char> out;
  put_tag(&out, ".vnu");
  // Holds the place of the total size, known only once all chunks are in.
  put_u32(&out, 0);
  put_vertices(&out, m);
  put_ranges(&out, m);
  unsigned size = (unsigned)out.size();
  for (int i = 0; i < 4; i++)
    out[4 + i] = (size >> (8 * i)) & 0xFF;
  FILE *f = fopen(path, "wb");
  if (!f)
    return 0;
  int ok = fwrite(out.data(), 1, out.size(), f) == out.size();
  // fclose comes first so the file is closed even after a short write, and its flush can still
  // fail.
  return fclose(f) == 0 && ok;
}
