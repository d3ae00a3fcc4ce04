// linux_portable.cpp -- the portable build's optional libraries: opened at start when present, else every call fails
// The portable folder needs only glibc, libGL, libGLU, libX11 and libXext. The sound servers'
// client libraries, ALSA, libsamplerate and the X extensions SDL uses are looked up here at start:
// each of their functions the program calls is a jump through a slot that holds the library's
// own function when the whole library was found, and otherwise a stand-in that answers failure
// (null, 0 or -1, or BadRequest), so the callers fall back exactly as they do with no server.
#include <dlfcn.h>

// The stand-ins' answers; the value reaches the caller in the return register, whatever its type.
extern "C" __attribute__((visibility("hidden"))) long xmas_answer_zero(void) { return 0; }
extern "C" __attribute__((visibility("hidden"))) long xmas_answer_negative(void) { return -1; }
extern "C" __attribute__((visibility("hidden"))) long xmas_answer_bad_request(void) { return 1; }

// Every function below: its slot, and the function itself jumping through it with the caller's
// arguments untouched (variadic ones included).
#define XMAS_TRAMPOLINE(name, answer)                                                                   \
  extern "C" {                                                                                          \
  __attribute__((visibility("hidden"))) void *xmas_slot_##name = (void *)xmas_answer_##answer;          \
  __attribute__((naked)) void name(void) { __asm__("jmp *xmas_slot_" #name "(%rip)"); }                \
  }

// PulseAudio: the demo's own stream and SDL's PulseAudio driver. A missing library fails at the
// first call each makes (pa_threaded_mainloop_new or pa_mainloop_new answer null).
#define XMAS_PULSE(X)                                                                                   \
  X(pa_channel_map_init_auto, zero) X(pa_context_connect, negative) X(pa_context_disconnect, zero)     \
  X(pa_context_rttime_new, zero) X(pa_context_rttime_restart, zero) X(pa_rtclock_now, zero)             \
  X(pa_stream_update_timing_info, zero)                                                                 \
  X(pa_context_get_server_info, zero) X(pa_context_get_sink_info_by_index, zero)                       \
  X(pa_context_get_sink_info_list, zero) X(pa_context_get_source_info_by_index, zero)                  \
  X(pa_context_get_source_info_list, zero) X(pa_context_get_state, zero) X(pa_context_new, zero)       \
  X(pa_context_set_state_callback, zero) X(pa_context_set_subscribe_callback, zero)                    \
  X(pa_context_subscribe, zero) X(pa_context_unref, zero) X(pa_get_library_version, zero)              \
  X(pa_mainloop_free, zero) X(pa_mainloop_get_api, zero) X(pa_mainloop_iterate, negative)              \
  X(pa_mainloop_new, zero) X(pa_mainloop_quit, zero) X(pa_mainloop_run, negative)                      \
  X(pa_operation_get_state, zero) X(pa_operation_unref, zero) X(pa_stream_begin_write, negative)       \
  X(pa_stream_cancel_write, negative) X(pa_stream_connect_playback, negative)                          \
  X(pa_stream_connect_record, negative) X(pa_stream_cork, zero) X(pa_stream_disconnect, negative)      \
  X(pa_stream_drop, negative) X(pa_stream_flush, zero) X(pa_stream_get_state, zero)                    \
  X(pa_stream_get_time, negative) X(pa_stream_new, zero) X(pa_stream_peek, negative)                   \
  X(pa_stream_readable_size, zero) X(pa_stream_set_latency_update_callback, zero)                      \
  X(pa_stream_set_state_callback, zero) X(pa_stream_set_write_callback, zero) X(pa_stream_unref, zero) \
  X(pa_stream_writable_size, zero) X(pa_stream_write, negative) X(pa_threaded_mainloop_free, zero)     \
  X(pa_threaded_mainloop_get_api, zero) X(pa_threaded_mainloop_lock, zero)                             \
  X(pa_threaded_mainloop_new, zero) X(pa_threaded_mainloop_signal, zero)                               \
  X(pa_threaded_mainloop_start, negative) X(pa_threaded_mainloop_stop, zero)                           \
  X(pa_threaded_mainloop_unlock, zero) X(pa_threaded_mainloop_wait, zero)

// PipeWire: the demo's own stream. A missing library fails at pw_thread_loop_new (null).
#define XMAS_PIPEWIRE(X)                                                                                \
  X(pw_context_connect, zero) X(pw_context_destroy, zero) X(pw_context_new, zero)                      \
  X(pw_core_disconnect, negative) X(pw_init, zero) X(pw_properties_new, zero)                          \
  X(pw_stream_add_listener, zero) X(pw_stream_connect, negative) X(pw_stream_dequeue_buffer, zero)     \
  X(pw_stream_destroy, zero) X(pw_stream_flush, negative) X(pw_stream_get_state, negative)             \
  X(pw_stream_get_time_n, negative) X(pw_stream_new, zero) X(pw_stream_queue_buffer, negative)         \
  X(pw_stream_set_active, negative) X(pw_thread_loop_destroy, zero) X(pw_thread_loop_get_loop, zero)   \
  X(pw_thread_loop_lock, zero) X(pw_thread_loop_new, zero) X(pw_thread_loop_signal, zero)              \
  X(pw_thread_loop_start, negative) X(pw_thread_loop_stop, zero) X(pw_thread_loop_timed_wait, negative) \
  X(pw_thread_loop_unlock, zero)

// ALSA: SDL's ALSA driver. A missing library fails at snd_device_name_hint and snd_pcm_open (-1).
#define XMAS_ALSA(X)                                                                                    \
  X(snd_device_name_free_hint, negative) X(snd_device_name_get_hint, zero)                             \
  X(snd_device_name_hint, negative) X(snd_pcm_chmap_print, negative) X(snd_pcm_close, negative)        \
  X(snd_pcm_get_chmap, zero) X(snd_pcm_hw_params, negative) X(snd_pcm_hw_params_any, negative)         \
  X(snd_pcm_hw_params_copy, zero) X(snd_pcm_hw_params_get_buffer_size, negative)                       \
  X(snd_pcm_hw_params_get_channels, negative) X(snd_pcm_hw_params_set_access, negative)                \
  X(snd_pcm_hw_params_set_channels, negative) X(snd_pcm_hw_params_set_format, negative)                \
  X(snd_pcm_hw_params_set_period_size_near, negative) X(snd_pcm_hw_params_set_periods_first, negative) \
  X(snd_pcm_hw_params_set_periods_min, negative) X(snd_pcm_hw_params_set_rate_near, negative)          \
  X(snd_pcm_hw_params_sizeof, zero) X(snd_pcm_nonblock, negative) X(snd_pcm_open, negative)            \
  X(snd_pcm_readi, negative) X(snd_pcm_recover, negative) X(snd_pcm_reset, negative)                   \
  X(snd_pcm_sw_params, negative) X(snd_pcm_sw_params_current, negative)                                \
  X(snd_pcm_sw_params_set_avail_min, negative) X(snd_pcm_sw_params_set_start_threshold, negative)      \
  X(snd_pcm_sw_params_sizeof, zero) X(snd_pcm_wait, negative) X(snd_pcm_writei, negative)              \
  X(snd_strerror, zero)

// libsamplerate: SDL's resampler when asked for one; without it SDL's own resampler runs.
#define XMAS_SAMPLERATE(X)                                                                              \
  X(src_delete, zero) X(src_new, zero) X(src_process, negative) X(src_reset, negative)                 \
  X(src_simple, negative) X(src_strerror, zero)

// The X extensions SDL's X11 driver uses: each query answers "absent", so SDL goes without them.
#define XMAS_XI(X)                                                                                      \
  X(XIBarrierReleasePointer, zero) X(XIFreeDeviceInfo, zero) X(XIGetClientPointer, zero)               \
  X(XIGetSelectedEvents, zero) X(XIGrabTouchBegin, negative) X(XIQueryDevice, zero)                    \
  X(XIQueryVersion, bad_request) X(XISelectEvents, bad_request) X(XIUngrabTouchBegin, bad_request)     \
  X(XIWarpPointer, zero)
#define XMAS_XRANDR(X)                                                                                  \
  X(XRRConfigCurrentConfiguration, zero) X(XRRConfigCurrentRate, zero) X(XRRConfigRates, zero)         \
  X(XRRConfigSizes, zero) X(XRRFreeCrtcInfo, zero) X(XRRFreeOutputInfo, zero)                          \
  X(XRRFreeScreenConfigInfo, zero) X(XRRFreeScreenResources, zero) X(XRRGetCrtcInfo, zero)             \
  X(XRRGetOutputInfo, zero) X(XRRGetOutputPrimary, zero) X(XRRGetOutputProperty, bad_request)          \
  X(XRRGetScreenInfo, zero) X(XRRGetScreenResources, zero) X(XRRGetScreenResourcesCurrent, zero)       \
  X(XRRGetScreenSizeRange, zero) X(XRRListOutputProperties, zero) X(XRRQueryExtension, zero)           \
  X(XRRQueryOutputProperty, zero) X(XRRQueryVersion, zero) X(XRRSelectInput, zero)                     \
  X(XRRSetCrtcConfig, bad_request) X(XRRSetScreenConfigAndRate, bad_request) X(XRRSetScreenSize, zero)
#define XMAS_XFIXES(X)                                                                                  \
  X(XFixesCreatePointerBarrier, zero) X(XFixesDestroyPointerBarrier, zero) X(XFixesQueryVersion, zero)
#define XMAS_XCURSOR(X) X(XcursorImageCreate, zero) X(XcursorImageDestroy, zero) X(XcursorImageLoadCursor, zero)
#define XMAS_XSS(X) X(XScreenSaverQueryExtension, zero) X(XScreenSaverQueryVersion, zero) X(XScreenSaverSuspend, zero)

#define XMAS_EVERY_LIBRARY(X)                                                                           \
  XMAS_PULSE(X) XMAS_PIPEWIRE(X) XMAS_ALSA(X) XMAS_SAMPLERATE(X) XMAS_XI(X) XMAS_XRANDR(X)             \
  XMAS_XFIXES(X) XMAS_XCURSOR(X) XMAS_XSS(X)
XMAS_EVERY_LIBRARY(XMAS_TRAMPOLINE)

struct Binding {
  const char *library;
  const char *name;
  void **slot;
};

#define XMAS_BIND(library) XMAS_BIND_##library
#define XMAS_BIND_ONE(library, name) {library, #name, &xmas_slot_##name},
#define XMAS_BIND_pulse(name, answer) XMAS_BIND_ONE("libpulse.so.0", name)
#define XMAS_BIND_pipewire(name, answer) XMAS_BIND_ONE("libpipewire-0.3.so.0", name)
#define XMAS_BIND_alsa(name, answer) XMAS_BIND_ONE("libasound.so.2", name)
#define XMAS_BIND_samplerate(name, answer) XMAS_BIND_ONE("libsamplerate.so.0", name)
#define XMAS_BIND_xi(name, answer) XMAS_BIND_ONE("libXi.so.6", name)
#define XMAS_BIND_xrandr(name, answer) XMAS_BIND_ONE("libXrandr.so.2", name)
#define XMAS_BIND_xfixes(name, answer) XMAS_BIND_ONE("libXfixes.so.3", name)
#define XMAS_BIND_xcursor(name, answer) XMAS_BIND_ONE("libXcursor.so.1", name)
#define XMAS_BIND_xss(name, answer) XMAS_BIND_ONE("libXss.so.1", name)

// Grouped by library, each library's functions next to each other.
static const Binding bindings[] = {
  XMAS_PULSE(XMAS_BIND_pulse) XMAS_PIPEWIRE(XMAS_BIND_pipewire) XMAS_ALSA(XMAS_BIND_alsa)
  XMAS_SAMPLERATE(XMAS_BIND_samplerate) XMAS_XI(XMAS_BIND_xi) XMAS_XRANDR(XMAS_BIND_xrandr)
  XMAS_XFIXES(XMAS_BIND_xfixes) XMAS_XCURSOR(XMAS_BIND_xcursor) XMAS_XSS(XMAS_BIND_xss)
};
enum { BINDING_COUNT = sizeof bindings / sizeof bindings[0] };

// Returns the index past the run of bindings[first]'s library.
static int library_end(int first) {
  int end = first;
  while (end < BINDING_COUNT && bindings[end].library == bindings[first].library) end++;
  return end;
}

// Fills the slots of bindings[first, end) only when the library holds every one of them: a library
// too old for one function is treated as absent rather than half used.
static void library_open(int first, int end) {
  void *handle = dlopen(bindings[first].library, RTLD_NOW | RTLD_LOCAL);
  if (handle == 0) return;
  for (int i = first; i < end; i++)
    if (dlsym(handle, bindings[i].name) == 0) return;
  for (int i = first; i < end; i++) *bindings[i].slot = dlsym(handle, bindings[i].name);
}

// Runs before main, before any of these functions can be called.
__attribute__((constructor)) static void portable_libraries_open(void) {
  for (int first = 0; first < BINDING_COUNT; first = library_end(first)) library_open(first, library_end(first));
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
