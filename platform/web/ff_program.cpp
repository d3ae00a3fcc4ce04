// ff_program.cpp -- the fixed-function layer's shaders, made from the state that draws and cached by a small key
#include "platform/web/ff.h"
#include "platform/web/ff_local.h"
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>
#include <emscripten/emscripten.h>
#include <stdio.h>
#include <string.h>

// The key: which parts of the fixed-function pipeline a draw uses.
enum {
  // Bits 0 to 10 hold the whole key. A flat-shaded draw with an RGBA texture is 1 + 2 + 128 = 131;
  // with lighting, colour material and an enabled light as well it is 131 + 16 + 32 + 256 = 435.
  KEY_TEXTURE = 1 << 0,
  KEY_TEXELS_SHIFT = 1,  // two bits of FF_TEXELS_*
  KEY_REPLACE = 1 << 3,
  KEY_LIGHTING = 1 << 4,
  KEY_COLOR_MATERIAL = 1 << 5,
  KEY_FOG = 1 << 6,
  KEY_FLAT = 1 << 7,
  KEY_LIGHT = 1 << 8,
  KEY_BORDER_SHIFT = 9,  // two bits of FF_BORDER_*
  KEY_COUNT = 1 << 11,
};

// ff_program_build binds these locations to the a_ names in each program, so the single vertex
// array set up by ff_draw_init fits them all.
enum { ATTRIB_POSITION, ATTRIB_COLOR, ATTRIB_TEXCOORD, ATTRIB_NORMAL, ATTRIB_OFFSET };

struct FfProgram {
  GLuint program;  // 0 until first used
  GLint mvp, modelview, normal_matrix, texture_matrix, sampler;
  GLint light_position, light_ambient, light_diffuse, material_ambient, material_diffuse, material_emission,
      scene_ambient, fog_range, fog_color, border;
};

// Indexed by key. Static storage starts zeroed, which is what marks an entry as not yet built.
static FfProgram ff_programs[KEY_COUNT];
// ff_vertex_buffer stays bound to GL_ARRAY_BUFFER between draws, because ff_flush uploads without
// binding it. Code that binds another buffer has to bind this one again afterwards.
static GLuint ff_vertex_buffer, ff_offset_buffer, ff_vertex_array;
void ff_webgl_sync(const FfState *s);

static const char ff_vertex_head[] =
    "in vec4 a_position; in vec4 a_color; in vec2 a_texcoord; in vec3 a_normal; in vec2 a_offset;\n"
    "uniform mat4 u_mvp, u_modelview, u_texture_matrix; uniform mat3 u_normal_matrix;\n"
    "uniform vec4 u_light_position, u_light_ambient, u_light_diffuse;\n"
    "uniform vec4 u_material_ambient, u_material_diffuse, u_material_emission, u_scene_ambient;\n"
    "uniform vec2 u_fog_range;\n"
    "out vec2 v_texcoord; out float v_fog;\n";

// One light, no specular part, as the demo lights its boxes.
static const char ff_vertex_lighting[] =
    "vec4 lit(vec4 eye, vec4 ambient, vec4 diffuse) {\n"
    "  vec4 c = u_material_emission + u_scene_ambient * ambient;\n"
    "#ifdef LIGHT\n"
    "  vec3 n = u_normal_matrix * a_normal;\n"
    "  vec3 l = u_light_position.w == 0.0 ? normalize(u_light_position.xyz)\n"
    "                                     : normalize(u_light_position.xyz - eye.xyz / eye.w);\n"
    "  c += u_light_ambient * ambient + max(dot(n, l), 0.0) * u_light_diffuse * diffuse;\n"
    "#endif\n"
    "  return vec4(c.rgb, diffuse.a);\n"
    "}\n";

