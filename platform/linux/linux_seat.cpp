// linux_seat.cpp -- whether a Wayland desktop offers a seat (a keyboard, a pointer), asked before SDL's Wayland driver starts
#include "platform/linux/linux_local.h"
#include <dlfcn.h>
#include <string.h>
#include <wayland-client-core.h>

enum { DISPLAY_GET_REGISTRY = 1 };

// libwayland-client's calls, opened here as SDL opens the library: nothing links to it.
static struct {
  decltype(&wl_display_connect) connect;
  decltype(&wl_display_disconnect) disconnect;
  decltype(&wl_display_roundtrip) roundtrip;
  decltype(&wl_proxy_marshal_constructor) marshal_constructor;
  decltype(&wl_proxy_add_listener) add_listener;
  decltype(&wl_proxy_destroy) proxy_destroy;
  const struct wl_interface *registry_interface;
} seat_wl;

static int seat_library_open(void **library) {
  *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_LOCAL);
  if (*library == NULL) return 0;
#define SEAT_CALL(field, name) seat_wl.field = (decltype(seat_wl.field))dlsym(*library, name)
  SEAT_CALL(connect, "wl_display_connect");
  SEAT_CALL(disconnect, "wl_display_disconnect");
  SEAT_CALL(roundtrip, "wl_display_roundtrip");
  SEAT_CALL(marshal_constructor, "wl_proxy_marshal_constructor");
  SEAT_CALL(add_listener, "wl_proxy_add_listener");
  SEAT_CALL(proxy_destroy, "wl_proxy_destroy");
  SEAT_CALL(registry_interface, "wl_registry_interface");
#undef SEAT_CALL
  return seat_wl.connect && seat_wl.disconnect && seat_wl.roundtrip && seat_wl.marshal_constructor &&
         seat_wl.add_listener && seat_wl.proxy_destroy && seat_wl.registry_interface;
}

static void seat_global(void *data, struct wl_proxy *, uint32_t, const char *interface, uint32_t) {
  if (strcmp(interface, "wl_seat") == 0) *(int *)data = 1;
}
static void seat_global_remove(void *, struct wl_proxy *, uint32_t) {}
static const struct {
  void (*global)(void *, struct wl_proxy *, uint32_t, const char *, uint32_t);
  void (*global_remove)(void *, struct wl_proxy *, uint32_t);
} seat_listener = {seat_global, seat_global_remove};

// The globals the compositor lists at once: one round trip gets them all.
static int seat_listed(struct wl_display *display) {
  int seat = 0;
  struct wl_proxy *registry = seat_wl.marshal_constructor((struct wl_proxy *)display, DISPLAY_GET_REGISTRY,
                                                           seat_wl.registry_interface, NULL);
  if (registry == NULL) return 1;  // nothing known: SDL is left to it
  seat_wl.add_listener(registry, (void (**)(void))&seat_listener, &seat);
  if (seat_wl.roundtrip(display) < 0) seat = 1;
  seat_wl.proxy_destroy(registry);
  return seat;
}

int linux_wayland_seatless(void) {
  void *library = NULL;
  int seatless = 0;
  if (seat_library_open(&library)) {
    int saved = linux_stderr_mute();  // libwayland complains of a missing XDG_RUNTIME_DIR, as SDL's probe would
    struct wl_display *display = seat_wl.connect(NULL);
    linux_stderr_restore(saved);
    if (display != NULL) seatless = !seat_listed(display), seat_wl.disconnect(display);
  }
  if (library != NULL) dlclose(library);
  return seatless;
}
