// mesh.cpp -- mesh chunk files: the chunk walk, vertex binding and range drawing
#include "gfx/mesh.h"

#include <stdint.h>
#include <string.h>

#include "gfx/gl.h"

struct ChunkKind {
  char tag[5];
  int header_size;
};

static const ChunkKind chunk_kinds[] = {
  {".vnu", 8},   // container: children follow the header
  {"vert", 12},  // u32 interleaved-array format, then the vertex bytes
  {"mesh", 20},  // u32 mode, u32 first, u32 count
  {"temp", 8},   // reserved, never read
};

struct VertexFormat {
  unsigned format;
  int stride;
};

// Bytes per vertex of each glInterleavedArrays format.
static const VertexFormat vertex_formats[] = {
  {GL_V2F, 8},             {GL_V3F, 12},           {GL_C4UB_V2F, 12},
  {GL_C4UB_V3F, 16},       {GL_C3F_V3F, 24},       {GL_N3F_V3F, 24},
  {GL_C4F_N3F_V3F, 40},    {GL_T2F_V3F, 20},       {GL_T4F_V4F, 32},
  {GL_T2F_C4UB_V3F, 24},   {GL_T2F_C3F_V3F, 32},   {GL_T2F_N3F_V3F, 32},
  {GL_T2F_C4F_N3F_V3F, 48}, {GL_T4F_C4F_N3F_V4F, 60},
};

static unsigned mesh_u32(const MeshFile *p) {
  return p[0] | p[1] << 8 | p[2] << 16 | (unsigned)p[3] << 24;
}

static int chunk_is(const MeshFile *c, const char *tag) {
  return memcmp(c, tag, 4) == 0;
}

// Every chunk holds at least its tag and size, so the walk always moves forward.
static int chunk_well_formed(const MeshFile *c) {
  unsigned size = mesh_u32(c + 4);
  return size >= 8 && size >= (unsigned)chunk_header_size(c);
}

int chunk_header_size(const MeshFile *c) {
  if (!c)
    return 0;
  for (const ChunkKind &kind : chunk_kinds)
    if (chunk_is(c, kind.tag))
      return kind.header_size;
  return 0;
}

const MeshFile *chunk_data(const MeshFile *c) {
  return c ? c + chunk_header_size(c) : 0;
}

const MeshFile *chunk_end(const MeshFile *c) {
  return c ? c + mesh_u32(c + 4) : 0;
}

const MeshFile *chunk_next(const MeshFile *c) {
  if (!c || !chunk_well_formed(c))
    return 0;
  if (chunk_is(c, ".vnu"))
    return c + 8;
  return chunk_end(c);
}

const MeshFile *chunk_find(const MeshFile *root, const MeshFile *after, const char *tag) {
  if (!root)
    return 0;
  uintptr_t lo = (uintptr_t)root;
  uintptr_t hi = lo + mesh_u32(root + 4);
  const MeshFile *c = after ? after : root;
  for (;;) {
    c = chunk_next(c);
    uintptr_t at = (uintptr_t)c;
    if (!c || at < lo || at >= hi)
      return 0;
    // A chunk whose header or body runs past the root's end, or that is smaller
    // than its header, ends the walk: nothing past it can be trusted.
    if (hi - at < 8 || mesh_u32(c + 4) > hi - at || !chunk_well_formed(c))
      return 0;
    if (chunk_is(c, tag))
      return c;
  }
}

static int mesh_stride(unsigned format) {
  for (const VertexFormat &f : vertex_formats)
    if (f.format == format)
      return f.stride;
  return 0;
}

// Returns the number of whole vertices in the file's first "vert" chunk, or -1
// when there is none or its format is not an interleaved-array format.
static long long mesh_vertex_count(const MeshFile *file) {
  const MeshFile *v = chunk_find(file, 0, "vert");
  if (!v)
    return -1;
  int stride = mesh_stride(mesh_u32(v + 8));
  if (stride == 0)
    return -1;
  return (mesh_u32(v + 4) - 12) / stride;
}

const MeshFile *mesh_range(const MeshFile *file, int n) {
  const MeshFile *m = chunk_find(file, 0, "mesh");
  if (!m)
    return 0;
  // The test comes before the decrease, so a negative n runs off the end.
  while (n != 0) {
    n--;
    m = chunk_find(file, m, "mesh");
    if (!m)
      return 0;
  }
  // A range that reaches past the file's own vertices would make GL read
  // outside the file.
  long long end = (long long)mesh_u32(m + 12) + mesh_u32(m + 16);
  if (end > mesh_vertex_count(file))
    return 0;
  return m;
}

void mesh_bind_vertices(const MeshFile *file) {
  const MeshFile *v = chunk_find(file, 0, "vert");
  if (!v || mesh_stride(mesh_u32(v + 8)) == 0)
    return;
  glInterleavedArrays(mesh_u32(v + 8), 0, v + 12);
}

void mesh_draw(const MeshFile *file, int n) {
  const MeshFile *m = mesh_range(file, n);
  if (!m)
    return;
  glDrawArrays(mesh_u32(m + 8), (GLint)mesh_u32(m + 12), (GLsizei)mesh_u32(m + 16));
}