// The offset is multiplied by w so that the later divide by w leaves a constant shift on screen,
// whatever the depth. v_fog is the share of the fragment's own colour that remains: with fog from
// 10 to 50 and an eye distance of 20 it is (50 - 20) / (50 - 10) = 0.75. It leaves here unclamped
// and the fragment shader clamps it after interpolation.
static const char ff_vertex_main[] =
    "void main() {\n"
    "  vec4 eye = u_modelview * a_position;\n"
    "  gl_Position = u_mvp * a_position;\n"
    "  gl_Position.xy += a_offset * gl_Position.w;\n"
    "#ifdef LIGHTING\n"
    "#ifdef COLOR_MATERIAL\n"
    "  v_color = clamp(lit(eye, a_color, a_color), 0.0, 1.0);\n"
    "#else\n"
    "  v_color = clamp(lit(eye, u_material_ambient, u_material_diffuse), 0.0, 1.0);\n"
    "#endif\n"
    "#else\n"
    "  v_color = clamp(a_color, 0.0, 1.0);\n"
    "#endif\n"
    "  v_texcoord = (u_texture_matrix * vec4(a_texcoord, 0.0, 1.0)).xy;\n"
    "  v_fog = (u_fog_range.y - abs(eye.z)) / (u_fog_range.y - u_fog_range.x);\n"
    "}\n";

// v_color is not declared here: its declaration depends on KEY_FLAT and must agree with the vertex
// shader's, so ff_program_build supplies both.
static const char ff_fragment_inputs[] =
    "in vec2 v_texcoord; in float v_fog;\n"
    "uniform sampler2D u_texture; uniform vec4 u_fog_color;\n"
    "out vec4 o_color;\n";

// GL_CLAMP under linear filtering: a bilinear sample near an edge takes part of its weight from
// the transparent black border, on each axis that clamps; the sampler clamps to the edge texels,
// which gives the rest. With mipmaps, the level of detail chosen as GL chooses it.
static const char ff_fragment_border[] =
    "uniform vec2 u_border;\n"
    "float inside(vec2 st, vec2 size) {\n"
    "  vec2 u = clamp(st, 0.0, 1.0) * size - 0.5;\n"
    "  vec2 outside = clamp(max(-u, u - (size - 1.0)), 0.0, 1.0) * u_border;\n"
    "  return (1.0 - outside.x) * (1.0 - outside.y);\n"
    "}\n"
    "vec4 level(vec2 st, int l) {\n"
    "  return textureLod(u_texture, st, float(l)) * inside(st, vec2(textureSize(u_texture, l)));\n"
    "}\n"
    "vec4 sampled(vec2 st) {\n"
    "#ifdef BORDER_MIPMAPPED\n"
    "  vec2 size = vec2(textureSize(u_texture, 0));\n"
    "  vec2 dx = dFdx(st * size), dy = dFdy(st * size);\n"
    "  float lod = 0.5 * log2(max(dot(dx, dx), dot(dy, dy)));\n"
    "  if (!(lod > 0.0)) return level(st, 0);\n"
    "  int top = int(log2(max(size.x, size.y)));\n"
    "  lod = min(lod, float(top));\n"
    "  int l = int(floor(lod));\n"
    "  return mix(level(st, l), level(st, min(l + 1, top)), lod - float(l));\n"
    "#else\n"
    "  return level(st, 0);\n"
    "#endif\n"
    "}\n";

// Has the same signature as the border version of sampled(), so the fragment body calls either one
// unchanged. Only one of the two goes into a shader.
static const char ff_fragment_sampled[] =
    "vec4 sampled(vec2 st) { return texture(u_texture, st); }\n";

// GL's texture environment for each base format, then linear fog.
static const char ff_fragment_body[] =
    "void main() {\n"
    "  vec4 c = v_color;\n"
    "#ifdef TEXTURE\n"
    "  vec4 t = sampled(v_texcoord);\n"
    "#if defined(REPLACE) && defined(TEXELS_ALPHA)\n"
    "  c.a = t.a;\n"
    "#elif defined(REPLACE) && defined(TEXELS_RGB)\n"
    "  c.rgb = t.rgb;\n"
    "#elif defined(REPLACE)\n"
    "  c = t;\n"
    "#elif defined(TEXELS_ALPHA)\n"
    "  c.a *= t.a;\n"
    "#else\n"
    "  c *= t;\n"
    "#endif\n"
    "#endif\n"
    "#ifdef FOG\n"
    "  c.rgb = mix(u_fog_color.rgb, c.rgb, clamp(v_fog, 0.0, 1.0));\n"
    "#endif\n"
    "  o_color = c;\n"
    "}\n";

