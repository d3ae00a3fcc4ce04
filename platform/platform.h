// platform.h -- the short contract between the demo and the machine: window, events, clock, sound
//
// Each system implements it in a folder of its own (linux/, win32/, web/); what every system
// shares sits beside this file, what the two desktops share in desktop/, and null/ is the system
// with no window, a silent sound and no pbuffers, where a new port can start. The desktop's part
// at the end is not in the browser build.
#pragma once
#include <stddef.h>
#include <stdint.h>

// One line for the viewer, "xmas2004: <line>", on stderr (on Windows also to a debugger).
void platform_say(const char *line);
const char *platform_last_error(void);  // why the last platform call failed

// --- the window and its OpenGL context ---
extern double refresh_rate;  // the display's refresh rate in Hz, 0 when unknown

void window_class_register(void);  // the first call of a run: the windowing system is taken up
// The window and its current context, which starts with depth test (GL_LESS) and back faces
// culled; 1 when made. Full screen is asked for, not promised.
int window_create(int width, int height, int bits, int fullscreen, const char *title);
void window_destroy(void);
// Handles what happened to the window since the last call; 1 when the viewer closed it or
// pressed Esc meanwhile. Nothing else reacts.
int window_pump_messages(void);
void window_swap(void);
void window_class_unregister(void);  // the last call of a run: the windowing system is let go

// --- further contexts that share display lists and textures with the window's ---
typedef void *GlContext;
GlContext gl_context_create_shared(void);  // null on failure; leaves the window's context current; window_destroy deletes it
int gl_context_make_current(GlContext context);  // a null context means the window's own
void *gl_proc_address(const char *name);

// The window system's extension list (GLX's for the window's screen, WGL's); null when it cannot be had.
const char *window_system_extensions(void);

// --- off-screen buffers of the window system (WGL pbuffers): each is drawn by a context of its
// own that shares the window's lists, and its colour image binds to a texture without a copy.
// Window systems without them answer null and 0, and the render targets are framebuffer objects ---
typedef void *GlBuffer;
// A width x height RGBA buffer, with mipmap levels when `mipmapped`; null when the window system
// has none or it cannot be made. Leaves the window's context current.
GlBuffer gl_buffer_create(int width, int height, int mipmapped);
int gl_buffer_make_current(GlBuffer buffer);   // its context draws into it from now on
int gl_buffer_bind_image(GlBuffer buffer);     // its image to the texture bound now; 1 when bound
int gl_buffer_release_image(GlBuffer buffer);  // 1 when its image is no longer bound

// --- the timer: the system's counter and its waits (the run's frame clock is runtime/clock.h) ---
int timer_count(int64_t *count);  // monotonic high-resolution counter
int timer_frequency(int64_t *hz);
void timer_yield(void);           // give up the rest of the time slice
void timer_sleep_ms(int ms);
// Sleeps on the system's finest timer for most of `seconds`, waking early by about what that
// timer may oversleep, so that yields finish the wait on time; returns at once where the system
// paces the frames itself.
void timer_nap(double seconds);

// --- sound: one Ogg Vorbis stream played once from memory ---
typedef struct SoundStream SoundStream;
int sound_init(int mix_rate);
SoundStream *sound_stream_open(const unsigned char *data, unsigned length);  // null when undecodable
int sound_stream_play(SoundStream *stream);
uint32_t sound_stream_time_ms(SoundStream *stream);  // what has been heard so far, never backwards
int sound_stream_stop(SoundStream *stream);  // what plays stops being heard at once
int sound_stream_close(SoundStream *stream);
void sound_close(void);

// --- the desktop's alone (Linux, Windows): the start question, message boxes, and what the
// capture program asks of the machine; the browser's page does these its own way ---
enum { PROMPT_NO = 0, PROMPT_YES = 1, PROMPT_FAILED = -1 };
// PROMPT_YES, PROMPT_NO (also for a box closed unanswered) or PROMPT_FAILED when no box can be shown.
int platform_ask_yes_no(const char *text, const char *caption);
void platform_message(const char *text, const char *caption);    // modal box owned by the window, if any
int platform_display_reachable(void);  // 1 when a display answers, so a window can be opened
void window_set_hidden(int hidden);    // call before window_create: no visible window (capture, tests)

// The process's memory and processor time, for the capture program's benchmark; none allocates.
long process_resident_kb(void);       // resident now; 0 when it cannot be read
long process_peak_resident_kb(void);  // the most it has been; 0 when it cannot be read
double process_cpu_seconds(void);     // every thread's processor time so far; 0 when it cannot be read

// Makes the folder `path` and every folder above it that is missing; 1 once it is there.
int directory_make(const char *path);
int directory_remove(const char *path);  // an empty folder; 1 when removed
// Makes an empty hidden file in the folder of `path`, named into `temp`, for an output that
// takes the name `path` only once it is complete; 1 when made.
int file_temp_beside(const char *path, char *temp, int temp_size);
// Gives `from` the name `to`, in place of a file of that name; 1 when done.
int file_rename_over(const char *from, const char *to);

// This program's own file run again with `arguments` (null-terminated, without the program's
// name), waited for; its exit code, -1 when it could not be started or did not exit normally.
int process_run_self(const char *const *arguments);

// A program found on the PATH (`arguments[0]` names it; null-terminated) run with its standard
// input on a pipe written from here.
typedef struct ProcessPipe ProcessPipe;
ProcessPipe *process_pipe_open(const char *const *arguments);  // null when it cannot be started
int process_found(const char *program);  // 1 when `program` is on the PATH
// Writes all `size` bytes; 0 once the program has stopped reading.
int process_pipe_write(ProcessPipe *pipe, const void *bytes, size_t size);
// Closes the pipe and waits for the program; its exit code, -1 when it did not exit normally.
int process_pipe_close(ProcessPipe *pipe);
