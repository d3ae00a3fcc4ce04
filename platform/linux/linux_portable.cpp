// linux_portable.cpp -- the portable build's optional libraries: opened at start when present, else stand-ins answer for them
//
// The portable folder needs only glibc, libGL, libGLU, libX11 and libXext. The sound servers'
// client libraries, ALSA, libsamplerate and the X extensions SDL uses are looked up here before
// main. Each function of theirs that the program calls is defined here as a jump through a slot:
// the slot holds the library's own function when the whole library was found, and otherwise the
// stand-in its row names, which answers as the library does when it has nothing to give (each
// out-parameter set, each count zero, each string a real one), so the callers go without it as
// they do on a machine with no sound server or no such X extension. The five libraries it cannot
// do without are linked as usual: where one is missing, the system's loader names it in one line
// and the program exits with code 127 before it starts.
#include <dlfcn.h>

// --- the stand-ins' answers, for the functions whose only result is their return value. An
// answer reaches the caller in the return register, whatever the function's type ---
extern "C" {
// null, 0 or false: no object made, nothing found, nothing to free
__attribute__((visibility("hidden"))) long portable_answer_null(void) { return 0; }
// -1, a negative error code: the call failed
__attribute__((visibility("hidden"))) long portable_answer_failed(void) { return -1; }
// 1, X's BadRequest: the server does not have the extension
__attribute__((visibility("hidden"))) long portable_answer_bad_request(void) { return 1; }
}

// --- the tables: one row a function, ROW with the stand-in's answer, OWN where the function has a
// stand-in of its own below ---

// libpulse.so.0: the demo's own stream and SDL's PulseAudio driver. Each asks for a main loop
// first (pa_threaded_mainloop_new, pa_mainloop_new), is answered null and gives up on the server.
#define PULSE_FUNCTIONS(ROW, OWN)                                                                   \
  OWN(pa_channel_map_init_auto) ROW(pa_context_connect, failed)                                     \
  ROW(pa_context_disconnect, null) ROW(pa_context_get_server_info, null)                            \
  ROW(pa_context_get_sink_info_by_index, null) ROW(pa_context_get_sink_info_list, null)             \
  ROW(pa_context_get_source_info_by_index, null) ROW(pa_context_get_source_info_list, null)         \
  OWN(pa_context_get_state) ROW(pa_context_new, null) ROW(pa_context_rttime_new, null)              \
  ROW(pa_context_rttime_restart, null) ROW(pa_context_set_state_callback, null)                     \
  ROW(pa_context_set_subscribe_callback, null) ROW(pa_context_subscribe, null)                      \
  ROW(pa_context_unref, null) OWN(pa_get_library_version) ROW(pa_mainloop_free, null)               \
  ROW(pa_mainloop_get_api, null) OWN(pa_mainloop_iterate) ROW(pa_mainloop_new, null)                \
  ROW(pa_mainloop_quit, null) OWN(pa_mainloop_run) OWN(pa_operation_get_state)                      \
  ROW(pa_operation_unref, null) ROW(pa_rtclock_now, null) OWN(pa_stream_begin_write)                \
  ROW(pa_stream_cancel_write, failed) ROW(pa_stream_connect_playback, failed)                       \
  ROW(pa_stream_connect_record, failed) ROW(pa_stream_cork, null)                                   \
  ROW(pa_stream_disconnect, failed) ROW(pa_stream_drop, failed) ROW(pa_stream_flush, null)          \
  OWN(pa_stream_get_state) OWN(pa_stream_get_time) ROW(pa_stream_new, null)                         \
  OWN(pa_stream_peek) ROW(pa_stream_readable_size, null)                                            \
  ROW(pa_stream_set_latency_update_callback, null) ROW(pa_stream_set_state_callback, null)          \
  ROW(pa_stream_set_write_callback, null) ROW(pa_stream_unref, null)                                \
  ROW(pa_stream_update_timing_info, null) ROW(pa_stream_writable_size, null)                        \
  ROW(pa_stream_write, failed) ROW(pa_threaded_mainloop_free, null)                                 \
  ROW(pa_threaded_mainloop_get_api, null) ROW(pa_threaded_mainloop_lock, null)                      \
  ROW(pa_threaded_mainloop_new, null) ROW(pa_threaded_mainloop_signal, null)                        \
  ROW(pa_threaded_mainloop_start, failed) ROW(pa_threaded_mainloop_stop, null)                      \
  ROW(pa_threaded_mainloop_unlock, null) ROW(pa_threaded_mainloop_wait, null)

