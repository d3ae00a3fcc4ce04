// linux_presented.cpp -- when a Wayland compositor put each of the window's frames on the screen, from its presentation reports
#include "platform/desktop/frame_lead.h"
#include "platform/linux/linux_local.h"
#include <dlfcn.h>
#include <string.h>
#include <time.h>
#include <wayland-client-core.h>

// The compositor's presentation interface, described here as its protocol states it: the
// library that speaks Wayland is the one SDL loaded, found at run time, so nothing links to it.
extern const struct wl_interface present_feedback_interface;
// One entry per argument of the feedback request: the surface, whose interface is left null so the
// library does not check its type, then the new feedback object.
static const struct wl_interface *present_feedback_types[] = {NULL, &present_feedback_interface};
// A request's place in this list is its opcode, so the order has to agree with PRESENT_DESTROY and
// PRESENT_FEEDBACK. In "on", o is an existing object and n a new one.
static const struct wl_message present_requests[] = {{"destroy", "", NULL}, {"feedback", "on", present_feedback_types}};
static const struct wl_message present_events[] = {{"clock_id", "u", NULL}};
static const struct wl_interface present_interface = {"wp_presentation", 1, 2, present_requests, 1, present_events};
static const struct wl_interface *present_output_types[] = {NULL};
// Events are numbered by place too, and frame_listener's handlers follow the same order. The seven
// u's are the two halves of the seconds, the nanoseconds and four values the handler ignores.
static const struct wl_message present_feedback_events[] = {
    {"sync_output", "o", present_output_types}, {"presented", "uuuuuuu", NULL}, {"discarded", "", NULL}};
const struct wl_interface present_feedback_interface = {"wp_presentation_feedback", 1, 0, NULL, 3, present_feedback_events};
// The first two are opcodes of the core protocol's wl_display and wl_registry; the last two index
// present_requests.
enum { DISPLAY_GET_REGISTRY = 1, REGISTRY_BIND = 0, PRESENT_DESTROY = 0, PRESENT_FEEDBACK = 1 };

// libwayland-client's calls, as the library SDL runs on has them.
static struct {
  // decltype only reads the header's declaration, so the fields get the exact signatures without a
  // reference the linker would have to resolve.
  decltype(&wl_display_create_queue) create_queue;
  decltype(&wl_event_queue_destroy) queue_destroy;
  decltype(&wl_proxy_create_wrapper) wrapper_create;
  decltype(&wl_proxy_wrapper_destroy) wrapper_destroy;
  decltype(&wl_proxy_set_queue) set_queue;
  decltype(&wl_proxy_marshal) marshal;
  decltype(&wl_proxy_marshal_constructor) marshal_constructor;
  decltype(&wl_proxy_marshal_constructor_versioned) marshal_constructor_versioned;
  decltype(&wl_proxy_add_listener) add_listener;
  decltype(&wl_proxy_destroy) proxy_destroy;
  decltype(&wl_display_dispatch_queue_pending) dispatch_pending;
  decltype(&wl_display_roundtrip_queue) roundtrip;
  const struct wl_interface *registry_interface;
} wl;

// A frame whose presentation was asked for: its swap's end, once the swap has ended.
struct PresentedFrame {
  struct wl_proxy *feedback;  // null when the slot is free
  int64_t swap_end_us;        // -1 until the swap ended
};
// The slots are used as a ring, so this is also the most reports that can be outstanding at once.
enum { PRESENTED_WAITING = 16 };  // frames a compositor may still hold unshown

static struct wl_display *present_display;
static struct wl_surface *present_surface;
static struct wl_event_queue *present_queue;  // of this file's own: SDL's and EGL's stay untouched
// Objects made through a proxy inherit its queue, so the registry, the presentation object and
// each feedback land on present_queue because this wrapper is on it.
static struct wl_proxy *present_display_wrapper;
static struct wl_proxy *present_registry;
static struct wl_proxy *present_presentation;
static clockid_t present_clock = -1;  // the clock the compositor gives its times on
static PresentedFrame present_frames[PRESENTED_WAITING];
// The slot the next request will use; the one before it, modulo the ring, holds the latest
// request.
static int present_next;

