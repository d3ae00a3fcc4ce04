// linux_portable.cpp -- the portable build's optional libraries: opened at start when present, else stand-ins answer for them
//
// The portable folder needs only glibc, libGL, libGLU, libX11 and libXext. The sound servers'
// client libraries, ALSA, libsamplerate and the X extensions SDL uses are looked up here before
// main. Each function of theirs that the program calls is defined here as a jump through a slot:
// the slot holds the library's own function when the whole library was found, and otherwise the
// stand-in its row names, which answers as the library does when it has nothing to give, so the
// callers go without it as they do on a machine with no sound server or no such X extension.
#include <dlfcn.h>

// --- the stand-ins' answers. An answer reaches the caller in the return register, whatever the
// function's type; the caller's arguments are left as they came ---
extern "C" {
// null, 0 or false: no object made, nothing found, nothing to free
__attribute__((visibility("hidden"))) long portable_answer_null(void) { return 0; }
// -1, a negative error code: the call failed
__attribute__((visibility("hidden"))) long portable_answer_failed(void) { return -1; }
// 1, X's BadRequest: the server does not have the extension
__attribute__((visibility("hidden"))) long portable_answer_bad_request(void) { return 1; }
}

// --- the tables: one row a function, with the stand-in's answer ---

// libpulse.so.0: the demo's own stream and SDL's PulseAudio driver. Each asks for a main loop
// first (pa_threaded_mainloop_new, pa_mainloop_new), is answered null and gives up on the server.
#define PULSE_FUNCTIONS(ROW)                                                                   \
  ROW(pa_channel_map_init_auto, null) ROW(pa_context_connect, failed)                         \
  ROW(pa_context_disconnect, null) ROW(pa_context_get_server_info, null)                      \
  ROW(pa_context_get_sink_info_by_index, null) ROW(pa_context_get_sink_info_list, null)       \
  ROW(pa_context_get_source_info_by_index, null) ROW(pa_context_get_source_info_list, null)   \
  ROW(pa_context_get_state, null) ROW(pa_context_new, null)                                   \
  ROW(pa_context_rttime_new, null) ROW(pa_context_rttime_restart, null)                       \
  ROW(pa_context_set_state_callback, null) ROW(pa_context_set_subscribe_callback, null)       \
  ROW(pa_context_subscribe, null) ROW(pa_context_unref, null)                                 \
  ROW(pa_get_library_version, null) ROW(pa_mainloop_free, null)                               \
  ROW(pa_mainloop_get_api, null) ROW(pa_mainloop_iterate, failed)                             \
  ROW(pa_mainloop_new, null) ROW(pa_mainloop_quit, null)                                      \
  ROW(pa_mainloop_run, failed) ROW(pa_operation_get_state, null)                              \
  ROW(pa_operation_unref, null) ROW(pa_rtclock_now, null)                                     \
  ROW(pa_stream_begin_write, failed) ROW(pa_stream_cancel_write, failed)                      \
  ROW(pa_stream_connect_playback, failed) ROW(pa_stream_connect_record, failed)               \
  ROW(pa_stream_cork, null) ROW(pa_stream_disconnect, failed)                                 \
  ROW(pa_stream_drop, failed) ROW(pa_stream_flush, null)                                      \
  ROW(pa_stream_get_state, null) ROW(pa_stream_get_time, failed)                              \
  ROW(pa_stream_new, null) ROW(pa_stream_peek, failed)                                        \
  ROW(pa_stream_readable_size, null) ROW(pa_stream_set_latency_update_callback, null)         \
  ROW(pa_stream_set_state_callback, null) ROW(pa_stream_set_write_callback, null)             \
  ROW(pa_stream_unref, null) ROW(pa_stream_update_timing_info, null)                          \
  ROW(pa_stream_writable_size, null) ROW(pa_stream_write, failed)                             \
  ROW(pa_threaded_mainloop_free, null) ROW(pa_threaded_mainloop_get_api, null)                \
  ROW(pa_threaded_mainloop_lock, null) ROW(pa_threaded_mainloop_new, null)                    \
  ROW(pa_threaded_mainloop_signal, null) ROW(pa_threaded_mainloop_start, failed)              \
  ROW(pa_threaded_mainloop_stop, null) ROW(pa_threaded_mainloop_unlock, null)                 \
  ROW(pa_threaded_mainloop_wait, null)

