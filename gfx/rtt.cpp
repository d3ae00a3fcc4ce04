// rtt.cpp -- off-screen render targets whose images are bound as a texture without a copy
//
// Where the window system offers them (WGL), the buffers are its pbuffers, each drawn by a
// context of its own that shares display lists and textures with the window's, and bound to
// the one texture `rtt_texture` as its image. Elsewhere each buffer is a GL context of its own
// with a framebuffer object bound for good: a 512x512 texture as its colour image and a depth
// renderbuffer; binding the image makes `rtt_texture` name that buffer's texture, so the name
// always shows whichever buffer's image was bound last. Either way, selecting a target makes
// its context current, so whatever state an effect leaves behind in a buffer stays there and
// the window never sees it.
#include "gfx/rtt.h"
#include "gfx/extensions.h"
#include "gfx/gl.h"
#include "platform/platform.h"
#include <string.h>

enum { RTT_SIZE = 512, RTT_BUFFERS = 2 };

struct RttBuffer {
  GlBuffer pbuffer;      // the window system's buffer, with its own context; null for a framebuffer object
  GlContext context;     // the buffer's own context; null until rtt_init made it
  GLuint texture;        // the colour image, a texture shared with every context
  GLuint framebuffer;    // lives in `context` only: framebuffer objects are not shared
  GLuint depth;          // depth renderbuffer
  int image_bound;       // 1 while the image is bound to rtt_texture
  int drawn;             // 1 once something was noted drawn in it since it was last selected
};

// The framebuffer-object entry points, fetched once and kept for the run.
enum {
  FBO_GEN_FRAMEBUFFERS,
  FBO_BIND_FRAMEBUFFER,
  FBO_FRAMEBUFFER_TEXTURE_2D,
  FBO_GEN_RENDERBUFFERS,
  FBO_BIND_RENDERBUFFER,
  FBO_RENDERBUFFER_STORAGE,
  FBO_FRAMEBUFFER_RENDERBUFFER,
  FBO_CHECK_FRAMEBUFFER_STATUS,
  FBO_GENERATE_MIPMAP,
  FBO_ENTRY_COUNT
};

static const char *const fbo_entry_names[FBO_ENTRY_COUNT] = {
    "glGenFramebuffers",          // FBO_GEN_FRAMEBUFFERS
    "glBindFramebuffer",          // FBO_BIND_FRAMEBUFFER
    "glFramebufferTexture2D",     // FBO_FRAMEBUFFER_TEXTURE_2D
    "glGenRenderbuffers",         // FBO_GEN_RENDERBUFFERS
    "glBindRenderbuffer",         // FBO_BIND_RENDERBUFFER
    "glRenderbufferStorage",      // FBO_RENDERBUFFER_STORAGE
    "glFramebufferRenderbuffer",  // FBO_FRAMEBUFFER_RENDERBUFFER
    "glCheckFramebufferStatus",   // FBO_CHECK_FRAMEBUFFER_STATUS
    "glGenerateMipmap",           // FBO_GENERATE_MIPMAP
};

static void *fbo_entry[FBO_ENTRY_COUNT];
static RttBuffer rtt_buffers[RTT_BUFFERS + 1];  // index 0 is the window and has no record
static int rtt_mipmapped;  // the images carry mipmaps, rebuilt each time one is bound
static int rtt_pbuffers;   // 1 when the buffers are the window system's pbuffers

unsigned rtt_texture;
int rtt_current;

// The GL extension that brings framebuffer objects, and the suffix of its entry points.
static int rtt_fbo_suffix(const char **suffix) {
  if (gl_extension_listed("GL_ARB_framebuffer_object")) {
    *suffix = "";
    return 1;
  }
  if (gl_extension_listed("GL_EXT_framebuffer_object")) {
    *suffix = "EXT";
    return 1;
  }
  return 0;
}

// 1 when every framebuffer-object entry point is at hand; only empty ones are fetched.
static int rtt_load_entry_points(void) {
  const char *suffix;
  if (!rtt_fbo_suffix(&suffix)) return 0;
  for (int i = 0; i < FBO_ENTRY_COUNT; i++) {
    if (fbo_entry[i] != NULL) continue;
    char name[64];
    strcpy(name, fbo_entry_names[i]);
    strcat(name, suffix);
    fbo_entry[i] = gl_proc_address(name);
    if (fbo_entry[i] == NULL) return 0;
  }
  return 1;
}