// RTLD_NOLOAD yields a handle only if the library is already in the process, so no second copy is
// brought in. One missing symbol makes the whole open fail, and reports stay off.
static int present_library_open(void) {
  void *library = dlopen("libwayland-client.so.0", RTLD_NOW | RTLD_NOLOAD);
  if (library == NULL) return 0;
#define PRESENT_CALL(field, name) wl.field = (decltype(wl.field))dlsym(library, name)
  PRESENT_CALL(create_queue, "wl_display_create_queue");
  PRESENT_CALL(queue_destroy, "wl_event_queue_destroy");
  PRESENT_CALL(wrapper_create, "wl_proxy_create_wrapper");
  PRESENT_CALL(wrapper_destroy, "wl_proxy_wrapper_destroy");
  PRESENT_CALL(set_queue, "wl_proxy_set_queue");
  PRESENT_CALL(marshal, "wl_proxy_marshal");
  PRESENT_CALL(marshal_constructor, "wl_proxy_marshal_constructor");
  PRESENT_CALL(marshal_constructor_versioned, "wl_proxy_marshal_constructor_versioned");
  PRESENT_CALL(add_listener, "wl_proxy_add_listener");
  PRESENT_CALL(proxy_destroy, "wl_proxy_destroy");
  PRESENT_CALL(dispatch_pending, "wl_display_dispatch_queue_pending");
  PRESENT_CALL(roundtrip, "wl_display_roundtrip_queue");
  PRESENT_CALL(registry_interface, "wl_registry_interface");
#undef PRESENT_CALL
  dlclose(library);  // SDL holds it loaded
  return wl.create_queue && wl.queue_destroy && wl.wrapper_create && wl.wrapper_destroy && wl.set_queue && wl.marshal &&
         wl.marshal_constructor && wl.marshal_constructor_versioned && wl.add_listener && wl.proxy_destroy &&
         wl.dispatch_pending && wl.roundtrip && wl.registry_interface;
}

// --- the presentation interface found and its clock learnt ---

static void present_clock_id(void *, struct wl_proxy *, uint32_t clock) { present_clock = (clockid_t)clock; }
// The library treats a listener as an array of function pointers indexed by event number, hence a
// struct of nothing but pointers and the cast where it is added.
static const struct {
  void (*clock_id)(void *, struct wl_proxy *, uint32_t);
} present_listener = {present_clock_id};

// Runs for each global the compositor announces, during the first roundtrip, and binds the first
// whose name matches.
static void registry_global(void *, struct wl_proxy *registry, uint32_t name, const char *interface, uint32_t) {
  if (present_presentation != NULL || strcmp(interface, present_interface.name) != 0) return;
  // Bind's new object has no fixed type in the protocol, so its interface name and version travel
  // as arguments ahead of the new id, which the NULL stands for.
  present_presentation = wl.marshal_constructor_versioned(registry, REGISTRY_BIND, &present_interface, 1, name,
                                                          present_interface.name, 1, NULL);
  if (present_presentation != NULL) wl.add_listener(present_presentation, (void (**)(void))&present_listener, NULL);
}
static void registry_global_remove(void *, struct wl_proxy *, uint32_t) {}
static const struct {
  void (*global)(void *, struct wl_proxy *, uint32_t, const char *, uint32_t);
  void (*global_remove)(void *, struct wl_proxy *, uint32_t);
} registry_listener = {registry_global, registry_global_remove};

// --- one frame's report ---

static void frame_free(PresentedFrame *frame) {
  // This drops only the local proxy: the interface has no requests, and the compositor ends the
  // object itself with presented or discarded.
  wl.proxy_destroy(frame->feedback);
  frame->feedback = NULL;
}

// The compositor's time of presentation on the frame lead's clock: the two clocks read together.
static int64_t present_time_ours_us(uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec) {
  struct timespec theirs, ours;
  clock_gettime(present_clock, &theirs);
  clock_gettime(CLOCK_MONOTONIC, &ours);
  // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
  int64_t presented_ns = (int64_t)(((uint64_t)sec_hi << 32) | sec_lo) * 1000000000 + nsec;
  int64_t theirs_ns = (int64_t)theirs.tv_sec * 1000000000 + theirs.tv_nsec;
  int64_t ours_ns = (int64_t)ours.tv_sec * 1000000000 + ours.tv_nsec;
  // The frame's age on their clock is taken off our now. With theirs at 5.000 s, presented at
  // 4.990 s and ours at 8.000 s, the age is 10 ms and the result 7,990,000 us.
  return (ours_ns - (theirs_ns - presented_ns)) / 1000;
}

