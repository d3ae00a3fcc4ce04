// null_pbuffers.cpp -- window systems without pbuffers that bind as textures (GLX, the browser's): the render targets are framebuffer objects there
#include "platform/platform.h"

GlBuffer gl_buffer_create(int width, int height, int mipmapped) { return NULL; }
int gl_buffer_make_current(GlBuffer buffer) { return 0; }
int gl_buffer_bind_image(GlBuffer buffer) { return 0; }
int gl_buffer_release_image(GlBuffer buffer) { return 0; }