static void fbo_generate_mipmap(GLenum target) {
  ((PFNGLGENERATEMIPMAPPROC)fbo_entry[FBO_GENERATE_MIPMAP])(target);
}

// The bound texture trilinear over levels 0 and 1 where the driver can generate mipmaps, else
// linear from the base level. No other level is ever sampled: the images are drawn over the
// 640x480 frame at most 512/480 times smaller than they are, a level of detail below 1, so
// building the rest of the chain would be work no frame shows.
static void rtt_filter_set(void) {
  if (!rtt_mipmapped) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    return;
  }
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 1);
  glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP_SGIS, GL_TRUE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
}

// A 512x512 RGBA texture made in the window's context, filtered by rtt_filter_set; wrap and
// magnification keep GL defaults.
static GLuint rtt_image_create(void) {
  GLuint texture = 0;
  glGenTextures(1, &texture);
  glBindTexture(GL_TEXTURE_2D, texture);
  rtt_filter_set();
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, RTT_SIZE, RTT_SIZE, 0, GL_RGBA, GL_UNSIGNED_BYTE, NULL);
  return texture;
}

// Builds the buffer's framebuffer object in its context, which must be current; 1 when complete.
static int rtt_framebuffer_create(RttBuffer *buffer) {
  ((PFNGLGENFRAMEBUFFERSPROC)fbo_entry[FBO_GEN_FRAMEBUFFERS])(1, &buffer->framebuffer);
  ((PFNGLBINDFRAMEBUFFERPROC)fbo_entry[FBO_BIND_FRAMEBUFFER])(GL_FRAMEBUFFER, buffer->framebuffer);
  ((PFNGLFRAMEBUFFERTEXTURE2DPROC)fbo_entry[FBO_FRAMEBUFFER_TEXTURE_2D])(
      GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, buffer->texture, 0);
  ((PFNGLGENRENDERBUFFERSPROC)fbo_entry[FBO_GEN_RENDERBUFFERS])(1, &buffer->depth);
  ((PFNGLBINDRENDERBUFFERPROC)fbo_entry[FBO_BIND_RENDERBUFFER])(GL_RENDERBUFFER, buffer->depth);
  ((PFNGLRENDERBUFFERSTORAGEPROC)fbo_entry[FBO_RENDERBUFFER_STORAGE])(
      GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, RTT_SIZE, RTT_SIZE);
  ((PFNGLFRAMEBUFFERRENDERBUFFERPROC)fbo_entry[FBO_FRAMEBUFFER_RENDERBUFFER])(
      GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffer->depth);
  GLenum status = ((PFNGLCHECKFRAMEBUFFERSTATUSPROC)fbo_entry[FBO_CHECK_FRAMEBUFFER_STATUS])(GL_FRAMEBUFFER);
  return status == GL_FRAMEBUFFER_COMPLETE;
}

// A new context for the buffer with its framebuffer bound for good and a viewport over its
// whole area; the rest of its state starts at the GL defaults. Leaves the window current.
static int rtt_buffer_create(RttBuffer *buffer) {
  GlContext context = gl_context_create_shared();
  if (context == NULL) return 0;
  buffer->context = context;
  buffer->image_bound = 0;
  gl_context_make_current(context);
  int complete = rtt_framebuffer_create(buffer);
  glViewport(0, 0, RTT_SIZE, RTT_SIZE);
  glFinish();
  gl_context_make_current(NULL);
  return complete;
}

// The window system's pbuffers bound as textures, where it offers all three extensions.
static int rtt_pbuffers_offered(void) {
  return has_window_extension("WGL_ARB_pbuffer") && has_window_extension("WGL_ARB_render_texture") &&
         has_window_extension("WGL_ARB_pixel_format");
}

// The one texture every pbuffer's image binds to, filtered by rtt_filter_set; wrap and
// magnification keep GL defaults.
static void rtt_texture_create(void) {
  glGenTextures(1, &rtt_texture);
  glBindTexture(GL_TEXTURE_2D, rtt_texture);
  rtt_filter_set();
}

// Both buffers as pbuffers; 0 when one cannot be made (one made before stays).
static int rtt_pbuffers_create(void) {
  rtt_texture_create();
  for (int b = 1; b <= RTT_BUFFERS; b++) {
    memset(&rtt_buffers[b], 0, sizeof rtt_buffers[b]);
    rtt_buffers[b].pbuffer = gl_buffer_create(RTT_SIZE, RTT_SIZE, rtt_mipmapped);
    if (rtt_buffers[b].pbuffer == NULL) return 0;
  }
  return 1;
}

