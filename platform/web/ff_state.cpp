// ff_state.cpp -- the fixed-function layer's state calls: enables, blending, depth, fog, light, attribute stacks
#include "platform/web/ff_local.h"
#include "gfx/gl.h"
#include <string.h>

// Records fixed-function GL state in memory instead of passing it on call by call. The gl* setters
// write into the context that ff points to, and many also raise ff_state_serial, a counter showing
// that state may have changed since it was last looked at. Server state lives in ff->state and
// client state in ff->client, each with its own save stack. ff_context_create hands out slots from
// a fixed array, and ff_context_make_current redirects every later call by moving ff.
static FfContext ff_contexts[FF_CONTEXTS];
// Starts at 1 because slot 0 is already current through ff. ff_context_create never resets that
// slot, so it holds zeroes, not GL's defaults, until ff_context_reset is run on it.
static int ff_context_count = 1;
FfContext *ff = &ff_contexts[0];
unsigned ff_state_serial;
int ff_context_index;

static void ff_set4(float *out, float a, float b, float c, float d) {
  out[0] = a, out[1] = b, out[2] = c, out[3] = d;
}

// The values GL gives a new context.
void ff_state_defaults(FfState *s) {
  // Everything not assigned below relies on this zero: capabilities off, no bound texture, empty
  // viewport and scissor.
  memset(s, 0, sizeof *s);
  s->depth_mask = 1;
  memset(s->color_mask, 1, 4);
  s->blend_src = GL_ONE, s->blend_dst = GL_ZERO;
  s->depth_func = GL_LESS, s->cull_mode = GL_BACK, s->front_face = GL_CCW, s->shade_model = GL_SMOOTH;
  s->fog_mode = GL_EXP, s->fog_end = 1.0f, s->fog_density = 1.0f;
  for (int i = 0; i < FF_LIGHTS; i++) {
    ff_set4(s->lights[i].ambient, 0, 0, 0, 1);
    // The comparison yields 1 or 0, so light 0 starts white and the others black.
    ff_set4(s->lights[i].diffuse, i == 0, i == 0, i == 0, 1);
    // A w of 0 makes this a direction along +z, not a point.
    ff_set4(s->lights[i].position, 0, 0, 1, 0);
  }
  s->color_material_mode = GL_AMBIENT_AND_DIFFUSE;
  ff_set4(s->material_ambient, 0.2f, 0.2f, 0.2f, 1);
  ff_set4(s->material_diffuse, 0.8f, 0.8f, 0.8f, 1);
  ff_set4(s->material_emission, 0, 0, 0, 1);
  ff_set4(s->scene_ambient, 0.2f, 0.2f, 0.2f, 1);
  s->tex_env_mode = GL_MODULATE;
  s->line_width = 1.0f;
  ff_set4(s->color, 1, 1, 1, 1);
  ff_set4(s->texcoord, 0, 0, 0, 1);
  s->normal[2] = 1.0f;
  s->matrix_mode = GL_MODELVIEW;
}

// Also empties both attribute stacks, since their depths are zeroed with the rest.
void ff_context_reset(FfContext *context) {
  memset(context, 0, sizeof *context);
  ff_state_defaults(&context->state);
  // Must follow the memset, as GL's default is 4, not 0. With 4, a row of three RGB pixels takes 9
  // bytes and is read with a stride of 12.
  context->client.pixels.unpack_alignment = 4;
  context->client.pixels.pack_alignment = 4;
  for (int mode = 0; mode < FF_MATRIX_MODES; mode++) ff_matrix_identity(context->matrices[mode][0]);
}

// Returns the new index without making it current. A result of 0 means the array is full; it can't
// be mistaken for a new context, because created indices start at 1.
int ff_context_create(void) {
  if (ff_context_count == FF_CONTEXTS) return 0;
  ff_context_reset(&ff_contexts[ff_context_count]);
  return ff_context_count++;
}

// An index never handed out returns 0 and leaves the current context in place.
int ff_context_make_current(int index) {
  if (index < 0 || index >= ff_context_count) return 0;
  ff = &ff_contexts[index];
  ff_context_index = index;
  // The new context may differ in any state, so whatever was derived under the old serial is out
  // of date.
  ff_state_serial++;
  // Needs ff already moved, as the framebuffer is the new context's own.
  ff_draw_bind_framebuffer(ff->framebuffer);
  return 1;
}

