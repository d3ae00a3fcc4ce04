// ff_vertex.cpp -- the fixed-function layer's geometry: immediate mode, client arrays and display lists
#include "platform/web/ff_local.h"
#include "gfx/gl.h"
#include <string.h>

// Turns immediate-mode calls and client arrays into triangle or line batches for ff_draw. Vertices
// from glVertex* and glDrawArrays meet in ff_emit, which gathers them in one static batch; the
// batch goes out at glEnd, or earlier when it is nearly full. The current colour, texture
// coordinate and normal live in ff->state and are copied into each immediate-mode vertex as it
// arrives. Between glNewList and glEndList, the geometry and attribute calls go into a shared pool
// of ops instead, and glCallList replays them through the same entry points.
enum { FF_BATCH = 6144, FF_LIST_OPS = 1 << 16, FF_LISTS = 1024 };

// Vertices gathered since glBegin, already cut into triangles or lines.
static FfVertex ff_batch[FF_BATCH];
static int ff_batch_count;
// Read again at each flush, so it has to hold from glBegin until glEnd has sent the last batch.
static unsigned ff_begin_mode;
static FfVertex ff_quad[4];  // the quad being gathered
static int ff_quad_count;

// A display list is a run of recorded calls; only geometry and current attributes are recorded.
enum { OP_BEGIN, OP_END, OP_VERTEX, OP_COLOR, OP_TEXCOORD, OP_NORMAL };
// What v holds depends on code: four coordinates for a vertex, the mode in v[0] for a begin,
// nothing for an end.
struct FfListOp {
  unsigned char code;
  float v[4];
};
// first indexes ff_list_ops and count is the length of the run; a list never compiled has count 0
// and replays nothing.
struct FfList {
  int first, count;
};
// One pool for every list, filled front to back and never rewound: compiling a list again appends
// a new run and leaves the old ops in place.
static FfListOp ff_list_ops[FF_LIST_OPS];
static int ff_list_op_count;
static FfList ff_lists[FF_LISTS];
// Names start at 1 because 0 means failure from glGenLists and "no list" in ff_list_compiling.
static unsigned ff_list_next = 1;
static unsigned ff_list_compiling;  // the list being compiled, 0 when none

// Returns 1 when the call was taken by the list being compiled, and the caller must then not run
// it. With the pool full the op is dropped but 1 still comes back.
static int ff_record(unsigned char code, float a, float b, float c, float d) {
  if (!ff_list_compiling) return 0;
  if (ff_list_op_count < FF_LIST_OPS) {
    FfListOp *op = &ff_list_ops[ff_list_op_count++];
    op->code = code, op->v[0] = a, op->v[1] = b, op->v[2] = c, op->v[3] = d;
    ff_lists[ff_list_compiling].count++;
  }
  return 1;
}

static unsigned ff_draw_mode(unsigned mode) { return mode == GL_LINES ? GL_LINES : GL_TRIANGLES; }

// Keeps ff_begin_mode, so a primitive run longer than the batch carries on after a flush in the
// middle of it.
static void ff_batch_flush(void) {
  if (ff_batch_count > 0) ff_draw(ff_draw_mode(ff_begin_mode), ff_batch, ff_batch_count);
  ff_batch_count = 0;
}

// A quad a b c d is cut along a-c, as Mesa cuts it, so smooth colours run the same way; under flat
// shading it becomes a b d and b c d instead, so each triangle ends on d, the quad's colour vertex.
static void ff_quad_emit(void) {
  static const int smooth_order[6] = {0, 1, 2, 0, 2, 3}, flat_order[6] = {0, 1, 3, 1, 2, 3};
  const int *order = ff->state.shade_model == GL_FLAT ? flat_order : smooth_order;
  // Four corners become six vertices; ff_emit made room for them before it took the first corner.
  for (int i = 0; i < 6; i++) ff_batch[ff_batch_count++] = ff_quad[order[i]];
  ff_quad_count = 0;
}

static void ff_emit(const FfVertex *v) {
  if (ff_begin_mode == GL_QUADS) {
    // Checked only before a quad's first corner. The count moves in sixes: at 6138 one more quad
    // still fits and fills the batch to 6144, and the next corner flushes it.
    if (ff_batch_count > FF_BATCH - 6 && ff_quad_count == 0) ff_batch_flush();
    ff_quad[ff_quad_count++] = *v;
    if (ff_quad_count == 4) ff_quad_emit();
    return;
  }
  ff_batch[ff_batch_count++] = *v;
  // Whole primitives only go out on a flush.
  int whole = ff_begin_mode == GL_LINES ? ff_batch_count % 2 == 0 : ff_batch_count % 3 == 0;
  // Flushing between primitives keeps a line or triangle from being split over two draws. 6138
  // divides by both 2 and 3, so either kind goes out at exactly that count.
  if (ff_batch_count >= FF_BATCH - 6 && whole) ff_batch_flush();
}

