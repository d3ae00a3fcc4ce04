// mesh.h -- triangle models kept as chunk files, bound and drawn in place
#pragma once

// A mesh file is a tree of tagged, sized chunks: one ".vnu" root holding a "vert"
// chunk (an interleaved vertex array) and "mesh" chunks (draw ranges). Chunks are
// addressed by pointers into the file's bytes; an absent chunk is a null pointer.
typedef unsigned char MeshFile;

int chunk_header_size(const MeshFile *c);   // bytes before the chunk's contents; 0 for unknown tags and null
const MeshFile *chunk_data(const MeshFile *c);  // the first byte after the header
const MeshFile *chunk_end(const MeshFile *c);   // the first byte after the whole chunk
const MeshFile *chunk_next(const MeshFile *c);  // next chunk in pre-order; null when c is null or malformed

// Returns the next chunk tagged `tag` (four characters) after `after` in walk order,
// or the first one when `after` is null; null when the walk leaves the root or meets
// a chunk that is malformed or does not fit inside the root.
const MeshFile *chunk_find(const MeshFile *root, const MeshFile *after, const char *tag);

// Returns the "mesh" chunk that mesh_draw(file, n) draws, or null when it draws nothing.
const MeshFile *mesh_range(const MeshFile *file, int n);

void mesh_bind_vertices(const MeshFile *file);
void mesh_draw(const MeshFile *file, int n);
