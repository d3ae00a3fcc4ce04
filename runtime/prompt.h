// prompt.h -- the start question: a message box, else the terminal, else a window without asking
#pragma once

// 1 for full screen, 0 for a window, -1 when there is no display to show anything on.
int prompt_fullscreen(void);
