// ff_local.h -- the fixed-function layer's own records, shared by its files and by nothing else
#pragma once
#include <stdint.h>

// Plain numbers stand for GL enums here, so these files can include either GL 1.x or WebGL headers.
enum { FF_MATRIX_DEPTH = 32, FF_ATTRIB_DEPTH = 16, FF_CONTEXTS = 4, FF_LIGHTS = 8 };
// GL 1.x enums the WebGL side needs, which WebGL headers lack.
enum { FF_GL_FLAT = 0x1D00 };
enum { FF_MODELVIEW, FF_PROJECTION, FF_TEXTURE_MATRIX, FF_MATRIX_MODES };

struct FfLight {
  float ambient[4], diffuse[4];
  float position[4];  // in eye space, as set
  unsigned char enabled;
};

// Everything glPushAttrib(GL_ALL_ATTRIB_BITS) saves: the server state but the matrices and images.
struct FfState {
  unsigned char blend, depth_test, cull_face, texture_2d, lighting, color_material, fog, scissor_test;
  unsigned char depth_mask, color_mask[4];
  unsigned blend_src, blend_dst, depth_func, cull_mode, front_face, shade_model;
  float clear_color[4];
  int viewport[4], scissor[4];
  unsigned fog_mode;
  float fog_start, fog_end, fog_density, fog_color[4];
  FfLight lights[FF_LIGHTS];
  unsigned color_material_mode;
  float material_ambient[4], material_diffuse[4], material_emission[4], scene_ambient[4];
  unsigned tex_env_mode;
  unsigned bound_texture;
  float line_width;
  float color[4], texcoord[4], normal[3];  // the current vertex attributes
  unsigned matrix_mode;
};

// One client array as glVertexPointer and its kin set it.
struct FfArray {
  unsigned char enabled;
  int size;
  unsigned type;
  int stride;
  const void *pointer;
};

enum { FF_ARRAY_VERTEX, FF_ARRAY_COLOR, FF_ARRAY_TEXCOORD, FF_ARRAY_NORMAL, FF_ARRAYS };

struct FfPixelStore {
  int unpack_row_length, unpack_alignment, pack_alignment;
};

struct FfClient {
  FfArray arrays[FF_ARRAYS];
  FfPixelStore pixels;
};

// A GL context as the demo sees one: its own state, stacks and framebuffer binding.
struct FfContext {
  FfState state;
  FfState attrib_stack[FF_ATTRIB_DEPTH];
  int attrib_depth;
  FfClient client;
  FfClient client_stack[FF_ATTRIB_DEPTH];
  unsigned client_stack_bits[FF_ATTRIB_DEPTH];
  int client_depth;
  float matrices[FF_MATRIX_MODES][FF_MATRIX_DEPTH][16];
  int matrix_depth[FF_MATRIX_MODES];
  unsigned framebuffer;  // what this context drew into last; 0 is the canvas
};

// The vertex the layer hands to WebGL: position, colour, texture coordinates, normal.
struct FfVertex {
  float position[4], color[4], texcoord[2], normal[3];
};

// The texture's base format, which decides what the texture environment does with it.
enum { FF_TEXELS_RGB, FF_TEXELS_RGBA, FF_TEXELS_ALPHA };

extern FfContext *ff;          // the current context
extern unsigned ff_state_serial;  // moves on whenever state a draw depends on may have changed
extern int ff_context_index;   // its index; 0 is the canvas's own

// ff_state.cpp
void ff_state_defaults(FfState *state);
void ff_context_reset(FfContext *context);

// ff_matrix.cpp
float *ff_matrix_top(int mode);
void ff_matrix_multiply(float *out, const float *a, const float *b);  // out = a * b, all column-major
void ff_matrix_identity(float *m);
void ff_transform(const float *m, const float *v, float *out);  // out = m * v for a 4-vector

// How a texture's GL_CLAMP edges are drawn: as WebGL draws them, or with the border blended in
// under linear filtering, with or without mipmaps.
enum { FF_BORDER_NONE, FF_BORDER_LINEAR, FF_BORDER_MIPMAPPED };

// ff_texture.cpp
int ff_texture_texels(unsigned texture);  // FF_TEXELS_* of a texture name, RGB for unknown names
int ff_texture_border(unsigned texture, float axes[2]);  // FF_BORDER_*; axes: 1 where GL_CLAMP

// ff_lines.cpp: the bands of lines `width` pixels wide, six vertices a line, with the offset of
// each vertex from its line's end in normalised device units; returns how many were written
int ff_lines_widen(const FfVertex *lines, int count, const float *mvp, const int *viewport, float width,
                   FfVertex *out, float (*offsets)[2]);

// ff_draw.cpp: the only files besides ff_webgl.cpp that reach WebGL
void ff_draw_init(void);
void ff_draw(unsigned mode, const FfVertex *vertices, int count);  // mode: GL_TRIANGLES or GL_LINES
void ff_flush(void);  // sends the draws held back to be joined; before anything else reaches WebGL
void ff_draw_clear(unsigned mask);
void ff_draw_bind_framebuffer(unsigned framebuffer);

// ff_webgl.cpp: thin wrappers over WebGL 2 calls, so the files above need no WebGL headers
void ff_webgl_texture_bind(unsigned texture);
void ff_webgl_texture_image(int level, int width, int height, const unsigned char *rgba);
void ff_webgl_texture_part(int x, int y, int width, int height, const unsigned char *rgba);  // of level 0
void ff_webgl_texture_parameter(unsigned name, int value);
void ff_webgl_generate_mipmap(void);
void ff_webgl_gen_textures(int count, unsigned *names);
