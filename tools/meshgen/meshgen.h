// meshgen.h -- the mesh generator's shared pieces: vectors, vertex lists and the chunk writer
#pragma once

#include <vector>

struct Vec3 {
  double x, y, z;
};

struct GenVertex {
  double s, t;
  Vec3 n;
  Vec3 p;
};

// Vertices of one model; each draw range starts at an index in range_starts.
struct GenMesh {
  std::vector<GenVertex> vertices;
  std::vector<int> range_starts;
};

Vec3 vec3(double x, double y, double z);
Vec3 vec_add(Vec3 a, Vec3 b);
Vec3 vec_sub(Vec3 a, Vec3 b);
Vec3 vec_scale(Vec3 a, double k);
Vec3 vec_cross(Vec3 a, Vec3 b);
double vec_dot(Vec3 a, Vec3 b);
Vec3 vec_normalize(Vec3 a);

GenVertex gen_vertex(Vec3 p, Vec3 n, double s, double t);

// Starts a new draw range at the current end of the vertex list.
void gen_range_begin(GenMesh *m);

// Appends one triangle, wound counter-clockwise as seen from the side its normals
// face, with texture coordinates and normals moved onto steps of 1/256.
void gen_triangle(GenMesh *m, GenVertex a, GenVertex b, GenVertex c);

// Appends the quad a-b-c-d (corners in order around its edge) as two triangles.
void gen_quad(GenMesh *m, GenVertex a, GenVertex b, GenVertex c, GenVertex d);

// Writes the model as a mesh chunk file; returns 1 on success.
int gen_write(const char *path, const GenMesh *m);

void shell_generate(GenMesh *m);
void box_generate(GenMesh *m);
void tree_generate(GenMesh *m);
