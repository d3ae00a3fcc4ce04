// window_gl.h -- what every system's window shares: the name its class goes by and the GL state its context starts with
#pragma once

extern const char *const window_class_name;  // "wintergravelintrosystem"
// Depth test with GL_LESS and back faces culled, in the context current now.
void window_gl_defaults(void);
