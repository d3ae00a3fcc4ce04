// letterbox.cpp -- the demo's frame shown in a window of any size, scaled to fit between black bars
#include "platform/desktop/letterbox.h"
#include "platform/platform.h"
#include "gfx/gl.h"

// The framebuffer-object entry points the image needs, fetched when it is first made.
struct LetterboxEntries {
  PFNGLGENFRAMEBUFFERSPROC gen_framebuffers;
  PFNGLBINDFRAMEBUFFERPROC bind_framebuffer;
  PFNGLGENRENDERBUFFERSPROC gen_renderbuffers;
  PFNGLBINDRENDERBUFFERPROC bind_renderbuffer;
  PFNGLRENDERBUFFERSTORAGEPROC renderbuffer_storage;
  PFNGLFRAMEBUFFERRENDERBUFFERPROC framebuffer_renderbuffer;
  PFNGLCHECKFRAMEBUFFERSTATUSPROC check_framebuffer_status;
  PFNGLBLITFRAMEBUFFERPROC blit_framebuffer;
};

static LetterboxEntries entries;
static int frame_width = 640, frame_height = 480;
static GLuint image_framebuffer;  // 0 until made
static int image_failed;          // 1 once making it failed: frames then go straight in
static int image_active;

LetterboxRect letterbox_fit(int frame_w, int frame_h, int drawable_w, int drawable_h) {
  LetterboxRect rect = {0, 0, drawable_w, drawable_h};
  // Compared as cross products, so the wider side of the comparison needs no division.
  if ((long)drawable_w * frame_h > (long)drawable_h * frame_w)
    rect.width = (int)(((long)drawable_h * frame_w + frame_h / 2) / frame_h);
  else
    rect.height = (int)(((long)drawable_w * frame_h + frame_w / 2) / frame_w);
  rect.x = (drawable_w - rect.width) / 2;
  rect.y = (drawable_h - rect.height) / 2;
  return rect;
}

void letterbox_init(int width, int height) {
  frame_width = width;
  frame_height = height;
  image_framebuffer = 0;
  image_failed = 0;
  image_active = 0;
  glViewport(0, 0, frame_width, frame_height);
}

int letterbox_active(void) { return image_active; }

static int letterbox_entries_load(void) {
  entries.gen_framebuffers = (PFNGLGENFRAMEBUFFERSPROC)gl_proc_address("glGenFramebuffers");
  entries.bind_framebuffer = (PFNGLBINDFRAMEBUFFERPROC)gl_proc_address("glBindFramebuffer");
  entries.gen_renderbuffers = (PFNGLGENRENDERBUFFERSPROC)gl_proc_address("glGenRenderbuffers");
  entries.bind_renderbuffer = (PFNGLBINDRENDERBUFFERPROC)gl_proc_address("glBindRenderbuffer");
  entries.renderbuffer_storage = (PFNGLRENDERBUFFERSTORAGEPROC)gl_proc_address("glRenderbufferStorage");
  entries.framebuffer_renderbuffer =
      (PFNGLFRAMEBUFFERRENDERBUFFERPROC)gl_proc_address("glFramebufferRenderbuffer");
  entries.check_framebuffer_status =
      (PFNGLCHECKFRAMEBUFFERSTATUSPROC)gl_proc_address("glCheckFramebufferStatus");
  entries.blit_framebuffer = (PFNGLBLITFRAMEBUFFERPROC)gl_proc_address("glBlitFramebuffer");
  return entries.gen_framebuffers && entries.bind_framebuffer && entries.gen_renderbuffers &&
         entries.bind_renderbuffer && entries.renderbuffer_storage && entries.framebuffer_renderbuffer &&
         entries.check_framebuffer_status && entries.blit_framebuffer;
}

// A renderbuffer of the frame's size in `format`, attached to the bound framebuffer.
static void letterbox_attach(GLenum attachment, GLenum format) {
  GLuint renderbuffer = 0;
  entries.gen_renderbuffers(1, &renderbuffer);
  entries.bind_renderbuffer(GL_RENDERBUFFER, renderbuffer);
  entries.renderbuffer_storage(GL_RENDERBUFFER, format, frame_width, frame_height);
  entries.framebuffer_renderbuffer(GL_FRAMEBUFFER, attachment, GL_RENDERBUFFER, renderbuffer);
}

// The image stands in for the window, whose pixel format asks for colour without alpha and depth.
static int letterbox_image_make(void) {
  if (!letterbox_entries_load()) return 0;
  entries.gen_framebuffers(1, &image_framebuffer);
  entries.bind_framebuffer(GL_FRAMEBUFFER, image_framebuffer);
  letterbox_attach(GL_COLOR_ATTACHMENT0, GL_RGB8);
  letterbox_attach(GL_DEPTH_ATTACHMENT, GL_DEPTH_COMPONENT24);
  int complete = entries.check_framebuffer_status(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  entries.bind_framebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

void letterbox_show(int drawable_width, int drawable_height) {
  if (!image_active) return;
  LetterboxRect rect = letterbox_fit(frame_width, frame_height, drawable_width, drawable_height);
  glPushAttrib(GL_COLOR_BUFFER_BIT | GL_SCISSOR_BIT | GL_VIEWPORT_BIT);
  entries.bind_framebuffer(GL_READ_FRAMEBUFFER, image_framebuffer);
  entries.bind_framebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glDisable(GL_SCISSOR_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(0, 0, 0, 1);
  glViewport(0, 0, drawable_width, drawable_height);
  glClear(GL_COLOR_BUFFER_BIT);
  entries.blit_framebuffer(0, 0, frame_width, frame_height, rect.x, rect.y, rect.x + rect.width,
                           rect.y + rect.height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
  // The draw buffer popped is the image's: it is valid only while the image is bound.
  entries.bind_framebuffer(GL_FRAMEBUFFER, image_framebuffer);
  glPopAttrib();
  entries.bind_framebuffer(GL_FRAMEBUFFER, 0);
}

static int letterbox_image_ready(void) {
  if (image_framebuffer == 0 && !image_failed) image_failed = !letterbox_image_make();
  return !image_failed;
}

// A window of the frame's size is drawn into directly, at no cost; any other goes through the
// image, or straight in, as before, when no image can be made.
void letterbox_prepare(int drawable_width, int drawable_height) {
  int wanted = (drawable_width != frame_width || drawable_height != frame_height) && letterbox_image_ready();
  if (!wanted && !image_active) return;
  entries.bind_framebuffer(GL_FRAMEBUFFER, wanted ? image_framebuffer : 0);
  glViewport(0, 0, frame_width, frame_height);
  image_active = wanted;
}
