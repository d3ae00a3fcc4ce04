// linux_local.h -- what the Linux desktop's files share: SDL's window and display, stderr kept quiet, the sound servers' streams, rtkit
#pragma once
#include <SDL.h>
#include <stdint.h>

extern int fullscreen_active;  // 1 when the display mode was changed for us

// --- the window (linux_window.cpp) ---
// Handles the window's events as window_pump_messages does, but keeps a close or an Esc for
// the pump to report; 1 while one is waiting.
int linux_window_events(void);

// --- full screen (linux_display.cpp): the display switched to the frame's size where it really
// switches, else the desktop's own mode ---
// The mode the window's display runs now; 0 when it cannot be read.
int display_mode_now(SDL_Window *window, SDL_DisplayMode *now);
// Puts the window full screen on its display switched to width x height at `bits` bits; 1 only
// when the display really runs that mode and the window came out that size. Otherwise the
// window is left windowed and display_fill_desktop's line will say why.
int display_mode_switch(SDL_Window *window, int width, int height, int bits);
// Full screen at the desktop's own mode, for a frame to be scaled to fit, said on one line of
// stderr with the reason the display was not switched; 0 when not even that can be had, and
// the window stays a titled width x height window.
int display_fill_desktop(SDL_Window *window, int width, int height);

// --- the Wayland desktop's seat (linux_seat.cpp) ---
// 1 when a Wayland display answers and offers no seat: no keyboard or pointer at all, as on a
// headless compositor. SDL 2.26's Wayland driver dies there as it starts.
int linux_wayland_seatless(void);

// --- what libraries print while they probe every backend goes to /dev/null (linux_say.cpp) ---
int linux_stderr_mute(void);  // the descriptor to give back
void linux_stderr_restore(int saved);

// --- the sound servers' own streams (linux_snd_pulse.cpp, linux_snd_pipewire.cpp) ---
// A PulseAudio-protocol server's playback stream, ready and corked; 0 when there is no server.
// `on_pipewire` is set when that server is PipeWire's.
int sound_pulse_open(int rate, int *on_pipewire);
void sound_pulse_play(void);   // fills what the server holds, then starts
void sound_pulse_stop(void);   // drops what the server holds: silence within a frame or two
void sound_pulse_close(void);

// A PipeWire stream, connected and inactive; 0 when there is no PipeWire server.
int sound_pipewire_open(int rate);
void sound_pipewire_play(void);
void sound_pipewire_stop(void);
void sound_pipewire_close(void);

// --- real-time scheduling for a sound output's own thread, by right or through rtkit (linux_rtkit.cpp) ---
// Puts the calling thread on round-robin real-time scheduling, not inherited by children: by the
// process's own right where RLIMIT_RTPRIO or privilege allows (at `wanted`, or the limit when
// lower), else through rtkit on the system bus (at `wanted`, or rtkit's highest when lower).
// Returns 1 once the thread runs real-time, 0 when nothing grants it; says nothing either way,
// and gives up on a bus that does not answer within half a second.
int rt_thread_realtime(int wanted);

// --- when a Wayland compositor showed each frame, where it says (linux_presented.cpp) ---
struct wl_display;
struct wl_surface;
// Asks the compositor of `display` for its presentation reports of `surface`; nothing where it
// gives none.
void presented_open(struct wl_display *display, struct wl_surface *surface);
void presented_ask(void);                       // before a swap: its frame's report is asked for
void presented_swapped(int64_t swap_end_us);    // after it: the reports come to the frame lead
void presented_close(void);