static void ff_vertex_current(float x, float y, float z, float w) {
  FfVertex v;
  v.position[0] = x, v.position[1] = y, v.position[2] = z, v.position[3] = w;
  memcpy(v.color, ff->state.color, sizeof v.color);
  memcpy(v.texcoord, ff->state.texcoord, sizeof v.texcoord);
  memcpy(v.normal, ff->state.normal, sizeof v.normal);
  ff_emit(&v);
}

// --- client arrays ---

static float ff_array_component(const FfArray *a, const unsigned char *element, int k) {
  // Bytes are scaled to 0..1, so 51 becomes 0.2; doubles are narrowed, and every other type is
  // read as float.
  if (a->type == GL_UNSIGNED_BYTE) return element[k] / 255.0f;
  if (a->type == GL_DOUBLE) return (float)((const double *)element)[k];
  return ((const float *)element)[k];
}

static int ff_type_size(unsigned type) {
  return type == GL_UNSIGNED_BYTE ? 1 : type == GL_DOUBLE ? 8 : 4;
}

// Copies element i of array `which`, if enabled, over `out` (size floats, the rest kept).
static void ff_array_fetch(int which, int i, float *out) {
  const FfArray *a = &ff->client.arrays[which];
  // Leaving `out` alone is what lets the caller's current value or default stand for a disabled
  // array.
  if (!a->enabled || a->pointer == NULL) return;
  // A stride of 0 means tightly packed elements: three doubles step 24 bytes, four unsigned bytes
  // step 4.
  int stride = a->stride ? a->stride : a->size * ff_type_size(a->type);
  const unsigned char *element = (const unsigned char *)a->pointer + (long)i * stride;
  for (int k = 0; k < a->size; k++) out[k] = ff_array_component(a, element, k);
}

// Only the pointer is kept, so the caller's data must still be there when glDrawArrays reads it.
// The enabled flag is not touched.
static void ff_array_set(int which, int size, unsigned type, int stride, const void *pointer) {
  FfArray *a = &ff->client.arrays[which];
  a->size = size, a->type = type, a->stride = stride, a->pointer = pointer;
}

static int ff_array_index(GLenum array) {
  switch (array) {
  case GL_VERTEX_ARRAY: return FF_ARRAY_VERTEX;
  case GL_COLOR_ARRAY: return FF_ARRAY_COLOR;
  case GL_TEXTURE_COORD_ARRAY: return FF_ARRAY_TEXCOORD;
  case GL_NORMAL_ARRAY: return FF_ARRAY_NORMAL;
  }
  return -1;
}

// The layout of each glInterleavedArrays format, in bytes.
struct FfInterleaved {
  unsigned format;
  // Sizes count components, with 0 for an attribute the format lacks. Texture coordinates have no
  // offset field because they come first in the element.
  int tex_size, color_size;
  unsigned color_type;
  int has_normal, vertex_size, color_offset, normal_offset, vertex_offset, stride;
};
// Offsets add up the parts before them: in GL_T2F_C4F_N3F_V3F two floats put the colour at 8, four
// more the normal at 24, three more the vertex at 36, and the last three end the element at 48.
static const FfInterleaved ff_interleaved[] = {
    {GL_V2F, 0, 0, 0, 0, 2, 0, 0, 0, 8},
    {GL_V3F, 0, 0, 0, 0, 3, 0, 0, 0, 12},
    {GL_C4UB_V2F, 0, 4, GL_UNSIGNED_BYTE, 0, 2, 0, 0, 4, 12},
    {GL_C4UB_V3F, 0, 4, GL_UNSIGNED_BYTE, 0, 3, 0, 0, 4, 16},
    {GL_C3F_V3F, 0, 3, GL_FLOAT, 0, 3, 0, 0, 12, 24},
    {GL_N3F_V3F, 0, 0, 0, 1, 3, 0, 0, 12, 24},
    {GL_C4F_N3F_V3F, 0, 4, GL_FLOAT, 1, 3, 0, 16, 28, 40},
    {GL_T2F_V3F, 2, 0, 0, 0, 3, 0, 0, 8, 20},
    {GL_T4F_V4F, 4, 0, 0, 0, 4, 0, 0, 16, 32},
    {GL_T2F_C4UB_V3F, 2, 4, GL_UNSIGNED_BYTE, 0, 3, 8, 0, 12, 24},
    {GL_T2F_C3F_V3F, 2, 3, GL_FLOAT, 0, 3, 8, 0, 20, 32},
    {GL_T2F_N3F_V3F, 2, 0, 0, 1, 3, 0, 8, 20, 32},
    {GL_T2F_C4F_N3F_V3F, 2, 4, GL_FLOAT, 1, 3, 8, 24, 36, 48},
    {GL_T4F_C4F_N3F_V4F, 4, 4, GL_FLOAT, 1, 4, 16, 32, 44, 60},
};