// The flag a capability switches; null for capabilities the layer keeps no state for.
static unsigned char *ff_capability(GLenum cap) {
  FfState *s = &ff->state;
  switch (cap) {
  case GL_BLEND: return &s->blend;
  case GL_DEPTH_TEST: return &s->depth_test;
  case GL_CULL_FACE: return &s->cull_face;
  case GL_TEXTURE_2D: return &s->texture_2d;
  case GL_LIGHTING: return &s->lighting;
  case GL_COLOR_MATERIAL: return &s->color_material;
  case GL_FOG: return &s->fog;
  case GL_SCISSOR_TEST: return &s->scissor_test;
  }
  // Light enums are consecutive, so GL_LIGHT0 + i maps to lights[i].
  if (cap >= GL_LIGHT0 && cap < GL_LIGHT0 + FF_LIGHTS) return &s->lights[cap - GL_LIGHT0].enabled;
  return NULL;  // 1-D and 3-D textures, which the demo only ever switches off
}

extern "C" {

void glEnable(GLenum cap) {
  ff_state_serial++;
  unsigned char *flag = ff_capability(cap);
  if (flag) *flag = 1;
}

void glDisable(GLenum cap) {
  ff_state_serial++;
  unsigned char *flag = ff_capability(cap);
  if (flag) *flag = 0;
}

void glBlendFunc(GLenum src, GLenum dst) {
  ff_state_serial++;
  ff->state.blend_src = src, ff->state.blend_dst = dst;
}

void glDepthMask(GLboolean flag) {
  ff_state_serial++;
  // Stored as exactly 0 or 1, whatever nonzero value the caller passes.
  ff->state.depth_mask = flag != 0;
}

void glDepthFunc(GLenum func) {
  ff_state_serial++;
  ff->state.depth_func = func;
}

void glCullFace(GLenum mode) {
  ff_state_serial++;
  ff->state.cull_mode = mode;
}

void glFrontFace(GLenum mode) {
  ff_state_serial++;
  ff->state.front_face = mode;
}

void glShadeModel(GLenum mode) {
  ff_state_serial++;
  ff->state.shade_model = mode;
}

void glLineWidth(GLfloat width) {
  ff_state_serial++;
  ff->state.line_width = width;
}

void glFinish(void) {}
void glFlush(void) {}

void glColorMask(GLboolean r, GLboolean g, GLboolean b, GLboolean a) {
  ff_state_serial++;
  unsigned char *m = ff->state.color_mask;
  m[0] = r != 0, m[1] = g != 0, m[2] = b != 0, m[3] = a != 0;
}

void glClearColor(GLfloat r, GLfloat g, GLfloat b, GLfloat a) {
  ff_state_serial++;
  ff_set4(ff->state.clear_color, r, g, b, a);
}

void glViewport(GLint x, GLint y, GLsizei width, GLsizei height) {
  ff_state_serial++;
  int *v = ff->state.viewport;
  v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void glScissor(GLint x, GLint y, GLsizei width, GLsizei height) {
  ff_state_serial++;
  int *v = ff->state.scissor;
  v[0] = x, v[1] = y, v[2] = width, v[3] = height;
}

void glClear(GLbitfield mask) { ff_draw_clear(mask); }

// Also takes the mode as a float. Enum values are small enough to be exact in one, so the cast
// back loses nothing.
void glFogf(GLenum name, GLfloat value) {
  ff_state_serial++;
  FfState *s = &ff->state;
  if (name == GL_FOG_MODE) s->fog_mode = (unsigned)value;
  else if (name == GL_FOG_START) s->fog_start = value;
  else if (name == GL_FOG_END) s->fog_end = value;
  else if (name == GL_FOG_DENSITY) s->fog_density = value;
}

void glFogi(GLenum name, GLint value) {
  if (name == GL_FOG_MODE) ff->state.fog_mode = (unsigned)value;
  else glFogf(name, (GLfloat)value);
}

void glFogfv(GLenum name, const GLfloat *values) {
  ff_state_serial++;
  if (name == GL_FOG_COLOR) memcpy(ff->state.fog_color, values, sizeof ff->state.fog_color);
  else glFogf(name, values[0]);
}

// A position is kept in eye space, transformed by the modelview matrix of the moment it was set.
void glLightfv(GLenum light, GLenum name, const GLfloat *values) {
  ff_state_serial++;
  // Keeps the subtraction below inside the lights array.
  if (light < GL_LIGHT0 || light >= GL_LIGHT0 + FF_LIGHTS) return;
  FfLight *l = &ff->state.lights[light - GL_LIGHT0];
  // Names other than these three, GL_SPECULAR among them, are dropped.
  if (name == GL_AMBIENT) memcpy(l->ambient, values, sizeof l->ambient);
  else if (name == GL_DIFFUSE) memcpy(l->diffuse, values, sizeof l->diffuse);
  else if (name == GL_POSITION) ff_transform(ff_matrix_top(FF_MODELVIEW), values, l->position);
}

// The face is ignored: one mode serves front and back.
void glColorMaterial(GLenum face, GLenum mode) {
  ff_state_serial++;
  ff->state.color_material_mode = mode;
}

void glTexEnvi(GLenum target, GLenum name, GLint value) {
  ff_state_serial++;
  if (target == GL_TEXTURE_ENV && name == GL_TEXTURE_ENV_MODE) ff->state.tex_env_mode = (unsigned)value;
}

void glTexEnvf(GLenum target, GLenum name, GLfloat value) { glTexEnvi(target, name, (GLint)value); }

// Every group is saved whatever the mask: the demo only ever pushes them all.
void glPushAttrib(GLbitfield mask) {
  // A push onto a full stack saves nothing. The serial stays put because a push leaves the current
  // state as it was.
  if (ff->attrib_depth == FF_ATTRIB_DEPTH) return;
  ff->attrib_stack[ff->attrib_depth++] = ff->state;
}

void glPopAttrib(void) {
  ff_state_serial++;
  if (ff->attrib_depth == 0) return;
  // Brings back the whole FfState, matrix mode and viewport included. The matrices sit outside it
  // and keep their current values.
  ff->state = ff->attrib_stack[--ff->attrib_depth];
}

void glPushClientAttrib(GLbitfield mask) {
  if (ff->client_depth == FF_ATTRIB_DEPTH) return;
  // The whole client state is copied, and the mask kept beside it decides at the pop what returns.
  // It must be written before the next line advances the depth.
  ff->client_stack_bits[ff->client_depth] = mask;
  ff->client_stack[ff->client_depth++] = ff->client;
}

// Only the groups that were pushed come back.
void glPopClientAttrib(void) {
  ff_state_serial++;
  if (ff->client_depth == 0) return;
  int at = --ff->client_depth;
  unsigned mask = ff->client_stack_bits[at];
  // With only this bit pushed, the vertex arrays keep whatever was set since the push.
  if (mask & GL_CLIENT_PIXEL_STORE_BIT) ff->client.pixels = ff->client_stack[at].pixels;
  if (mask & GL_CLIENT_VERTEX_ARRAY_BIT)
    memcpy(ff->client.arrays, ff->client_stack[at].arrays, sizeof ff->client.arrays);
}

// Takes effect when an image is next read, not on textures already uploaded. Other names are
// ignored.
void glPixelStorei(GLenum name, GLint value) {
  FfPixelStore *p = &ff->client.pixels;
  if (name == GL_UNPACK_ROW_LENGTH) p->unpack_row_length = value;
  else if (name == GL_UNPACK_ALIGNMENT) p->unpack_alignment = value;
  else if (name == GL_PACK_ALIGNMENT) p->pack_alignment = value;
}

static const char ff_extensions[] = "GL_ARB_framebuffer_object GL_SGIS_generate_mipmap GL_ARB_texture_cube_map";

// The strings are static, so callers must not free them; an unknown name gives NULL.
const GLubyte *glGetString(GLenum name) {
  switch (name) {
  case GL_EXTENSIONS: return (const GLubyte *)ff_extensions;
  case GL_VENDOR: return (const GLubyte *)"xmas2004";
  case GL_RENDERER: return (const GLubyte *)"fixed-function layer over WebGL 2";
  case GL_VERSION: return (const GLubyte *)"1.5";
  }
  return NULL;
}

// Calls here drop bad input silently, so a caller can't learn of an ignored enum or a full stack
// this way.
GLenum glGetError(void) { return GL_NO_ERROR; }

// The caller provides room for 16 floats for a matrix or 4 for the colour. Any other name leaves
// out untouched.
void glGetFloatv(GLenum name, GLfloat *out) {
  if (name == GL_MODELVIEW_MATRIX) memcpy(out, ff_matrix_top(FF_MODELVIEW), 16 * sizeof(float));
  else if (name == GL_PROJECTION_MATRIX) memcpy(out, ff_matrix_top(FF_PROJECTION), 16 * sizeof(float));
  else if (name == GL_CURRENT_COLOR) memcpy(out, ff->state.color, 4 * sizeof(float));
}

}  // extern "C"
