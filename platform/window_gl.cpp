// window_gl.cpp -- what every system's window shares: the name its class goes by, the GL state its context starts with and the extension-list match
#include "platform/window_gl.h"
#include "gfx/gl.h"
#include <string.h>

const char *const window_class_name = "wintergravelintrosystem";

void window_gl_defaults(void) {
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LESS);
  glEnable(GL_CULL_FACE);
  glCullFace(GL_BACK);
}

int window_list_names(const char *list, const char *name) {
  size_t length = strlen(name);
  for (const char *at = list; at != NULL && (at = strstr(at, name)) != NULL; at += length) {
    int starts = at == list || at[-1] == ' ';
    int ends = at[length] == '\0' || at[length] == ' ';
    if (starts && ends) return 1;
  }
  return 0;
}
