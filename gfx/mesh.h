// mesh.h -- triangle models kept as chunk files, bound and drawn in place
#pragma once

typedef unsigned char MeshFile;
void mesh_bind_vertices(const MeshFile *file);
void mesh_draw(const MeshFile *file, int n);
