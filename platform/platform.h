// platform.h -- the short contract between the demo and the machine: window, events, clock, sound
#pragma once
#include <stdint.h>

// --- start prompt and messages ---
enum { PROMPT_NO = 0, PROMPT_YES = 1, PROMPT_FAILED = -1 };
// PROMPT_YES, PROMPT_NO (also for a box closed unanswered) or PROMPT_FAILED when no box can be shown.
int platform_ask_yes_no(const char *text, const char *caption);
void platform_message(const char *text, const char *caption);    // modal box owned by the window, if any
const char *platform_last_error(void);                            // why the last platform call failed
int platform_display_reachable(void);  // 1 when a display answers, so a window can be opened
// One line for the viewer, "xmas2004: <line>", on stderr (on Windows also to a debugger).
void platform_say(const char *line);
// Libraries print their probing of every backend to stderr: it goes to /dev/null in between.
int platform_stderr_mute(void);            // the descriptor to give back
void platform_stderr_restore(int saved);

// --- the window and its OpenGL context ---
extern int fullscreen_active;  // 1 when the display mode was changed for us
extern double refresh_rate;    // the display's refresh rate in Hz, 0 when unknown

void window_class_register(void);
int display_mode_set(int width, int height, int bits);
int window_create(int width, int height, int bits, int fullscreen, const char *title);
void window_destroy(void);
void window_set_hidden(int hidden);  // call before window_create: no visible window (capture, tests)
void window_pump_messages(void);     // close and Esc set quit_flag; nothing else reacts
void window_swap(void);

// --- further contexts that share display lists and textures with the window's ---
typedef void *GlContext;
GlContext gl_context_create_shared(void);  // null on failure; leaves the window's context current; window_destroy deletes it
int gl_context_make_current(GlContext context);  // a null context means the window's own
void *gl_proc_address(const char *name);

// --- off-screen buffers of the window system (WGL pbuffers): each is drawn by a context of its
// own that shares the window's lists, and its colour image binds to a texture without a copy ---
typedef void *GlBuffer;
// A width x height RGBA buffer, with mipmap levels when `mipmapped`; null when the window system
// has none or it cannot be made. Leaves the window's context current.
GlBuffer gl_buffer_create(int width, int height, int mipmapped);
int gl_buffer_make_current(GlBuffer buffer);   // its context draws into it from now on
int gl_buffer_bind_image(GlBuffer buffer);     // its image to the texture bound now; 1 when bound
int gl_buffer_release_image(GlBuffer buffer);  // 1 when its image is no longer bound

// The window system's extension list (GLX's for the window's screen, WGL's); null when it cannot be had.
const char *window_system_extensions(void);

// --- clock ---
int clock_counter(int64_t *count);        // monotonic high-resolution counter
int clock_counter_frequency(int64_t *hz);
void clock_yield(void);                   // give up the rest of the time slice
void clock_sleep_ms(int ms);

// --- the process's memory, for the capture program's benchmark; neither allocates ---
long process_resident_kb(void);       // resident now; 0 when it cannot be read
long process_peak_resident_kb(void);  // the most it has been; 0 when it cannot be read

// --- sound: one Ogg Vorbis stream played once from memory ---
typedef struct SoundStream SoundStream;
int sound_init(int mix_rate);
SoundStream *sound_stream_open(const unsigned char *data, unsigned length);  // null when undecodable
int sound_stream_play(SoundStream *stream);
uint32_t sound_stream_time_ms(SoundStream *stream);  // what has been heard so far, never backwards
int sound_stream_stop(SoundStream *stream);
int sound_stream_close(SoundStream *stream);
void sound_close(void);
// The window was closed or Esc pressed: what plays stops being heard at once; the stream is
// stopped and closed as usual later.
void sound_silence(void);

// Only in the virtual sound output (capture program, tests): the time it reports from now on.
void sound_virtual_set_ms(uint32_t ms);

void window_class_unregister(void);  // the last call of a run: the windowing system is let go

// For tests: queues the event the window would get when Esc is pressed or its close box is used.
enum { WINDOW_EVENT_ESCAPE = 1, WINDOW_EVENT_CLOSE = 2, WINDOW_EVENT_OTHER_KEY = 3 };
void window_post_event(int kind);