extern "C" {

void glBegin(GLenum mode) {
  // The mode travels as a float; primitive modes are small integers, so it comes back exact in
  // glCallList.
  if (ff_record(OP_BEGIN, (float)mode, 0, 0, 0)) return;
  ff_begin_mode = mode;
  ff_batch_count = 0;
  ff_quad_count = 0;
}

void glEnd(void) {
  if (ff_record(OP_END, 0, 0, 0, 0)) return;
  // A quad still short of its fourth corner is not in the batch, so it is not drawn, and the next
  // glBegin clears it.
  ff_batch_flush();
}

void glVertex4f(GLfloat x, GLfloat y, GLfloat z, GLfloat w) {
  // The other glVertex forms all end here, so recording is decided in one place.
  if (!ff_record(OP_VERTEX, x, y, z, w)) ff_vertex_current(x, y, z, w);
}
void glVertex2f(GLfloat x, GLfloat y) { glVertex4f(x, y, 0, 1); }
void glVertex2i(GLint x, GLint y) { glVertex4f((float)x, (float)y, 0, 1); }
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) { glVertex4f(x, y, z, 1); }
void glVertex3fv(const GLfloat *v) { glVertex4f(v[0], v[1], v[2], 1); }
void glVertex2fv(const GLfloat *v) { glVertex4f(v[0], v[1], 0, 1); }

void glColor4f(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  if (ff_record(OP_COLOR, r, g, b, a)) return;
  float *c = ff->state.color;
  c[0] = r, c[1] = g, c[2] = b, c[3] = a;
}
void glColor3f(GLfloat r, GLfloat g, GLfloat b) { glColor4f(r, g, b, 1); }
void glColor4fv(const GLfloat *v) { glColor4f(v[0], v[1], v[2], v[3]); }
void glColor4ub(GLubyte r, GLubyte g, GLubyte b, GLubyte a) {
  glColor4f(r / 255.0f, g / 255.0f, b / 255.0f, a / 255.0f);
}
void glColor3ub(GLubyte r, GLubyte g, GLubyte b) { glColor4ub(r, g, b, 255); }

void glTexCoord2f(GLfloat s, GLfloat t) {
  if (ff_record(OP_TEXCOORD, s, t, 0, 1)) return;
  float *c = ff->state.texcoord;
  c[0] = s, c[1] = t, c[2] = 0, c[3] = 1;
}
void glTexCoord2i(GLint s, GLint t) { glTexCoord2f((float)s, (float)t); }
void glTexCoord2fv(const GLfloat *v) { glTexCoord2f(v[0], v[1]); }

void glNormal3f(GLfloat x, GLfloat y, GLfloat z) {
  if (ff_record(OP_NORMAL, x, y, z, 0)) return;
  float *n = ff->state.normal;
  n[0] = x, n[1] = y, n[2] = z;
}
void glNormal3fv(const GLfloat *v) { glNormal3f(v[0], v[1], v[2]); }

void glEnableClientState(GLenum array) {
  int which = ff_array_index(array);
  if (which >= 0) ff->client.arrays[which].enabled = 1;
}

void glDisableClientState(GLenum array) {
  int which = ff_array_index(array);
  if (which >= 0) ff->client.arrays[which].enabled = 0;
}

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  ff_array_set(FF_ARRAY_VERTEX, size, type, stride, pointer);
}
void glColorPointer(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  ff_array_set(FF_ARRAY_COLOR, size, type, stride, pointer);
}
void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const void *pointer) {
  ff_array_set(FF_ARRAY_TEXCOORD, size, type, stride, pointer);
}
void glNormalPointer(GLenum type, GLsizei stride, const void *pointer) {
  ff_array_set(FF_ARRAY_NORMAL, 3, type, stride, pointer);
}

