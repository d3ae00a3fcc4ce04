// extensions.cpp -- questions about the extensions the graphics driver offers
#include "gfx/extensions.h"
#include "gfx/gl.h"
#include <stdlib.h>
#include <string.h>

static const char *gl_extension_list(void) {
  return (const char *)glGetString(GL_EXTENSIONS);
}

static size_t longest_token(const char *list) {
  size_t longest = 0, length = 0;
  for (const char *c = list;; c++) {
    if (*c == ' ' || *c == '\0') {
      if (length > longest) longest = length;
      length = 0;
      if (*c == '\0') return longest;
    } else {
      length++;
    }
  }
}

// 1 when `name` is one of the list's space-separated tokens, compared whole.
int has_gl_extension(const char *name) {
  const char *list = gl_extension_list();
  if (list == NULL) return 0;
  char *token = (char *)malloc(longest_token(list) + 1);
  if (token == NULL) return 0;
  int found = 0;
  const char *start = list;
  for (const char *c = list; !found; c++) {
    if (*c != ' ' && *c != '\0') continue;
    memcpy(token, start, (size_t)(c - start));
    token[c - start] = '\0';
    found = strcmp(token, name) == 0;
    if (*c == '\0') break;
    start = c + 1;
  }
  free(token);
  return found;
}

// 1 when `name` occurs in the list followed by a space or the list's end; what comes before
// an occurrence is not looked at, so a name also matches the end of a longer token.
int token_in_list(const char *list, const char *name) {
  if (list == NULL || name == NULL) return 0;
  size_t length = strlen(name);
  if (length == 0) return 0;  // an empty name would be found at every byte
  const char *at = strstr(list, name);
  while (at != NULL) {
    char after = at[length];
    if (after == '\0' || after == ' ') return 1;
    at = strstr(at + length, name);
  }
  return 0;
}

int gl_extension_listed(const char *name) {
  return token_in_list(gl_extension_list(), name);
}