// The #define lines a key stands for, after the version line.
static void ff_key_defines(int key, char *out, size_t size) {
  // Two bits can also read 3, which no FF_TEXELS_* value gives; the fourth entry keeps that lookup
  // inside the table. The border table below is padded for the same reason.
  static const char *const texels[] = {"TEXELS_RGB", "TEXELS_RGBA", "TEXELS_ALPHA", "TEXELS_RGB"};
  static const char *const border[] = {"", "#define BORDER\n", "#define BORDER\n#define BORDER_MIPMAPPED\n", ""};
  // With the longest choice for every part the text is 172 characters, which fits the 256 bytes
  // ff_program_build passes. A new define needs that sum checked again, as snprintf would cut the
  // text short.
  snprintf(out, size, "%s%s%s%s%s%s%s%s#define %s\n", border[(key >> KEY_BORDER_SHIFT) & 3],
           key & KEY_TEXTURE ? "#define TEXTURE\n" : "", key & KEY_REPLACE ? "#define REPLACE\n" : "",
           key & KEY_LIGHTING ? "#define LIGHTING\n" : "", key & KEY_COLOR_MATERIAL ? "#define COLOR_MATERIAL\n" : "",
           key & KEY_FOG ? "#define FOG\n" : "", key & KEY_LIGHT ? "#define LIGHT\n" : "",
           key & KEY_FLAT ? "#define FLAT\n" : "", texels[(key >> KEY_TEXELS_SHIFT) & 3]);
}

// The parts are joined in order as one source; the NULL lengths mean each must end in a zero byte.
// A failed compile is reported on stderr and the shader name is returned all the same.
static GLuint ff_shader(GLenum type, const char *const *parts, int count) {
  GLuint shader = emscripten_glCreateShader(type);
  emscripten_glShaderSource(shader, count, parts, NULL);
  emscripten_glCompileShader(shader);
  GLint ok = 0;
  emscripten_glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
  if (!ok) {
    char log[1024];
    emscripten_glGetShaderInfoLog(shader, sizeof log, NULL, log);
    fprintf(stderr, "ff: shader failed: %s\n", log);
  }
  return shader;
}

static GLuint ff_program_build(int key) {
  char defines[256];
  ff_key_defines(key, defines, sizeof defines);
  const char *colour_out = key & KEY_FLAT ? "flat out vec4 v_color;\n" : "out vec4 v_color;\n";
  const char *colour_in = key & KEY_FLAT ? "flat in vec4 v_color;\n" : "in vec4 v_color;\n";
  // The version directive has to come before everything else in the source, so the defines follow
  // it. They in turn precede the code that tests them.
  const char *vertex[] = {"#version 300 es\n", defines, ff_vertex_head, colour_out, ff_vertex_lighting, ff_vertex_main};
  const char *sampling = (key >> KEY_BORDER_SHIFT) & 3 ? ff_fragment_border : ff_fragment_sampled;
  const char *fragment[] = {"#version 300 es\nprecision highp float;\n", defines, colour_in, ff_fragment_inputs,
                            sampling, ff_fragment_body};
  GLuint program = emscripten_glCreateProgram();
  emscripten_glAttachShader(program, ff_shader(GL_VERTEX_SHADER, vertex, 6));
  emscripten_glAttachShader(program, ff_shader(GL_FRAGMENT_SHADER, fragment, 6));
  // Attribute bindings take effect only when a program is linked, so they have to stay ahead of
  // glLinkProgram.
  emscripten_glBindAttribLocation(program, ATTRIB_POSITION, "a_position");
  emscripten_glBindAttribLocation(program, ATTRIB_COLOR, "a_color");
  emscripten_glBindAttribLocation(program, ATTRIB_TEXCOORD, "a_texcoord");
  emscripten_glBindAttribLocation(program, ATTRIB_NORMAL, "a_normal");
  emscripten_glBindAttribLocation(program, ATTRIB_OFFSET, "a_offset");
  emscripten_glLinkProgram(program);
  return program;
}

