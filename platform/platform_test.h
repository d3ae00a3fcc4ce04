// platform_test.h -- what only the tests ask of the platform: the viewer's events made up, the driver's extension list and swap interval, the silent output's position, SDL's sound buffer
#pragma once
#include <stdint.h>

// Queues the event the window would get when Esc is pressed or its close box is used.
enum { WINDOW_EVENT_ESCAPE = 1, WINDOW_EVENT_CLOSE = 2, WINDOW_EVENT_OTHER_KEY = 3 };
void window_post_event(int kind);
extern int fullscreen_active;  // 1 when the display mode was changed for the run
// The window system's extension list read as `list` from now on, as if the driver gave it; null
// reads the driver's own again. The string is kept, not copied.
void window_extensions_pretend(const char *list);
// The swap interval in effect for the current context, as the window system's library reports it.
int window_swap_interval(void);

// The silent output (null/null_snd.cpp): the position it reports from now on.
void null_sound_set_ms(uint32_t ms);
// The buffer SDL's sound device is asked for, in frames, from the next sound_init on.
void sound_sdl_buffer_want(int frames);
