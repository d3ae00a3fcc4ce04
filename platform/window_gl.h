// window_gl.h -- what every system's window shares: the name its class goes by, the GL state its context starts with and the extension-list match
#pragma once

extern const char *const window_class_name;  // "wintergravelintrosystem"
// Depth test with GL_LESS and back faces culled, in the context current now.
void window_gl_defaults(void);
// 1 when the space-separated `list` names `name` as a whole word; 0 for a null list.
int window_list_names(const char *list, const char *name);