// libpipewire-0.3.so.0: the demo's own stream, which asks for a thread loop first
// (pw_thread_loop_new), is answered null and gives up on the server.
#define PIPEWIRE_FUNCTIONS(ROW, OWN)                                                                \
  ROW(pw_context_connect, null) ROW(pw_context_destroy, null) ROW(pw_context_new, null)             \
  ROW(pw_core_disconnect, failed) ROW(pw_init, null) ROW(pw_properties_new, null)                   \
  ROW(pw_stream_add_listener, null) ROW(pw_stream_connect, failed)                                  \
  ROW(pw_stream_dequeue_buffer, null) ROW(pw_stream_destroy, null)                                  \
  ROW(pw_stream_flush, failed) OWN(pw_stream_get_state) OWN(pw_stream_get_time_n)                   \
  ROW(pw_stream_new, null) ROW(pw_stream_queue_buffer, failed)                                      \
  ROW(pw_stream_set_active, failed) ROW(pw_thread_loop_destroy, null)                               \
  ROW(pw_thread_loop_get_loop, null) ROW(pw_thread_loop_lock, null)                                 \
  ROW(pw_thread_loop_new, null) ROW(pw_thread_loop_signal, null)                                    \
  ROW(pw_thread_loop_start, failed) ROW(pw_thread_loop_stop, null)                                  \
  ROW(pw_thread_loop_timed_wait, failed) ROW(pw_thread_loop_unlock, null)

// libasound.so.2: SDL's ALSA driver, which lists no device (snd_device_name_hint fails) and
// opens none (snd_pcm_open fails).
#define ALSA_FUNCTIONS(ROW, OWN)                                                                    \
  ROW(snd_device_name_free_hint, failed) ROW(snd_device_name_get_hint, null)                        \
  OWN(snd_device_name_hint) OWN(snd_pcm_chmap_print) ROW(snd_pcm_close, failed)                     \
  ROW(snd_pcm_get_chmap, null) ROW(snd_pcm_hw_params, failed)                                       \
  ROW(snd_pcm_hw_params_any, failed) ROW(snd_pcm_hw_params_copy, null)                              \
  OWN(snd_pcm_hw_params_get_buffer_size) OWN(snd_pcm_hw_params_get_channels)                        \
  ROW(snd_pcm_hw_params_set_access, failed) ROW(snd_pcm_hw_params_set_channels, failed)             \
  ROW(snd_pcm_hw_params_set_format, failed) OWN(snd_pcm_hw_params_set_period_size_near)             \
  OWN(snd_pcm_hw_params_set_periods_first) OWN(snd_pcm_hw_params_set_periods_min)                   \
  OWN(snd_pcm_hw_params_set_rate_near) ROW(snd_pcm_hw_params_sizeof, null)                          \
  ROW(snd_pcm_nonblock, failed) OWN(snd_pcm_open) ROW(snd_pcm_readi, failed)                        \
  ROW(snd_pcm_recover, failed) ROW(snd_pcm_reset, failed) ROW(snd_pcm_sw_params, failed)            \
  ROW(snd_pcm_sw_params_current, failed) ROW(snd_pcm_sw_params_set_avail_min, failed)               \
  ROW(snd_pcm_sw_params_set_start_threshold, failed) ROW(snd_pcm_sw_params_sizeof, null)            \
  ROW(snd_pcm_wait, failed) ROW(snd_pcm_writei, failed) OWN(snd_strerror)

// libsamplerate.so.0: SDL's resampler when one is asked for; without it SDL's own resamples.
#define SAMPLERATE_FUNCTIONS(ROW, OWN)                                                              \
  ROW(src_delete, null) OWN(src_new) OWN(src_process) ROW(src_reset, failed) OWN(src_simple)        \
  OWN(src_strerror)

// The X extensions of SDL's X11 driver: each one's query answers that the server lacks it, and
// SDL goes without it.
#define XI_FUNCTIONS(ROW, OWN)  /* libXi.so.6: input devices */                                     \
  ROW(XIBarrierReleasePointer, null) ROW(XIFreeDeviceInfo, null) OWN(XIGetClientPointer)            \
  OWN(XIGetSelectedEvents) OWN(XIGrabTouchBegin) OWN(XIQueryDevice) OWN(XIQueryVersion)             \
  ROW(XISelectEvents, bad_request) ROW(XIUngrabTouchBegin, bad_request)                             \
  ROW(XIWarpPointer, null)
