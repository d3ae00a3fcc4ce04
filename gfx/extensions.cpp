// extensions.cpp -- questions about the extensions the graphics driver and window system offer
#include "gfx/extensions.h"
#include "gfx/gl.h"
#include "platform/platform.h"
#include <stdlib.h>
#include <string.h>

// Names the GL list is read without, so a test can play a driver that lacks them.
static const char *hidden_extensions;

void extensions_hide(const char *names) { hidden_extensions = names; }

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

// 1 when `name` is one of the list's space-separated tokens, compared whole; two spaces in a
// row make an empty token, which only an empty name equals.
int token_equal_in_list(const char *list, const char *name) {
  if (list == NULL || name == NULL) return 0;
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

static int extension_hidden(const char *name) {
  return hidden_extensions != NULL && token_equal_in_list(hidden_extensions, name);
}

int has_gl_extension(const char *name) {
  return !extension_hidden(name) && token_equal_in_list(gl_extension_list(), name);
}

int gl_extension_listed(const char *name) {
  return !extension_hidden(name) && token_in_list(gl_extension_list(), name);
}

int has_window_extension(const char *name) {
  return !extension_hidden(name) && token_in_list(window_system_extensions(), name);
}
