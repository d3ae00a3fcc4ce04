// extensions.h -- questions about the extensions the graphics driver offers
#pragma once

int has_gl_extension(const char *name);
int gl_extension_listed(const char *name);
int token_in_list(const char *list, const char *name);
