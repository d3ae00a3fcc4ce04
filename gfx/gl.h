/*
 * Single include point for the OpenGL and GLU headers.
 */
#pragma once
/* Must precede the includes, or glext.h leaves out its function prototypes. */
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glu.h>
