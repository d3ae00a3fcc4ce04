// ff_webgl.cpp -- the fixed-function layer's WebGL 2 side: state cache, textures, framebuffers, clears, read-back
#include "platform/web/ff.h"
#include "platform/web/ff_local.h"
#include <webgl/webgl1.h>
#include <webgl/webgl2.h>
#include <string.h>

// What WebGL has been told, so that a call is made only when a value changes.
struct FfWebglShadow {
  unsigned char blend, depth_test, cull_face, scissor_test, depth_mask, color_mask[4];
  // While a feature is off, its settings here may lag behind the context's; they are compared
  // again once it is on, before a draw can use them.
  unsigned blend_src, blend_dst, depth_func, cull_mode, front_face;
  int viewport[4], scissor[4];
  float clear_color[4], line_width;
  // These names hold true only while every bind goes through the functions below; a direct WebGL
  // bind would make a later, needed call be skipped.
  unsigned texture, framebuffer;
};

// It holds what WebGL has, not what a context wants, so a sync with another context's state sends
// just the differences.
static FfWebglShadow shadow;
int ff_webgl_muted;  // 1 while the layer runs without reaching WebGL, to time it on its own

// `had` points into the shadow. With wanted 1 and *had 0 the feature is enabled and *had becomes
// 1; the same request again returns at once.
static void ff_enable(GLenum cap, unsigned char wanted, unsigned char *had) {
  if (wanted == *had) return;
  if (wanted) emscripten_glEnable(cap);
  else emscripten_glDisable(cap);
  *had = wanted;
}

// Compares bytes, not values: for floats, 0.0 and -0.0 count as different, which costs one spare
// call and nothing else.
static int ff_differs(const void *a, const void *b, size_t size) { return memcmp(a, b, size) != 0; }

// Kept apart from blending and depth testing because a clear obeys the masks and the scissor too,
// so ff_draw_clear needs this half alone.
static void ff_sync_masks(const FfState *s) {
  if (s->depth_mask != shadow.depth_mask) emscripten_glDepthMask(shadow.depth_mask = s->depth_mask);
  if (ff_differs(s->color_mask, shadow.color_mask, 4)) {
    memcpy(shadow.color_mask, s->color_mask, 4);
    emscripten_glColorMask(s->color_mask[0], s->color_mask[1], s->color_mask[2], s->color_mask[3]);
  }
  ff_enable(GL_SCISSOR_TEST, s->scissor_test, &shadow.scissor_test);
  // A rectangle set while the test is off is not sent; the shadow keeps the older one, so the
  // difference is still found when the test comes on.
  if (s->scissor_test && ff_differs(s->scissor, shadow.scissor, sizeof shadow.scissor)) {
    memcpy(shadow.scissor, s->scissor, sizeof shadow.scissor);
    emscripten_glScissor(s->scissor[0], s->scissor[1], s->scissor[2], s->scissor[3]);
  }
}

static void ff_sync_blend_depth(const FfState *s) {
  ff_enable(GL_BLEND, s->blend, &shadow.blend);
  // One call carries both factors, so a change in either sends the pair.
  if (s->blend && (s->blend_src != shadow.blend_src || s->blend_dst != shadow.blend_dst))
    emscripten_glBlendFunc(shadow.blend_src = s->blend_src, shadow.blend_dst = s->blend_dst);
  ff_enable(GL_DEPTH_TEST, s->depth_test, &shadow.depth_test);
  if (s->depth_test && s->depth_func != shadow.depth_func) emscripten_glDepthFunc(shadow.depth_func = s->depth_func);
  ff_enable(GL_CULL_FACE, s->cull_face, &shadow.cull_face);
  if (s->cull_face && s->cull_mode != shadow.cull_mode) emscripten_glCullFace(shadow.cull_mode = s->cull_mode);
  // Winding has no switch of its own, so it is compared even while culling is off.
  if (s->front_face != shadow.front_face) emscripten_glFrontFace(shadow.front_face = s->front_face);
}

// Brings WebGL's state to the current context's before a draw.
void ff_webgl_sync(const FfState *s) {
  ff_sync_masks(s);
  ff_sync_blend_depth(s);
  if (ff_differs(s->viewport, shadow.viewport, sizeof shadow.viewport)) {
    memcpy(shadow.viewport, s->viewport, sizeof shadow.viewport);
    emscripten_glViewport(s->viewport[0], s->viewport[1], s->viewport[2], s->viewport[3]);
  }
  if (s->line_width != shadow.line_width) emscripten_glLineWidth(shadow.line_width = s->line_width);
  // With texturing off, WebGL keeps its earlier texture, so shadow.texture can differ from the
  // context's bound_texture.
  if (s->texture_2d) ff_webgl_texture_bind(s->bound_texture);
}

