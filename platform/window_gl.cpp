// window_gl.cpp -- what every system's window shares: the name its class goes by and the GL state its context starts with
#include "platform/window_gl.h"
#include "gfx/gl.h"

const char *const window_class_name = "wintergravelintrosystem";

void window_gl_defaults(void) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}
