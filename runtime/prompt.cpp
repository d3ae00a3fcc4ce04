// prompt.cpp -- the start question: a message box, else the terminal, else a window without asking
#include "runtime/prompt.h"
#include "platform/platform.h"
#include <ctype.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

static const char *const prompt_text = "Fullscreen shenanigans?";
static const char *const prompt_caption = "xmas 2004 makes us gzrm44tokqlwe";

// 1 for y or an empty line, 0 for n, -1 for anything else; case and blanks around it do not matter.
static int prompt_line_answer(const char *line) {
  while (isspace((unsigned char)*line)) line++;
  size_t length = strlen(line);
  while (length > 0 && isspace((unsigned char)line[length - 1])) length--;
  if (length == 0) return 1;
  if (length == 1 && tolower((unsigned char)line[0]) == 'y') return 1;
  if (length == 1 && tolower((unsigned char)line[0]) == 'n') return 0;
  return -1;
}

// Reads one line into `line`; 1 when read, 0 at the end of input. A line too long for it is
// read to its end and left as a line of its own that answers nothing.
static int prompt_line_read(FILE *in, char *line, size_t size) {
  if (fgets(line, (int)size, in) == NULL) return 0;
  size_t length = strlen(line);
  if (length == 0 || line[length - 1] == '\n' || feof(in)) return 1;
  int c;
  while ((c = fgetc(in)) != EOF && c != '\n') {
  }
  snprintf(line, size, "%s", "?");
  return 1;
}

// Asks on a terminal until answered: Return or y is 1 (full screen), n or the end of input is 0.
static int prompt_terminal(FILE *in, FILE *out) {
  char line[256];
  for (;;) {
    fprintf(out, "%s [Y/n] ", prompt_text);
    fflush(out);
    if (!prompt_line_read(in, line, sizeof line)) {
      fputc('\n', out);  // the end of input leaves the cursor after the question
      return 0;
    }
    int answer = prompt_line_answer(line);
    if (answer >= 0) return answer;
  }
}

// Without a box: the terminal if there is one, else a window, said on one line.
static int prompt_without_box(void) {
  char reason[256];
  snprintf(reason, sizeof reason, "%s", platform_last_error());
  if (!platform_display_reachable()) {
    fprintf(stderr, "xmas2004: cannot ask the start question: no display (%s)\n", platform_last_error());
    return -1;
  }
  if (isatty(0)) return prompt_terminal(stdin, isatty(1) ? stdout : stderr);  // where it is seen
  fprintf(stderr, "xmas2004: no message box (%s) and no terminal to ask on; playing in a window\n", reason);
  return 0;
}

// A box closed without an answer means No, as Esc in it does: the viewer is never asked twice.
int prompt_fullscreen(void) {
  int answer = platform_ask_yes_no(prompt_text, prompt_caption);
  if (answer == PROMPT_FAILED) return prompt_without_box();
  return answer == PROMPT_YES;
}
