// screen.cpp -- the flat 2D set-up shared by the overlays, the text grids and the loading screen
#include "gfx/screen.h"

void screen_begin_2d(GLenum shade, double width, double height) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(shade);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(0, width, height, 0, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}