void glInterleavedArrays(GLenum format, GLsizei stride, const void *pointer) {
  for (const FfInterleaved &f : ff_interleaved) {
    if (f.format != format) continue;
    // A caller's stride replaces only the step between elements; the offsets inside an element
    // still come from the table.
    int s = stride ? stride : f.stride;
    const unsigned char *base = (const unsigned char *)pointer;
    FfArray *arrays = ff->client.arrays;
    // Attributes missing from the format are switched off, so an array left from earlier use
    // cannot leak into the draw. An unknown format matches no row and changes nothing.
    arrays[FF_ARRAY_TEXCOORD].enabled = f.tex_size > 0;
    if (f.tex_size) ff_array_set(FF_ARRAY_TEXCOORD, f.tex_size, GL_FLOAT, s, base);
    arrays[FF_ARRAY_COLOR].enabled = f.color_size > 0;
    if (f.color_size) ff_array_set(FF_ARRAY_COLOR, f.color_size, f.color_type, s, base + f.color_offset);
    arrays[FF_ARRAY_NORMAL].enabled = f.has_normal;
    if (f.has_normal) ff_array_set(FF_ARRAY_NORMAL, 3, GL_FLOAT, s, base + f.normal_offset);
    arrays[FF_ARRAY_VERTEX].enabled = 1;
    ff_array_set(FF_ARRAY_VERTEX, f.vertex_size, GL_FLOAT, s, base + f.vertex_offset);
    return;
  }
}

// Array values stand in for the current ones; the current ones are left as they were.
void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
  if (!ff->client.arrays[FF_ARRAY_VERTEX].enabled) return;
  glBegin(mode);
  for (int i = first; i < first + count; i++) {
    FfVertex v;
    // A two-component vertex array overwrites only x and y, leaving z 0 and w 1. The texture
    // coordinate is fetched into four floats, since an array may supply four, and then cut to what
    // FfVertex holds.
    float position[4] = {0, 0, 0, 1}, texcoord[4];
    memcpy(v.color, ff->state.color, sizeof v.color);
    memcpy(texcoord, ff->state.texcoord, sizeof texcoord);
    memcpy(v.normal, ff->state.normal, sizeof v.normal);
    ff_array_fetch(FF_ARRAY_VERTEX, i, position);
    ff_array_fetch(FF_ARRAY_COLOR, i, v.color);
    ff_array_fetch(FF_ARRAY_TEXCOORD, i, texcoord);
    ff_array_fetch(FF_ARRAY_NORMAL, i, v.normal);
    memcpy(v.position, position, sizeof position);
    memcpy(v.texcoord, texcoord, sizeof v.texcoord);
    ff_emit(&v);
  }
  glEnd();
}

GLuint glGenLists(GLsizei range) {
  // Valid names are 1 to 1023: a first request for 1023 lists succeeds, and after it any further
  // one returns 0.
  if (range <= 0 || ff_list_next + (unsigned)range > FF_LISTS) return 0;
  unsigned first = ff_list_next;
  ff_list_next += (unsigned)range;
  return first;
}

// Only GL_COMPILE: the calls are recorded, not run.
void glNewList(GLuint list, GLenum mode) {
  if (list == 0 || list >= FF_LISTS) return;
  ff_list_compiling = list;
  // The run starts at the pool's present end, so its ops stay contiguous as long as one list is
  // compiled at a time.
  ff_lists[list].first = ff_list_op_count;
  ff_lists[list].count = 0;
}

void glEndList(void) { ff_list_compiling = 0; }

void glCallList(GLuint list) {
  // Refused while compiling, so lists do not nest. Otherwise ff_record declines each replayed call
  // and it takes effect at once; attributes set by the list stay current afterwards.
  if (list == 0 || list >= FF_LISTS || ff_list_compiling) return;
  const FfListOp *op = &ff_list_ops[ff_lists[list].first];
  for (int i = 0; i < ff_lists[list].count; i++, op++) {
    const float *v = op->v;
    switch (op->code) {
    case OP_BEGIN: glBegin((GLenum)v[0]); break;
    case OP_END: glEnd(); break;
    case OP_VERTEX: glVertex4f(v[0], v[1], v[2], v[3]); break;
    case OP_COLOR: glColor4f(v[0], v[1], v[2], v[3]); break;
    case OP_TEXCOORD: glTexCoord2f(v[0], v[1]); break;
    case OP_NORMAL: glNormal3f(v[0], v[1], v[2]); break;
    }
  }
}

}  // extern "C"