// libpipewire-0.3.so.0: the demo's own stream, which asks for a thread loop first
// (pw_thread_loop_new), is answered null and gives up on the server.
#define PIPEWIRE_FUNCTIONS(ROW)                                                                \
  ROW(pw_context_connect, null) ROW(pw_context_destroy, null)                                 \
  ROW(pw_context_new, null) ROW(pw_core_disconnect, failed)                                   \
  ROW(pw_init, null) ROW(pw_properties_new, null)                                             \
  ROW(pw_stream_add_listener, null) ROW(pw_stream_connect, failed)                            \
  ROW(pw_stream_dequeue_buffer, null) ROW(pw_stream_destroy, null)                            \
  ROW(pw_stream_flush, failed) ROW(pw_stream_get_state, failed)                               \
  ROW(pw_stream_get_time_n, failed) ROW(pw_stream_new, null)                                  \
  ROW(pw_stream_queue_buffer, failed) ROW(pw_stream_set_active, failed)                       \
  ROW(pw_thread_loop_destroy, null) ROW(pw_thread_loop_get_loop, null)                        \
  ROW(pw_thread_loop_lock, null) ROW(pw_thread_loop_new, null)                                \
  ROW(pw_thread_loop_signal, null) ROW(pw_thread_loop_start, failed)                          \
  ROW(pw_thread_loop_stop, null) ROW(pw_thread_loop_timed_wait, failed)                       \
  ROW(pw_thread_loop_unlock, null)

// libasound.so.2: SDL's ALSA driver, which lists no device (snd_device_name_hint fails) and
// opens none (snd_pcm_open fails).
#define ALSA_FUNCTIONS(ROW)                                                                    \
  ROW(snd_device_name_free_hint, failed) ROW(snd_device_name_get_hint, null)                  \
  ROW(snd_device_name_hint, failed) ROW(snd_pcm_chmap_print, failed)                          \
  ROW(snd_pcm_close, failed) ROW(snd_pcm_get_chmap, null)                                     \
  ROW(snd_pcm_hw_params, failed) ROW(snd_pcm_hw_params_any, failed)                           \
  ROW(snd_pcm_hw_params_copy, null) ROW(snd_pcm_hw_params_get_buffer_size, failed)            \
  ROW(snd_pcm_hw_params_get_channels, failed) ROW(snd_pcm_hw_params_set_access, failed)       \
  ROW(snd_pcm_hw_params_set_channels, failed) ROW(snd_pcm_hw_params_set_format, failed)       \
  ROW(snd_pcm_hw_params_set_period_size_near, failed)                                         \
  ROW(snd_pcm_hw_params_set_periods_first, failed)                                            \
  ROW(snd_pcm_hw_params_set_periods_min, failed) ROW(snd_pcm_hw_params_set_rate_near, failed) \
  ROW(snd_pcm_hw_params_sizeof, null) ROW(snd_pcm_nonblock, failed)                           \
  ROW(snd_pcm_open, failed) ROW(snd_pcm_readi, failed)                                        \
  ROW(snd_pcm_recover, failed) ROW(snd_pcm_reset, failed)                                     \
  ROW(snd_pcm_sw_params, failed) ROW(snd_pcm_sw_params_current, failed)                       \
  ROW(snd_pcm_sw_params_set_avail_min, failed)                                                \
  ROW(snd_pcm_sw_params_set_start_threshold, failed) ROW(snd_pcm_sw_params_sizeof, null)      \
  ROW(snd_pcm_wait, failed) ROW(snd_pcm_writei, failed)                                       \
  ROW(snd_strerror, null)