// A uniform the shader does not use gets location -1, and GL ignores values sent there. That is
// why the lookups here need no test of the key.
static void ff_program_locations(FfProgram *p) {
  GLuint g = p->program;
  p->mvp = emscripten_glGetUniformLocation(g, "u_mvp");
  p->modelview = emscripten_glGetUniformLocation(g, "u_modelview");
  p->normal_matrix = emscripten_glGetUniformLocation(g, "u_normal_matrix");
  p->texture_matrix = emscripten_glGetUniformLocation(g, "u_texture_matrix");
  p->sampler = emscripten_glGetUniformLocation(g, "u_texture");
  p->light_position = emscripten_glGetUniformLocation(g, "u_light_position");
  p->light_ambient = emscripten_glGetUniformLocation(g, "u_light_ambient");
  p->light_diffuse = emscripten_glGetUniformLocation(g, "u_light_diffuse");
  p->material_ambient = emscripten_glGetUniformLocation(g, "u_material_ambient");
  p->material_diffuse = emscripten_glGetUniformLocation(g, "u_material_diffuse");
  p->material_emission = emscripten_glGetUniformLocation(g, "u_material_emission");
  p->scene_ambient = emscripten_glGetUniformLocation(g, "u_scene_ambient");
  p->fog_range = emscripten_glGetUniformLocation(g, "u_fog_range");
  p->fog_color = emscripten_glGetUniformLocation(g, "u_fog_color");
  p->border = emscripten_glGetUniformLocation(g, "u_border");
}

// The lowest-numbered enabled light wins and further ones are ignored, since the shader has room
// for one. The pointer leads into the given state; NULL means lighting without a light.
static const FfLight *ff_first_light(const FfState *s) {
  for (int i = 0; i < FF_LIGHTS; i++)
    if (s->lights[i].enabled) return &s->lights[i];
  return NULL;
}

// Texture name 0 counts as untextured even with texturing on, and fog modes other than linear draw
// without fog. The texel and border bits come from per-texture records outside FfState, read when
// the batch is flushed; the texture calls therefore flush before they change those records for the
// bound texture.
static int ff_state_key(const FfState *s) {
  int key = 0;
  if (s->texture_2d && s->bound_texture != 0) {
    key |= KEY_TEXTURE | ff_texture_texels(s->bound_texture) << KEY_TEXELS_SHIFT;
    if (s->tex_env_mode == GL_REPLACE) key |= KEY_REPLACE;
    float axes[2];
    key |= ff_texture_border(s->bound_texture, axes) << KEY_BORDER_SHIFT;
  }
  if (s->lighting) {
    key |= KEY_LIGHTING;
    if (s->color_material) key |= KEY_COLOR_MATERIAL;
    if (ff_first_light(s)) key |= KEY_LIGHT;
  }
  if (s->fog && s->fog_mode == GL_LINEAR) key |= KEY_FOG;
  if (s->shade_model == FF_GL_FLAT) key |= KEY_FLAT;
  return key;
}

// The inverse transpose of the modelview's upper 3x3, which carries normals into eye space.
static void ff_normal_matrix(const float *m, float *out) {
  float a = m[0], b = m[4], c = m[8], d = m[1], e = m[5], f = m[9], g = m[2], h = m[6], i = m[10];
  float det = a * (e * i - f * h) - b * (d * i - f * g) + c * (d * h - e * g);
  // A modelview with no inverse gives an all-zero matrix instead of a division by zero, so the
  // diffuse term vanishes and emission and ambient remain. For a uniform scale of 2, det is 8 and
  // each diagonal cofactor 4, giving 0.5 on the diagonal; the shader does not bring the normal
  // back to unit length.
  float k = det != 0.0f ? 1.0f / det : 0.0f;
  // Column-major inverse transpose: entry (row r, column c) is the cofactor of (r, c) over det.
  float n[9] = {(e * i - f * h) * k, -(b * i - c * h) * k, (b * f - c * e) * k,
                -(d * i - f * g) * k, (a * i - c * g) * k, -(a * f - c * d) * k,
                (d * h - e * g) * k, -(a * h - b * g) * k, (a * e - b * d) * k};
  memcpy(out, n, sizeof n);
}