#define XRANDR_FUNCTIONS(ROW, OWN)  /* libXrandr.so.2: outputs and display modes */                 \
  OWN(XRRConfigCurrentConfiguration) ROW(XRRConfigCurrentRate, null) OWN(XRRConfigRates)            \
  OWN(XRRConfigSizes) ROW(XRRFreeCrtcInfo, null) ROW(XRRFreeOutputInfo, null)                       \
  ROW(XRRFreeScreenConfigInfo, null) ROW(XRRFreeScreenResources, null)                              \
  ROW(XRRGetCrtcInfo, null) ROW(XRRGetOutputInfo, null) ROW(XRRGetOutputPrimary, null)              \
  OWN(XRRGetOutputProperty) ROW(XRRGetScreenInfo, null) ROW(XRRGetScreenResources, null)            \
  ROW(XRRGetScreenResourcesCurrent, null) OWN(XRRGetScreenSizeRange)                                \
  OWN(XRRListOutputProperties) OWN(XRRQueryExtension) ROW(XRRQueryOutputProperty, null)             \
  OWN(XRRQueryVersion) ROW(XRRSelectInput, null) ROW(XRRSetCrtcConfig, bad_request)                 \
  ROW(XRRSetScreenConfigAndRate, bad_request) ROW(XRRSetScreenSize, null)
#define XFIXES_FUNCTIONS(ROW, OWN)  /* libXfixes.so.3: pointer barriers */                          \
  ROW(XFixesCreatePointerBarrier, null) ROW(XFixesDestroyPointerBarrier, null)                      \
  OWN(XFixesQueryVersion)
#define XCURSOR_FUNCTIONS(ROW, OWN)  /* libXcursor.so.1: cursor images */                           \
  ROW(XcursorImageCreate, null) ROW(XcursorImageDestroy, null)                                      \
  ROW(XcursorImageLoadCursor, null)
#define XSS_FUNCTIONS(ROW, OWN)  /* libXss.so.1: the screen saver */                                \
  OWN(XScreenSaverQueryExtension) OWN(XScreenSaverQueryVersion) ROW(XScreenSaverSuspend, null)

// --- the stand-ins of their own: the functions that give more than their return value (an
// out-parameter, a count, a string) answer as the library does when it has nothing, every
// out-parameter set. Their types are spelled out here so that no library header is needed: a
// display, a context or a stream is a pointer, an X resource ID an unsigned long ---
namespace {
const int x_bad_request = 1;              // X's BadRequest: the server does not have the extension
const int pulse_operation_cancelled = 2;  // pa_operation_state: it will never be done
const int pulse_context_failed = 5;       // pa_context_state: the connection failed
const int pulse_stream_failed = 3;        // pa_stream_state: the stream failed
const int pipewire_stream_error = -1;     // pw_stream_state: the stream is in error
const int no_such_entry = -2;             // -ENOENT: no such device or library
// pa_channel_map: a count of channels and their positions; -1 is PA_CHANNEL_POSITION_INVALID.
struct PulseChannelMap {
  unsigned char channels;
  int map[32];
};
// libsamplerate's SRC_DATA: the buffers and the frames each used.
struct SamplerateData {
  const float *data_in;
  float *data_out;
  long input_frames, output_frames, input_frames_used, output_frames_gen;
  int end_of_input;
  double src_ratio;
};
// XIGrabModifiers: a modifier state and whether grabbing it failed.
struct XiGrabModifiers {
  int modifiers, status;
};
// Sets *out to value where the caller asked for it.
template <typename T> void answer(T *out, T value) {
  if (out != nullptr) *out = value;
}
}  // namespace

