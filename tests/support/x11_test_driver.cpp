// x11_test_driver.cpp -- for tests: finds, types into, closes and watches windows on an X display
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

static const char *const usage =
    "usage: xmas2004-test-x wait TITLE SECONDS | key WINDOW KEYSYM [COUNT] | close WINDOW |\n"
    "                       gone WINDOW SECONDS | screen | window WINDOW | resize WINDOW WIDTH HEIGHT |\n"
    "                       grab WINDOW FILE.ppm";

static int x_error_seen;

// A window that vanishes while it is being looked at is no reason to stop.
static int x_error_note(Display *display, XErrorEvent *error) {
  x_error_seen = 1;
  return 0;
}

static double monotonic_seconds(void) {
  struct timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  return now.tv_sec + now.tv_nsec * 1e-9;
}

// 1 when the window's name, as WM_NAME or as UTF-8 _NET_WM_NAME, is `title`.
static int window_named(Display *display, Window window, const char *title) {
  char *name = NULL;
  int same = XFetchName(display, window, &name) && name != NULL && strcmp(name, title) == 0;
  if (name != NULL) XFree(name);
  if (same) return 1;
  Atom type;
  int format;
  unsigned long count, after;
  unsigned char *utf8 = NULL;
  Atom net_name = XInternAtom(display, "_NET_WM_NAME", False);
  if (XGetWindowProperty(display, window, net_name, 0, 1024, False, AnyPropertyType, &type, &format, &count, &after,
                         &utf8) == Success && utf8 != NULL) {
    same = strlen(title) == count && memcmp(utf8, title, count) == 0;
    XFree(utf8);
  }
  return same;
}

// Shown and taking key presses: mapped on screen, some client listening for KeyPress on it.
static int window_listening(Display *display, Window window) {
  XWindowAttributes attributes;
  x_error_seen = 0;
  if (!XGetWindowAttributes(display, window, &attributes) || x_error_seen) return 0;
  return attributes.map_state == IsViewable && (attributes.all_event_masks & KeyPressMask);
}

// A window below `top` named `title` that is listening; 0 when there is none yet.
static Window window_search(Display *display, Window top, const char *title) {
  if (window_named(display, top, title) && window_listening(display, top)) return top;
  Window root, parent, *children = NULL;
  unsigned count = 0;
  x_error_seen = 0;
  if (!XQueryTree(display, top, &root, &parent, &children, &count) || x_error_seen) return 0;
  Window found = 0;
  for (unsigned i = 0; i < count && found == 0; i++) found = window_search(display, children[i], title);
  if (children != NULL) XFree(children);
  return found;
}

static int command_wait(Display *display, const char *title, double seconds) {
  double until = monotonic_seconds() + seconds;
  do {
    Window found = window_search(display, DefaultRootWindow(display), title);
    if (found != 0) {
      printf("0x%lx\n", found);
      return 0;
    }
    usleep(5000);
  } while (monotonic_seconds() < until);
  return 1;
}

// Gives the window the keyboard, then presses and releases the key as a keyboard would.
static int command_key(Display *display, Window window, const char *keysym_name, int count) {
  KeySym keysym = XStringToKeysym(keysym_name);
  KeyCode code = keysym != NoSymbol ? XKeysymToKeycode(display, keysym) : 0;
  if (code == 0) return 2;
  x_error_seen = 0;
  XSetInputFocus(display, window, RevertToParent, CurrentTime);
  XSync(display, False);
  Window focus;
  int revert;
  XGetInputFocus(display, &focus, &revert);
  if (x_error_seen || focus != window) return 1;
  for (int i = 0; i < count; i++) {
    XTestFakeKeyEvent(display, code, True, CurrentTime);
    XTestFakeKeyEvent(display, code, False, CurrentTime);
    XSync(display, False);
  }
  return 0;
}

// Asks the window to close as its close box would (WM_DELETE_WINDOW).
static int command_close(Display *display, Window window) {
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  x_error_seen = 0;
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XSync(display, False);
  return sent && !x_error_seen ? 0 : 1;
}