static void ff_uniforms_lighting(const FfProgram *p, const FfState *s, const float *modelview) {
  float normal[9];
  ff_normal_matrix(modelview, normal);
  emscripten_glUniformMatrix3fv(p->normal_matrix, 1, GL_FALSE, normal);
  // The same choice of light that set KEY_LIGHT, so the light uniforms are sent exactly when the
  // shader was built to read them. The position is already in eye space and needs no transform
  // here.
  const FfLight *light = ff_first_light(s);
  if (light) {
    emscripten_glUniform4fv(p->light_position, 1, light->position);
    emscripten_glUniform4fv(p->light_ambient, 1, light->ambient);
    emscripten_glUniform4fv(p->light_diffuse, 1, light->diffuse);
  }
  emscripten_glUniform4fv(p->material_ambient, 1, s->material_ambient);
  emscripten_glUniform4fv(p->material_diffuse, 1, s->material_diffuse);
  emscripten_glUniform4fv(p->material_emission, 1, s->material_emission);
  emscripten_glUniform4fv(p->scene_ambient, 1, s->scene_ambient);
}

// Everything a draw depends on but its vertices: draws that agree on all of it go out as one.
struct FfDrawState {
  FfState state;  // with the current vertex attributes and matrix mode zeroed
  // Copies of the stack tops at the time of the draw, because the stacks may have moved on before
  // the batch is sent.
  float modelview[16], projection[16], texture_matrix[16];
  unsigned mode;
};

// Counted in vertices. A draw is never split across batches: one that would pass this limit first
// sends what is pending.
enum { FF_PENDING = 16384 };
static FfDrawState pending_state;
static unsigned pending_serial;  // ff_state_serial when pending_state was taken
static FfVertex pending[FF_PENDING];
static int pending_count;

// Uniforms go to the program in use, so p must be current when this is called; ff_flush sees to
// that. They are sent again for each batch because a program keeps the values of its own last
// draw.
static void ff_uniforms(const FfProgram *p, int key, const FfDrawState *d) {
  const FfState *s = &d->state;
  float mvp[16];
  ff_matrix_multiply(mvp, d->projection, d->modelview);
  emscripten_glUniformMatrix4fv(p->mvp, 1, GL_FALSE, mvp);
  emscripten_glUniformMatrix4fv(p->modelview, 1, GL_FALSE, d->modelview);
  if (key & KEY_TEXTURE) emscripten_glUniformMatrix4fv(p->texture_matrix, 1, GL_FALSE, d->texture_matrix);
  if ((key >> KEY_BORDER_SHIFT) & 3) {
    float axes[2];
    // Nonzero border bits mean the texture name was in range, so axes is filled in. A texture that
    // clamps only in s gives {1, 0}, which cancels the border's weight in t.
    ff_texture_border(s->bound_texture, axes);
    emscripten_glUniform2fv(p->border, 1, axes);
  }
  if (key & KEY_LIGHTING) ff_uniforms_lighting(p, s, d->modelview);
  if (key & KEY_FOG) {
    emscripten_glUniform2f(p->fog_range, s->fog_start, s->fog_end);
    emscripten_glUniform4fv(p->fog_color, 1, s->fog_color);
  }
}

// Mirrors the program last given to glUseProgram, so that ff_flush can skip redundant switches.
// Each switch has to update it, or a later draw could run with the wrong shader.
static GLuint ff_program_in_use;

// Each shader built is named in window.ffProgramKeys, which is how the table below was made, and
// when, on performance.now(), in window.ffProgramTimes.
static FfProgram *ff_program_for(int key) {
  FfProgram *p = &ff_programs[key];
  if (p->program != 0) return p;
  p->program = ff_program_build(key);
  ff_program_locations(p);
  // The sampler can only be set on the program in use. Texture unit 0 then stays recorded in that
  // program, so it is set just once.
  emscripten_glUseProgram(ff_program_in_use = p->program);
  emscripten_glUniform1i(p->sampler, 0);
  EM_ASM({
    (window.ffProgramKeys = window.ffProgramKeys || []).push($0);
    (window.ffProgramTimes = window.ffProgramTimes || []).push(performance.now());
  }, key);
  return p;
}