// libsamplerate.so.0: SDL's resampler when one is asked for; without it SDL's own resamples.
#define SAMPLERATE_FUNCTIONS(ROW)                                                              \
  ROW(src_delete, null) ROW(src_new, null) ROW(src_process, failed)                           \
  ROW(src_reset, failed) ROW(src_simple, failed) ROW(src_strerror, null)

// The X extensions of SDL's X11 driver: each one's query answers that the server lacks it, and
// SDL goes without it.
#define XI_FUNCTIONS(ROW)  /* libXi.so.6: input devices */                                     \
  ROW(XIBarrierReleasePointer, null) ROW(XIFreeDeviceInfo, null)                              \
  ROW(XIGetClientPointer, null) ROW(XIGetSelectedEvents, null)                                \
  ROW(XIGrabTouchBegin, failed) ROW(XIQueryDevice, null)                                      \
  ROW(XIQueryVersion, bad_request) ROW(XISelectEvents, bad_request)                           \
  ROW(XIUngrabTouchBegin, bad_request) ROW(XIWarpPointer, null)
#define XRANDR_FUNCTIONS(ROW)  /* libXrandr.so.2: outputs and display modes */                 \
  ROW(XRRConfigCurrentConfiguration, null) ROW(XRRConfigCurrentRate, null)                    \
  ROW(XRRConfigRates, null) ROW(XRRConfigSizes, null)                                         \
  ROW(XRRFreeCrtcInfo, null) ROW(XRRFreeOutputInfo, null)                                     \
  ROW(XRRFreeScreenConfigInfo, null) ROW(XRRFreeScreenResources, null)                        \
  ROW(XRRGetCrtcInfo, null) ROW(XRRGetOutputInfo, null)                                       \
  ROW(XRRGetOutputPrimary, null) ROW(XRRGetOutputProperty, bad_request)                       \
  ROW(XRRGetScreenInfo, null) ROW(XRRGetScreenResources, null)                                \
  ROW(XRRGetScreenResourcesCurrent, null) ROW(XRRGetScreenSizeRange, null)                    \
  ROW(XRRListOutputProperties, null) ROW(XRRQueryExtension, null)                             \
  ROW(XRRQueryOutputProperty, null) ROW(XRRQueryVersion, null)                                \
  ROW(XRRSelectInput, null) ROW(XRRSetCrtcConfig, bad_request)                                \
  ROW(XRRSetScreenConfigAndRate, bad_request) ROW(XRRSetScreenSize, null)
#define XFIXES_FUNCTIONS(ROW)  /* libXfixes.so.3: pointer barriers */                          \
  ROW(XFixesCreatePointerBarrier, null) ROW(XFixesDestroyPointerBarrier, null)                \
  ROW(XFixesQueryVersion, null)
#define XCURSOR_FUNCTIONS(ROW)  /* libXcursor.so.1: cursor images */                           \
  ROW(XcursorImageCreate, null) ROW(XcursorImageDestroy, null) ROW(XcursorImageLoadCursor, null)
#define XSS_FUNCTIONS(ROW)  /* libXss.so.1: the screen saver */                                \
  ROW(XScreenSaverQueryExtension, null) ROW(XScreenSaverQueryVersion, null)                   \
  ROW(XScreenSaverSuspend, null)

