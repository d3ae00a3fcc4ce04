// prompt.h -- the start question: a message box, else the terminal, else a window without asking
#pragma once
#include <stdio.h>

// 1 for full screen, 0 for a window, -1 when there is no display to show anything on.
int prompt_fullscreen(void);

// Asks on a terminal until answered: Return or y is 1 (full screen), n or the end of input is 0.
int prompt_terminal(FILE *in, FILE *out);