static void frame_sync_output(void *, struct wl_proxy *, struct wl_proxy *) {}
static void frame_presented(void *data, struct wl_proxy *, uint32_t sec_hi, uint32_t sec_lo, uint32_t nsec,
                            uint32_t, uint32_t, uint32_t, uint32_t) {
  PresentedFrame *frame = (PresentedFrame *)data;
  // A frame whose swap end was not recorded gives no measurement, but its slot is freed all the
  // same.
  if (frame->swap_end_us >= 0 && present_clock >= 0)
    frame_lead_presented(frame->swap_end_us, present_time_ours_us(sec_hi, sec_lo, nsec));
  frame_free(frame);
}
// A discarded frame was not shown, so it frees its slot and reports nothing to the frame lead.
static void frame_discarded(void *data, struct wl_proxy *) { frame_free((PresentedFrame *)data); }
static const struct {
  void (*sync_output)(void *, struct wl_proxy *, struct wl_proxy *);
  void (*presented)(void *, struct wl_proxy *, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t, uint32_t);
  void (*discarded)(void *, struct wl_proxy *);
} frame_listener = {frame_sync_output, frame_presented, frame_discarded};

// --- the window's side ---

void presented_open(struct wl_display *display, struct wl_surface *surface) {
  // Returning here leaves present_presentation null, which turns presented_ask and
  // presented_swapped into no-ops.
  if (display == NULL || surface == NULL || !present_library_open()) return;
  present_display = display;
  present_surface = surface;
  present_queue = wl.create_queue(display);
  present_display_wrapper = (struct wl_proxy *)wl.wrapper_create(display);
  if (present_queue == NULL || present_display_wrapper == NULL) return presented_close();
  // This has to come before the registry is requested, or the registry and all made from it would
  // deliver on the default queue.
  wl.set_queue(present_display_wrapper, present_queue);
  present_registry = wl.marshal_constructor(present_display_wrapper, DISPLAY_GET_REGISTRY, wl.registry_interface, NULL);
  if (present_registry == NULL) return presented_close();
  wl.add_listener(present_registry, (void (**)(void))&registry_listener, NULL);
  // Each roundtrip blocks until the compositor has answered everything sent so far. The bind goes
  // out from registry_global during the first, so the clock event it causes needs the second.
  wl.roundtrip(display, present_queue);  // the globals, so the interface is bound
  wl.roundtrip(display, present_queue);  // its clock
  if (present_presentation == NULL || present_clock < 0) presented_close();
}

// Call before the swap: the request applies to the surface's next commit, which the swap makes.
void presented_ask(void) {
  if (present_presentation == NULL) return;
  PresentedFrame *frame = &present_frames[present_next];
  // present_next does not advance, so the same slot is tried again at the next frame.
  if (frame->feedback != NULL) return;  // the compositor holds as many frames as are kept: none asked for
  frame->feedback = wl.marshal_constructor(present_presentation, PRESENT_FEEDBACK, &present_feedback_interface,
                                           present_surface, NULL);
  if (frame->feedback == NULL) return;
  frame->swap_end_us = -1;
  wl.add_listener(frame->feedback, (void (**)(void))&frame_listener, frame);
  present_next = (present_next + 1) % PRESENTED_WAITING;
}

void presented_swapped(int64_t swap_end_us) {
  if (present_presentation == NULL) return;
  // Steps back one slot with wrap-around: when present_next is 0, (0 + 16 - 1) % 16 gives 15.
  PresentedFrame *asked = &present_frames[(present_next + PRESENTED_WAITING - 1) % PRESENTED_WAITING];
  // If no request was made for this frame, the slot still holds an earlier one whose time is set,
  // and the test for a negative value keeps that time from being overwritten.
  if (asked->feedback != NULL && asked->swap_end_us < 0) asked->swap_end_us = swap_end_us;
  // Only events already read into the queue are handled, so this does not wait. It follows the
  // assignment so that a report already queued finds its swap end.
  wl.dispatch_pending(present_display, present_queue);  // the reports that came with the swap's events
}

// Also undoes a half-finished presented_open: each step checks for null, so it can run at any
// stage, or twice. Proxies go before the queue they are attached to.
void presented_close(void) {
  for (int i = 0; i < PRESENTED_WAITING; i++)
    if (present_frames[i].feedback != NULL) frame_free(&present_frames[i]);
  if (present_presentation != NULL) {
    // The request tells the compositor to drop its object; destroying the proxy frees only our
    // side.
    wl.marshal(present_presentation, PRESENT_DESTROY);
    wl.proxy_destroy(present_presentation);
  }
  if (present_registry != NULL) wl.proxy_destroy(present_registry);
  if (present_display_wrapper != NULL) wl.wrapper_destroy(present_display_wrapper);
  if (present_queue != NULL) wl.queue_destroy(present_queue);
  // The nulls and the -1 clock return the state to unopened, so a later presented_open starts
  // afresh and must learn the clock again.
  present_presentation = present_registry = present_display_wrapper = NULL;
  present_queue = NULL;
  present_display = NULL;
  present_surface = NULL;
  present_clock = -1;
  present_next = 0;
}