// Both buffers as framebuffer objects, each in a context of its own; 0 when one cannot be made.
static int rtt_framebuffers_create(void) {
  if (!rtt_load_entry_points()) return 0;
  RttBuffer made[RTT_BUFFERS + 1];
  memset(made, 0, sizeof made);
  for (int b = 1; b <= RTT_BUFFERS; b++) made[b].texture = rtt_image_create();
  rtt_texture = made[1].texture;
  glFinish();  // the images exist before another context draws into them
  for (int b = 1; b <= RTT_BUFFERS; b++) {
    int ok = rtt_buffer_create(&made[b]);
    rtt_buffers[b] = made[b];
    if (!ok) return 0;
  }
  return 1;
}

// Framebuffer objects stand in where the window system has no pbuffers, or could not make them.
int rtt_init(void) {
  gl_context_make_current(NULL);
  rtt_current = 0;
  rtt_mipmapped = gl_extension_listed("SGIS_generate_mipmap");
  rtt_pbuffers = rtt_pbuffers_offered() && rtt_pbuffers_create();
  gl_context_make_current(NULL);
  return rtt_pbuffers || rtt_framebuffers_create();
}

// Contexts run on their own: what one drew must be complete before another reads it, and
// what one still reads must be done before another draws over it.
static void rtt_make_current(int target) {
  if (target != rtt_current) glFinish();
  if (target == 0) gl_context_make_current(NULL);
  else if (rtt_pbuffers) gl_buffer_make_current(rtt_buffers[target].pbuffer);
  else gl_context_make_current(rtt_buffers[target].context);
  rtt_current = target;
}

// A pbuffer drawn into again first gives its image back; a framebuffer object's image is
// simply drawn over once the context that sampled it has finished.
static int rtt_image_release(RttBuffer *buffer) {
  if (rtt_pbuffers && buffer->image_bound && !gl_buffer_release_image(buffer->pbuffer)) return 0;
  buffer->image_bound = 0;
  return 1;
}

int rtt_select(int target) {
  if (target < 0 || target > RTT_BUFFERS) return 0;
  if (target > 0 && rtt_buffers[target].context == NULL && rtt_buffers[target].pbuffer == NULL)
    return 0;  // no such buffer made yet
  if (target > 0 && !rtt_image_release(&rtt_buffers[target])) return 0;
  rtt_make_current(target);
  if (target > 0) rtt_buffers[target].drawn = 0;  // what is noted drawn counts from here
  return 1;
}

// A pbuffer's image binds to the one texture in the current context; the bind may fail quietly.
static void rtt_pbuffer_bind(unsigned tex_target, RttBuffer *record) {
  glBindTexture(tex_target, rtt_texture);
  if (gl_buffer_bind_image(record->pbuffer)) record->image_bound = 1;
}

// The images are 2-D: a 1-D target is accepted but nothing can be bound to it.
int rtt_bind(unsigned tex_target, int buffer) {
  if (tex_target != GL_TEXTURE_2D && tex_target != GL_TEXTURE_1D) return 0;
  if (buffer < 1 || buffer > RTT_BUFFERS || buffer == rtt_current) return 0;
  RttBuffer *record = &rtt_buffers[buffer];
  if (rtt_pbuffers && record->pbuffer != NULL) {
    rtt_pbuffer_bind(tex_target, record);
    return 1;
  }
  if (tex_target != GL_TEXTURE_2D || record->texture == 0) return 1;
  rtt_texture = record->texture;
  glBindTexture(GL_TEXTURE_2D, rtt_texture);
  // Drawing into a framebuffer object does not rebuild level 1, the one smaller level kept.
  if (rtt_mipmapped) fbo_generate_mipmap(GL_TEXTURE_2D);
  record->image_bound = 1;
  return 1;
}

void rtt_note_drawn(void) {
  if (rtt_current > 0) rtt_buffers[rtt_current].drawn = 1;
}

int rtt_drawn(int buffer) {
  if (buffer < 1 || buffer > RTT_BUFFERS) return 0;
  return rtt_buffers[buffer].drawn;
}

int rtt_image_bound(int buffer) {
  if (buffer < 1 || buffer > RTT_BUFFERS) return 0;
  return rtt_buffers[buffer].image_bound;
}
