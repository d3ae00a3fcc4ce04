// x11_close.cpp -- for tests: asks a window to close as its close box would (WM_DELETE_WINDOW)
#include <X11/Xlib.h>
#include <stdio.h>
#include <stdlib.h>

// Sends one WM_DELETE_WINDOW message to the window given on the command line; exits 0 when Xlib
// took the event, 1 when it failed, 2 on wrong usage.
int main(int argc, char **argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: xmas2004-test-close WINDOW_ID\n");
    return 2;
  }
  Display *display = XOpenDisplay(NULL);
  if (display == NULL) return 1;
  Window window = (Window)strtoul(argv[1], NULL, 0);
  XEvent event = {};
  event.xclient.type = ClientMessage;
  event.xclient.window = window;
  event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
  event.xclient.format = 32;
  event.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
  event.xclient.data.l[1] = CurrentTime;
  // With no event mask the event goes to the client that created the window; XCloseDisplay flushes
  // it out.
  Status sent = XSendEvent(display, window, False, NoEventMask, &event);
  XCloseDisplay(display);
  return sent ? 0 : 1;
}
