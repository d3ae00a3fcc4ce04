// extensions.h -- questions about the extensions the graphics driver and window system offer
#pragma once

// Each answers 1 when the name is listed, 0 when it is not or the list cannot be had.
// All but the two list-taking matchers need the window's GL context current.

int has_gl_extension(const char *name);      // the GL list, whole tokens only
int gl_extension_listed(const char *name);   // the GL list, by token_in_list
int has_window_extension(const char *name);  // the window system's (GLX) list, by token_in_list

int token_equal_in_list(const char *list, const char *name);  // a whole token equals name
int token_in_list(const char *list, const char *name);        // name ends a token: end of list or a space follows

// For tests: the space-separated names are answered 0 from now on, as if the driver lacked them;
// null hides nothing. The string is kept, not copied.
void extensions_hide(const char *names);
