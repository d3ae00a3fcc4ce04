// mesh.cpp -- triangle models kept as chunk files, bound and drawn in place
#include "gfx/mesh.h"

void mesh_bind_vertices(const MeshFile *file) {}

void mesh_draw(const MeshFile *file, int n) {}