// Prints the monotonic time at which the window was first seen unmapped or destroyed.
static int command_gone(Display *display, Window window, double seconds) {
  double until = monotonic_seconds() + seconds;
  do {
    XWindowAttributes attributes;
    x_error_seen = 0;
    int known = XGetWindowAttributes(display, window, &attributes) && !x_error_seen;
    if (!known || attributes.map_state != IsViewable) {
      printf("%.6f\n", monotonic_seconds());
      return 0;
    }
    usleep(2000);
  } while (monotonic_seconds() < until);
  return 1;
}

// Prints the window's size and its place on the screen.
static int command_window(Display *display, Window window) {
  XWindowAttributes attributes;
  x_error_seen = 0;
  if (!XGetWindowAttributes(display, window, &attributes) || x_error_seen) return 1;
  int x = 0, y = 0;
  Window child;
  XTranslateCoordinates(display, window, attributes.root, 0, 0, &x, &y, &child);
  printf("%d %d %d %d\n", attributes.width, attributes.height, x, y);
  return 0;
}

// Puts the window in the screen's corner at this size, as a tiling window manager does with a
// tile; in the corner, so that all of it stays on the screen to be grabbed.
static int command_resize(Display *display, Window window, int width, int height) {
  if (width <= 0 || height <= 0) return 2;
  x_error_seen = 0;
  XMoveResizeWindow(display, window, 0, 0, (unsigned)width, (unsigned)height);
  XSync(display, False);
  return x_error_seen ? 1 : 0;
}

// Writes what the window shows now as a binary PPM, top row first.
static int command_grab(Display *display, Window window, const char *path) {
  XWindowAttributes attributes;
  x_error_seen = 0;
  if (!XGetWindowAttributes(display, window, &attributes) || x_error_seen) return 1;
  XImage *image = XGetImage(display, window, 0, 0, (unsigned)attributes.width, (unsigned)attributes.height,
                            AllPlanes, ZPixmap);
  if (image == NULL || x_error_seen) return 1;
  FILE *out = fopen(path, "wb");
  if (out == NULL) {
    XDestroyImage(image);
    return 1;
  }
  fprintf(out, "P6\n%d %d\n255\n", image->width, image->height);
  for (int y = 0; y < image->height; y++)
    for (int x = 0; x < image->width; x++) {
      unsigned long pixel = XGetPixel(image, x, y);
      unsigned char rgb[3] = {(unsigned char)((pixel & image->red_mask) >> 16),
                              (unsigned char)((pixel & image->green_mask) >> 8),
                              (unsigned char)(pixel & image->blue_mask)};
      fwrite(rgb, 1, 3, out);
    }
  XDestroyImage(image);
  return fclose(out) == 0 ? 0 : 1;
}

static int command_run(Display *display, int argc, char **argv) {
  const char *command = argv[1];
  Window window = argc > 2 ? (Window)strtoul(argv[2], NULL, 0) : 0;
  if (strcmp(command, "wait") == 0 && argc == 4) return command_wait(display, argv[2], atof(argv[3]));
  if (strcmp(command, "key") == 0 && (argc == 4 || argc == 5))
    return command_key(display, window, argv[3], argc == 5 ? atoi(argv[4]) : 1);
  if (strcmp(command, "close") == 0 && argc == 3) return command_close(display, window);
  if (strcmp(command, "gone") == 0 && argc == 4) return command_gone(display, window, atof(argv[3]));
  if (strcmp(command, "window") == 0 && argc == 3) return command_window(display, window);
  if (strcmp(command, "resize") == 0 && argc == 5) return command_resize(display, window, atoi(argv[3]), atoi(argv[4]));
  if (strcmp(command, "grab") == 0 && argc == 4) return command_grab(display, window, argv[3]);
  if (strcmp(command, "screen") == 0 && argc == 2) {
    Screen *screen = DefaultScreenOfDisplay(display);
    printf("%d %d\n", WidthOfScreen(screen), HeightOfScreen(screen));
    return 0;
  }
  fprintf(stderr, "%s\n", usage);
  return 2;
}

int main(int argc, char **argv) {
  if (argc < 2) {
    fprintf(stderr, "%s\n", usage);
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) {
    fprintf(stderr, "xmas2004-test-x: cannot open the display\n");
    return 1;
  }
  XSetErrorHandler(x_error_note);
  int code = command_run(display, argc, argv);
  fflush(stdout);
  XCloseDisplay(display);
  return code;
}