// The keys of the states the demo draws with, from a bench run through the whole demo
// (index.html?bench&fps=1, then window.ffProgramKeys); any other is built when first drawn.
static const unsigned short ff_demo_keys[] = {
    0,
    KEY_FOG,
    KEY_FLAT,
    KEY_TEXTURE | FF_TEXELS_ALPHA << KEY_TEXELS_SHIFT,
    KEY_TEXTURE | FF_TEXELS_RGBA << KEY_TEXELS_SHIFT | KEY_FLAT,
    KEY_TEXTURE | FF_TEXELS_RGBA << KEY_TEXELS_SHIFT | KEY_FLAT | KEY_LIGHTING | KEY_COLOR_MATERIAL | KEY_LIGHT,
    KEY_TEXTURE | FF_TEXELS_RGBA << KEY_TEXELS_SHIFT | KEY_FLAT | FF_BORDER_MIPMAPPED << KEY_BORDER_SHIFT,
};
static unsigned ff_demo_keys_built;

// Builds one entry a call, so a caller can spread the compiling out. The seven entries give seven
// answers of 1, then 0; an entry that a draw has already built still uses up a call. Pending draws
// are unaffected, as ff_flush selects its own program again.
int ff_program_prepare_next(void) {
  if (ff_demo_keys_built >= sizeof ff_demo_keys / sizeof ff_demo_keys[0]) return 0;
  ff_program_for(ff_demo_keys[ff_demo_keys_built++]);
  return 1;
}

static void ff_attribute(int index, int size, size_t offset) {
  emscripten_glEnableVertexAttribArray(index);
  emscripten_glVertexAttribPointer(index, size, GL_FLOAT, GL_FALSE, sizeof(FfVertex), (const void *)offset);
}

// The vertex array must be bound before the attributes are set, and the vertex buffer before their
// pointers, since each pointer records the buffer bound at that moment.
void ff_draw_init(void) {
  emscripten_glGenVertexArrays(1, &ff_vertex_array);
  emscripten_glBindVertexArray(ff_vertex_array);
  emscripten_glGenBuffers(1, &ff_vertex_buffer);
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, ff_vertex_buffer);
  ff_attribute(ATTRIB_POSITION, 4, offsetof(FfVertex, position));
  ff_attribute(ATTRIB_COLOR, 4, offsetof(FfVertex, color));
  ff_attribute(ATTRIB_TEXCOORD, 2, offsetof(FfVertex, texcoord));
  ff_attribute(ATTRIB_NORMAL, 3, offsetof(FfVertex, normal));
  emscripten_glGenBuffers(1, &ff_offset_buffer);
  // With its array disabled, a_offset reads this constant, so ordinary draws are not shifted.
  emscripten_glVertexAttrib2f(ATTRIB_OFFSET, 0, 0);
}

// Lines wider than a pixel go out as the triangles of their bands, never culled, as lines are not.
static void ff_draw_wide_lines(const FfDrawState *d, int count) {
  // Each line's two vertices become six, hence three times the pending limit.
  static FfVertex bands[FF_PENDING * 3];
  static float offsets[FF_PENDING * 3][2];
  float mvp[16];
  ff_matrix_multiply(mvp, d->projection, d->modelview);
  int written = ff_lines_widen(pending, count, mvp, d->state.viewport, d->state.line_width, bands, offsets);
  FfState unculled = d->state;
  // A band's winding follows the direction of its line: drawn left to right it is
  // counter-clockwise, right to left clockwise. With culling on, some lines would disappear.
  unculled.cull_face = 0;
  ff_webgl_sync(&unculled);
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, ff_offset_buffer);
  emscripten_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)written * sizeof offsets[0], offsets, GL_STREAM_DRAW);
  emscripten_glEnableVertexAttribArray(ATTRIB_OFFSET);
  emscripten_glVertexAttribPointer(ATTRIB_OFFSET, 2, GL_FLOAT, GL_FALSE, sizeof offsets[0], 0);
  // The bands go into the buffer the other four attributes already point at, and this leaves it
  // bound for the next ff_flush.
  emscripten_glBindBuffer(GL_ARRAY_BUFFER, ff_vertex_buffer);
  emscripten_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)written * sizeof(FfVertex), bands, GL_STREAM_DRAW);
  emscripten_glDrawArrays(GL_TRIANGLES, 0, written);
  // Returns a_offset to its constant zero; left enabled, the next ordinary draw would be shifted
  // by these lines' offsets.
  emscripten_glDisableVertexAttribArray(ATTRIB_OFFSET);
}

