// null_say.cpp -- the null system's words: its lines on stderr
#include "platform/platform.h"
#include <stdio.h>

void platform_say(const char *line) { fprintf(stderr, "xmas2004: %s\n", line); }