// --- each function: its slot, first holding its stand-in, and its name jumping through the slot
// with the caller's arguments untouched (variadic ones included) ---
#define PORTABLE_JUMP(name, answer)                                                            \
  extern "C" {                                                                                 \
  __attribute__((visibility("hidden"))) void *portable_slot_##name = (void *)portable_answer_##answer; \
  __attribute__((naked)) void name(void) { __asm__("jmp *portable_slot_" #name "(%rip)"); }   \
  }
PULSE_FUNCTIONS(PORTABLE_JUMP)
PIPEWIRE_FUNCTIONS(PORTABLE_JUMP)
ALSA_FUNCTIONS(PORTABLE_JUMP)
SAMPLERATE_FUNCTIONS(PORTABLE_JUMP)
XI_FUNCTIONS(PORTABLE_JUMP)
XRANDR_FUNCTIONS(PORTABLE_JUMP)
XFIXES_FUNCTIONS(PORTABLE_JUMP)
XCURSOR_FUNCTIONS(PORTABLE_JUMP)
XSS_FUNCTIONS(PORTABLE_JUMP)

// --- the libraries, each with the slots its functions fill ---
struct PortableBinding {
  const char *name;
  void **slot;
};
#define PORTABLE_BINDING(name, answer) {#name, &portable_slot_##name},
static const PortableBinding pulse_bindings[] = {PULSE_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding pipewire_bindings[] = {PIPEWIRE_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding alsa_bindings[] = {ALSA_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding samplerate_bindings[] = {SAMPLERATE_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding xi_bindings[] = {XI_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding xrandr_bindings[] = {XRANDR_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding xfixes_bindings[] = {XFIXES_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding xcursor_bindings[] = {XCURSOR_FUNCTIONS(PORTABLE_BINDING)};
static const PortableBinding xss_bindings[] = {XSS_FUNCTIONS(PORTABLE_BINDING)};

struct PortableLibrary {
  const char *file;
  const PortableBinding *bindings;
  int count;
};
#define PORTABLE_LIBRARY(file, bindings) {file, bindings, (int)(sizeof bindings / sizeof bindings[0])}
static const PortableLibrary portable_libraries[] = {
    PORTABLE_LIBRARY("libpulse.so.0", pulse_bindings),
    PORTABLE_LIBRARY("libpipewire-0.3.so.0", pipewire_bindings),
    PORTABLE_LIBRARY("libasound.so.2", alsa_bindings),
    PORTABLE_LIBRARY("libsamplerate.so.0", samplerate_bindings),
    PORTABLE_LIBRARY("libXi.so.6", xi_bindings),
    PORTABLE_LIBRARY("libXrandr.so.2", xrandr_bindings),
    PORTABLE_LIBRARY("libXfixes.so.3", xfixes_bindings),
    PORTABLE_LIBRARY("libXcursor.so.1", xcursor_bindings),
    PORTABLE_LIBRARY("libXss.so.1", xss_bindings),
};

// Fills the library's slots only when it holds every one of its functions: a library too old for
// one of them is treated as absent rather than half used.
static void portable_library_open(const PortableLibrary *library) {
  void *handle = dlopen(library->file, RTLD_NOW | RTLD_LOCAL);
  if (handle == 0) return;
  for (int i = 0; i < library->count; i++)
    if (dlsym(handle, library->bindings[i].name) == 0) return;
  for (int i = 0; i < library->count; i++) *library->bindings[i].slot = dlsym(handle, library->bindings[i].name);
}

// Runs before main, before any of these functions can be called.
__attribute__((constructor)) static void portable_libraries_open(void) {
  for (const PortableLibrary &library : portable_libraries) portable_library_open(&library);
}

// SDL's Wayland and KMS/DRM video drivers are left out (their libraries would be needed at start):
// a Wayland desktop is reached through its X server. The records stand in for SDL's own driver
// entries; a null create function makes SDL pass on to the next driver.
struct SdlVideoDriverEntry {
  const char *name;
  const char *description;
  void *(*create)(void);
  void *unused[3];
};
static void *video_driver_absent(void) { return 0; }
extern "C" {
SdlVideoDriverEntry Wayland_bootstrap = {"wayland", "left out of the portable build", video_driver_absent, {}};
SdlVideoDriverEntry KMSDRM_bootstrap = {"kmsdrm", "left out of the portable build", video_driver_absent, {}};
}