// Draws what is pending, with the state it was given under.
void ff_flush(void) {
  if (pending_count == 0) return;
  int count = pending_count;
  // Emptied before the muted test, so a muted run drops its batches and goes on collecting. The
  // wide-line path gets the size through count for the same reason.
  pending_count = 0;
  if (ff_webgl_muted) return;
  const FfDrawState *d = &pending_state;
  // The key comes from the stored state, since the current context may have changed after these
  // vertices were queued.
  int key = ff_state_key(&d->state);
  FfProgram *p = ff_program_for(key);
  if (p->program != ff_program_in_use) emscripten_glUseProgram(ff_program_in_use = p->program);
  ff_uniforms(p, key, d);
  if (d->mode == GL_LINES && d->state.line_width > 1.0f) return ff_draw_wide_lines(d, count);
  ff_webgl_sync(&d->state);
  emscripten_glBufferData(GL_ARRAY_BUFFER, (GLsizeiptr)count * sizeof(FfVertex), pending, GL_STREAM_DRAW);
  emscripten_glDrawArrays(d->mode, 0, count);
}

// The zeroed fields do not affect a queued draw: each vertex carries its own colour, texture
// coordinates and normal, and the matrix mode only selects a stack. Left in, a mere change of
// current colour would stop two draws from joining.
static void ff_draw_state_take(FfDrawState *d, unsigned mode) {
  memcpy(&d->state, &ff->state, sizeof d->state);
  memset(d->state.color, 0, sizeof d->state.color);
  memset(d->state.texcoord, 0, sizeof d->state.texcoord);
  memset(d->state.normal, 0, sizeof d->state.normal);
  d->state.matrix_mode = 0;
  memcpy(d->modelview, ff_matrix_top(FF_MODELVIEW), sizeof d->modelview);
  memcpy(d->projection, ff_matrix_top(FF_PROJECTION), sizeof d->projection);
  memcpy(d->texture_matrix, ff_matrix_top(FF_TEXTURE_MATRIX), sizeof d->texture_matrix);
  d->mode = mode;
}

// Joins the draw to the pending ones when they share their state, else sends those first.
void ff_draw(unsigned mode, const FfVertex *vertices, int count) {
  int fits = pending_count + count <= FF_PENDING;
  // The quick path: an unchanged serial means the state needs no copying or comparing. Appending
  // is enough because both modes are plain lists, provided each call brings whole triangles or
  // lines.
  if (pending_count > 0 && fits && ff_state_serial == pending_serial && mode == pending_state.mode) {
    memcpy(pending + pending_count, vertices, (size_t)count * sizeof(FfVertex));
    pending_count += count;
    return;
  }
  static FfDrawState now;
  // The states are compared byte by byte with memcmp, so bytes the copy does not set must start
  // out equal.
  memset(&now, 0, sizeof now);
  ff_draw_state_take(&now, mode);
  // The serial can move without a real change, as when the same texture is bound again; the full
  // comparison still lets such draws join. On size, 16000 pending and 600 new make 16600, over
  // 16384, so the 16000 go out first.
  if (pending_count > 0 && (pending_count + count > FF_PENDING || memcmp(&now, &pending_state, sizeof now) != 0))
    ff_flush();
  if (count > FF_PENDING) return;  // never: immediate mode sends batches smaller than this
  if (pending_count == 0) memcpy(&pending_state, &now, sizeof now);
  // Renewed after a join too, so the next draw under the same state takes the quick path.
  pending_serial = ff_state_serial;
  memcpy(pending + pending_count, vertices, (size_t)count * sizeof(FfVertex));
  pending_count += count;
}
