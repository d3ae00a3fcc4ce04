// screen.cpp -- the flat 2D set-up shared by the overlays, text grids, loading screen and feedback layers
#include "gfx/screen.h"

void screen_begin(GLenum shade, double left, double right, double bottom, double top) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(shade);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(left, right, bottom, top, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
}

void screen_begin_2d(GLenum shade, double width, double height) { screen_begin(shade, 0, width, height, 0); }