extern "C" {
#define STAND_IN __attribute__((visibility("hidden")))
// libpulse: no channel map, no version beyond none, no loop, no operation, no stream.
STAND_IN PulseChannelMap *portable_missing_pa_channel_map_init_auto(PulseChannelMap *map, unsigned, int) {
  map->channels = 0;
  for (int &position : map->map) position = -1;
  return nullptr;
}
STAND_IN int portable_missing_pa_context_get_state(void *) { return pulse_context_failed; }
STAND_IN const char *portable_missing_pa_get_library_version(void) { return "0.0.0 (PulseAudio library not found)"; }
STAND_IN int portable_missing_pa_mainloop_iterate(void *, int, int *retval) {
  answer(retval, -1);
  return -1;
}
STAND_IN int portable_missing_pa_mainloop_run(void *, int *retval) {
  answer(retval, -1);
  return -1;
}
STAND_IN int portable_missing_pa_operation_get_state(void *) { return pulse_operation_cancelled; }
STAND_IN int portable_missing_pa_stream_begin_write(void *, void **data, unsigned long *bytes) {
  answer(data, (void *)nullptr);
  answer(bytes, 0ul);
  return -1;
}
STAND_IN int portable_missing_pa_stream_get_state(void *) { return pulse_stream_failed; }
STAND_IN int portable_missing_pa_stream_get_time(void *, unsigned long long *microseconds) {
  answer(microseconds, 0ull);
  return -1;
}
STAND_IN int portable_missing_pa_stream_peek(void *, const void **data, unsigned long *bytes) {
  answer(data, (const void *)nullptr);
  answer(bytes, 0ul);
  return -1;
}

// libpipewire: the stream is in error, and says why; its time is all zeros.
STAND_IN int portable_missing_pw_stream_get_state(void *, const char **error) {
  answer(error, "PipeWire library not found");
  return pipewire_stream_error;
}
STAND_IN int portable_missing_pw_stream_get_time_n(void *, void *time, unsigned long size) {
  if (time != nullptr) __builtin_memset(time, 0, size);
  return no_such_entry;
}

// libasound: no device hints, no device, no parameter; the error text says why.
STAND_IN int portable_missing_snd_device_name_hint(int, const char *, void ***hints) {
  answer(hints, (void **)nullptr);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_chmap_print(const void *, unsigned long size, char *text) {
  if (text != nullptr && size > 0) text[0] = 0;
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_hw_params_get_buffer_size(const void *, unsigned long *frames) {
  answer(frames, 0ul);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_hw_params_get_channels(const void *, unsigned *channels) {
  answer(channels, 0u);
  return no_such_entry;
}
// The value asked for is left as it came, as the library leaves it on a failure; the direction is
// set to exact.
STAND_IN int portable_missing_snd_pcm_hw_params_set_period_size_near(void *, void *, unsigned long *, int *direction) {
  answer(direction, 0);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_hw_params_set_periods_first(void *, void *, unsigned *, int *direction) {
  answer(direction, 0);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_hw_params_set_periods_min(void *, void *, unsigned *, int *direction) {
  answer(direction, 0);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_hw_params_set_rate_near(void *, void *, unsigned *, int *direction) {
  answer(direction, 0);
  return no_such_entry;
}
STAND_IN int portable_missing_snd_pcm_open(void **pcm, const char *, int, int) {
  answer(pcm, (void *)nullptr);
  return no_such_entry;
}
STAND_IN const char *portable_missing_snd_strerror(int) { return "ALSA library not found"; }

// libsamplerate: no converter; nothing converted; the error text says why.
STAND_IN void *portable_missing_src_new(int, int, int *error) {
  answer(error, 1);
  return nullptr;
}
STAND_IN int portable_missing_src_process(void *, SamplerateData *data) {
  if (data != nullptr) data->input_frames_used = data->output_frames_gen = 0;
  return 1;
}
STAND_IN int portable_missing_src_simple(SamplerateData *data, int, int) {
  return portable_missing_src_process(nullptr, data);
}
STAND_IN const char *portable_missing_src_strerror(int) { return "libsamplerate not found"; }

// libXi: version 0.0, no client pointer, no device, no selected event, no grab.
STAND_IN int portable_missing_XIGetClientPointer(void *, unsigned long, int *device) {
  answer(device, 0);
  return 0;
}
STAND_IN void *portable_missing_XIGetSelectedEvents(void *, unsigned long, int *masks) {
  answer(masks, 0);
  return nullptr;
}
STAND_IN int portable_missing_XIGrabTouchBegin(void *, int, unsigned long, int, void *, int count,
                                               XiGrabModifiers *modifiers) {
  for (int i = 0; modifiers != nullptr && i < count; i++) modifiers[i].status = x_bad_request;
  return x_bad_request;
}
STAND_IN void *portable_missing_XIQueryDevice(void *, int, int *devices) {
  answer(devices, 0);
  return nullptr;
}
STAND_IN int portable_missing_XIQueryVersion(void *, int *major, int *minor) {
  answer(major, 0);
  answer(minor, 0);
  return x_bad_request;
}

// libXrandr: no extension, version 0.0, no size, rate, property or output.
STAND_IN unsigned short portable_missing_XRRConfigCurrentConfiguration(void *, unsigned short *rotation) {
  answer(rotation, (unsigned short)0);
  return 0;
}
STAND_IN short *portable_missing_XRRConfigRates(void *, int, int *rates) {
  answer(rates, 0);
  return nullptr;
}
STAND_IN void *portable_missing_XRRConfigSizes(void *, int *sizes) {
  answer(sizes, 0);
  return nullptr;
}
STAND_IN int portable_missing_XRRGetOutputProperty(void *, unsigned long, unsigned long, long, long, int, int,
                                                   unsigned long, unsigned long *type, int *format,
                                                   unsigned long *items, unsigned long *bytes_after,
                                                   unsigned char **value) {
  answer(type, 0ul);
  answer(format, 0);
  answer(items, 0ul);
  answer(bytes_after, 0ul);
  answer(value, (unsigned char *)nullptr);
  return x_bad_request;
}
STAND_IN int portable_missing_XRRGetScreenSizeRange(void *, unsigned long, int *min_width, int *min_height,
                                                    int *max_width, int *max_height) {
  answer(min_width, 0);
  answer(min_height, 0);
  answer(max_width, 0);
  answer(max_height, 0);
  return 0;
}
STAND_IN unsigned long *portable_missing_XRRListOutputProperties(void *, unsigned long, int *properties) {
  answer(properties, 0);
  return nullptr;
}
STAND_IN int portable_missing_XRRQueryExtension(void *, int *event_base, int *error_base) {
  answer(event_base, 0);
  answer(error_base, 0);
  return 0;
}
STAND_IN int portable_missing_XRRQueryVersion(void *, int *major, int *minor) {
  answer(major, 0);
  answer(minor, 0);
  return 0;
}

// libXfixes and libXss: no extension, version 0.0.
STAND_IN int portable_missing_XFixesQueryVersion(void *, int *major, int *minor) {
  answer(major, 0);
  answer(minor, 0);
  return 0;
}
STAND_IN int portable_missing_XScreenSaverQueryExtension(void *, int *event_base, int *error_base) {
  answer(event_base, 0);
  answer(error_base, 0);
  return 0;
}
STAND_IN int portable_missing_XScreenSaverQueryVersion(void *, int *major, int *minor) {
  answer(major, 0);
  answer(minor, 0);
  return 0;
}
}

// --- each function: its slot, first holding its stand-in, and its name jumping through the slot
// with the caller's arguments untouched (variadic ones included). The jump is written in the
// assembler of the machine built for, as a whole function in a section of its own (which the
// linker drops where nothing calls it): the compiler would add a frame around it, and on aarch64
// GCC has no naked functions. On aarch64, x16 is the register the procedure call standard leaves
// to such veneers, and the jump opens with BTI's landing pad (a no-op on cores without it) ---
#if defined(__x86_64__)
#define PORTABLE_JUMP_CODE(name) "  jmp *portable_slot_" #name "(%rip)\n"
#elif defined(__aarch64__)
#define PORTABLE_JUMP_CODE(name)                                                               \
  "  hint 34\n"                                                                                \
  "  adrp x16, portable_slot_" #name "\n"                                                      \
  "  ldr x16, [x16, :lo12:portable_slot_" #name "]\n"                                          \
  "  br x16\n"
#else
#error "the portable build's jumps are written for x86-64 and aarch64 only"
#endif
#define PORTABLE_SLOT_JUMP(name, stand_in)                                                     \
  extern "C" {                                                                                 \
  __attribute__((visibility("hidden"), used)) void *portable_slot_##name = (void *)stand_in;   \
  }                                                                                            \
  __asm__(".section .text." #name ",\"ax\",%progbits\n"                                        \
          ".globl " #name "\n"                                                                 \
          ".type " #name ", %function\n" #name ":\n" PORTABLE_JUMP_CODE(name) ".size " #name   \
          ", .-" #name "\n"                                                                    \
          ".previous\n");
#define PORTABLE_JUMP(name, answer) PORTABLE_SLOT_JUMP(name, portable_answer_##answer)
#define PORTABLE_JUMP_OWN(name) PORTABLE_SLOT_JUMP(name, portable_missing_##name)
PULSE_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
PIPEWIRE_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
ALSA_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
SAMPLERATE_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
XI_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
XRANDR_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
XFIXES_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
XCURSOR_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)
XSS_FUNCTIONS(PORTABLE_JUMP, PORTABLE_JUMP_OWN)

// --- the libraries, each with the slots its functions fill ---
struct PortableBinding {
  const char *name;
  void **slot;
};
#define PORTABLE_BINDING(name, ...) {#name, &portable_slot_##name},
static const PortableBinding pulse_bindings[] = {PULSE_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding pipewire_bindings[] = {PIPEWIRE_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding alsa_bindings[] = {ALSA_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding samplerate_bindings[] = {SAMPLERATE_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding xi_bindings[] = {XI_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding xrandr_bindings[] = {XRANDR_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding xfixes_bindings[] = {XFIXES_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding xcursor_bindings[] = {XCURSOR_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};
static const PortableBinding xss_bindings[] = {XSS_FUNCTIONS(PORTABLE_BINDING, PORTABLE_BINDING)};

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