void ff_draw_clear(unsigned mask) {
  // Held-back draws must land before the clear, or they would appear on top of it.
  ff_flush();
  // Leaves before the shadow is touched; otherwise it would record values WebGL never received.
  if (ff_webgl_muted) return;
  const FfState *s = &ff->state;
  ff_sync_masks(s);
  if (ff_differs(s->clear_color, shadow.clear_color, sizeof shadow.clear_color)) {
    memcpy(shadow.clear_color, s->clear_color, sizeof shadow.clear_color);
    emscripten_glClearColor(s->clear_color[0], s->clear_color[1], s->clear_color[2], s->clear_color[3]);
  }
  // Other bits are dropped: a mask of 0x4500, with the stencil bit 0x400, goes out as 0x4100.
  emscripten_glClear(mask & (GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
}

void ff_draw_bind_framebuffer(unsigned framebuffer) {
  // Draws still held belong to the old target, so they go out before the binding changes.
  ff_flush();
  if (framebuffer == shadow.framebuffer) return;
  emscripten_glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
  shadow.framebuffer = framebuffer;
}

// The binding belongs to the current context, as a framebuffer object does natively.
static void GL_APIENTRY ff_bind_framebuffer(GLenum target, GLuint framebuffer) {
  ff->framebuffer = framebuffer;
  ff_draw_bind_framebuffer(framebuffer);
}

void ff_webgl_texture_bind(unsigned texture) {
  if (texture == shadow.texture) return;
  emscripten_glBindTexture(GL_TEXTURE_2D, texture);
  shadow.texture = texture;
}

void ff_webgl_texture_image(int level, int width, int height, const unsigned char *rgba) {
  // Held-back draws must sample the old pixels, so they go out before the upload. The same holds
  // for the partial upload, the parameters and the mipmaps below.
  ff_flush();
  emscripten_glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void ff_webgl_texture_part(int x, int y, int width, int height, const unsigned char *rgba) {
  ff_flush();
  // Replaces pixels of level 0 alone; smaller levels keep their contents until mipmaps are
  // generated again.
  emscripten_glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void ff_webgl_texture_parameter(unsigned name, int value) {
  ff_flush();
  emscripten_glTexParameteri(GL_TEXTURE_2D, name, value);
}

void ff_webgl_generate_mipmap(void) {
  ff_flush();
  emscripten_glGenerateMipmap(GL_TEXTURE_2D);
}

// For the texture the current context has bound, which a held-back draw may have unbound in WebGL.
static void GL_APIENTRY ff_generate_mipmap(GLenum target) {
  ff_flush();
  // Binds after the flush, since the flush itself may change the binding.
  ff_webgl_texture_bind(ff->state.bound_texture);
  emscripten_glGenerateMipmap(GL_TEXTURE_2D);
}
// Reserves names without binding anything, so neither a flush nor a shadow update is needed.
void ff_webgl_gen_textures(int count, unsigned *names) { emscripten_glGenTextures(count, names); }

// Tells the shadow what a fresh WebGL context holds.
static void ff_shadow_reset(void) {
  memset(&shadow, 0, sizeof shadow);
  shadow.depth_mask = 1;
  memset(shadow.color_mask, 1, 4);
  shadow.blend_src = GL_ONE, shadow.blend_dst = GL_ZERO;
  shadow.depth_func = GL_LESS, shadow.cull_mode = GL_BACK, shadow.front_face = GL_CCW;
  // No valid viewport has a negative width, so the first comparison must differ.
  shadow.viewport[2] = -1;  // unknown until the first draw sets it
  shadow.line_width = 1.0f;
}

// Needs a current WebGL context, which window_create makes first. The shadow's values are right
// only for a new context.
int ff_init(void) {
  ff_shadow_reset();
  ff_context_reset(ff);
  emscripten_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  emscripten_glPixelStorei(GL_PACK_ALIGNMENT, 1);
  ff_draw_init();
  return 1;
}

enum { FF_READ_MAX_WIDTH = 4096 };

// WebGL 2 reads the default framebuffer only as RGBA bytes: row by row, alpha dropped. The read
// waits for every draw before it, which the bench relies on.
void ff_read_pixels_rgb(int width, int height, unsigned char *out) {
  static unsigned char row[FF_READ_MAX_WIDTH * 4];
  ff_flush();
  // Keeps the read within `row`, which holds 4096 * 4 = 16384 bytes.
  if (width > FF_READ_MAX_WIDTH) width = FF_READ_MAX_WIDTH;
  for (int y = 0; y < height; y++) {
    // WebGL counts rows from the bottom, so `out` begins with the lowest row of the picture.
    emscripten_glReadPixels(0, y, width, 1, GL_RGBA, GL_UNSIGNED_BYTE, row);
    for (int x = 0; x < width; x++)
      for (int c = 0; c < 3; c++) out[(y * width + x) * 3 + c] = row[x * 4 + c];
  }
}

struct FfProc {
  const char *name;
  void *address;
};

// Framebuffer binding and mipmap generation go through this layer because they depend on held-back
// draws and the shadow; the rest reach WebGL directly. Callers must cast an address back to the
// exact signature, as WebAssembly traps on a mismatched indirect call.
static const FfProc ff_procs[] = {
    {"glGenFramebuffers", (void *)emscripten_glGenFramebuffers},
    {"glBindFramebuffer", (void *)ff_bind_framebuffer},
    {"glFramebufferTexture2D", (void *)emscripten_glFramebufferTexture2D},
    {"glGenRenderbuffers", (void *)emscripten_glGenRenderbuffers},
    {"glBindRenderbuffer", (void *)emscripten_glBindRenderbuffer},
    {"glRenderbufferStorage", (void *)emscripten_glRenderbufferStorage},
    {"glFramebufferRenderbuffer", (void *)emscripten_glFramebufferRenderbuffer},
    {"glCheckFramebufferStatus", (void *)emscripten_glCheckFramebufferStatus},
    {"glGenerateMipmap", (void *)ff_generate_mipmap},
};

// Names must match in full, so one with an EXT suffix gets NULL.
void *ff_proc_address(const char *name) {
  for (const FfProc &proc : ff_procs)
    if (strcmp(proc.name, name) == 0) return proc.address;
  return NULL;
}
