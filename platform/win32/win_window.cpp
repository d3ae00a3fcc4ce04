// win_window.cpp -- the start question, message boxes, the window, its WGL contexts and the message pump on Windows
#include <windows.h>
#include "platform/desktop/frame_lead.h"
#include "platform/desktop/letterbox.h"
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "platform/win32/win_local.h"
#include "platform/window_gl.h"
#include "gfx/gl.h"
#include <stdio.h>
#include <string.h>

int fullscreen_active;
double refresh_rate;

HWND main_window;
HDC window_dc;
HGLRC gl_context;
// Made by gl_context_create_shared and gl_buffer_create; deleted with the window's.
static HGLRC shared_contexts[8];
static int shared_context_count;
static int window_hidden;
static int cursor_hidden;
static int window_quit_seen;  // closed or Esc pressed since the pump last reported it
static char platform_error[256];

const char *platform_last_error(void) { return platform_error; }

void platform_error_keep(const char *what) {
  snprintf(platform_error, sizeof platform_error, "%s failed (error %lu)", what, GetLastError());
}

// Yes or No; a box closed any other way (Esc gives IDCANCEL) or failing means No, asked once.
int platform_ask_yes_no(const char *text, const char *caption) {
  return MessageBoxA(NULL, text, caption, MB_YESNO) == IDYES ? PROMPT_YES : PROMPT_NO;
}

void platform_message(const char *text, const char *caption) {
  if (window_hidden) return;  // nobody could answer a box on a hidden window
  MessageBoxA(main_window, text, caption, MB_OK);
}

int platform_display_reachable(void) { return 1; }

void window_set_hidden(int hidden) { window_hidden = hidden; }

// Close and Esc are reported by the next pump; the quit message they post is left unread.
static LRESULT CALLBACK window_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (message == WM_DESTROY || (message == WM_KEYDOWN && wparam == VK_ESCAPE)) {
    window_quit_seen = 1;
    PostQuitMessage(0);
  }
  return DefWindowProcA(window, message, wparam, lparam);
}

void window_class_register(void) {
  WNDCLASSA window_class;
  ZeroMemory(&window_class, sizeof window_class);
  window_class.style = CS_OWNDC;
  window_class.lpfnWndProc = window_proc;
  window_class.hInstance = GetModuleHandleA(NULL);
  window_class.hCursor = LoadCursorA(NULL, IDC_ARROW);
  window_class.hbrBackground = (HBRUSH)(COLOR_WINDOW + 1);
  window_class.lpszClassName = window_class_name;
  RegisterClassA(&window_class);
}

static void window_pixel_format(void) {
  PIXELFORMATDESCRIPTOR format;
  ZeroMemory(&format, sizeof format);
  format.nSize = sizeof format;
  format.nVersion = 1;
  format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
  format.iPixelType = PFD_TYPE_RGBA;
  format.cColorBits = 32;
  // At least 16 bits of depth; 24, as the Linux build's windows get, so the scenes drawn straight
  // onto the window hide their geometry alike.
  format.cDepthBits = 24;
  format.iLayerType = PFD_MAIN_PLANE;
  SetPixelFormat(window_dc, ChoosePixelFormat(window_dc, &format), &format);
}

// Older drivers name their WGL extensions in the GL list only.
static int window_wgl_lists(const char *name) {
  return window_list_names(window_system_extensions(), name) ||
         window_list_names((const char *)glGetString(GL_EXTENSIONS), name);
}

typedef BOOL(WINAPI *SwapIntervalFn)(int interval);

// Swaps wait for the display's refresh; a swap that missed its refresh is shown at once where the
// driver can tear late (-1). Without WGL_EXT_swap_control the driver's own choice stays, and the
// main loop paces.
static void window_swap_at_refresh(void) {
  if (!window_wgl_lists("WGL_EXT_swap_control")) return;
  SwapIntervalFn swap_interval = (SwapIntervalFn)(void *)wglGetProcAddress("wglSwapIntervalEXT");
  if (swap_interval == NULL) return;
  if (!window_wgl_lists("WGL_EXT_swap_control_tear") || !swap_interval(-1)) swap_interval(1);
}

enum { LETTERBOX_PREPARE, LETTERBOX_SHOW };

// Sets where the next frame is drawn, or lays the frame over the window, for the size the
// window's client area has now; in the window's own context, whichever context is current.
static void window_letterbox(int step) {
  HGLRC drawing = wglGetCurrentContext();
  HDC drawing_dc = wglGetCurrentDC();
  if (drawing != gl_context) wglMakeCurrent(window_dc, gl_context);
  RECT client;
  if (GetClientRect(main_window, &client) && client.right > 0 && client.bottom > 0) {
    if (step == LETTERBOX_SHOW) letterbox_show(client.right, client.bottom);
    else letterbox_prepare(client.right, client.bottom);
  }
  if (drawing != gl_context) wglMakeCurrent(drawing_dc, drawing);
}

// The window's placement: full screen on the switched display, a borderless window over the
// whole desktop when the display cannot switch, else a titled window with a width x height
// client area.
static WindowPlace window_place(int width, int height, int bits, int fullscreen) {
  WindowPlace place = window_place_titled(width, height);
  if (!fullscreen || window_hidden) return place;
  fullscreen_active = display_mode_set(width, height, bits);
  place = fullscreen_active ? window_place_switched(width, height) : window_place_desktop(width, height);
  if (place.covers_screen) cursor_hidden = ShowCursor(FALSE) < 0;
  return place;
}

int window_create(int width, int height, int bits, int fullscreen, const char *title) {
  fullscreen_active = 0;
  WindowPlace place = window_place(width, height, bits, fullscreen);
  DWORD style = place.style | (window_hidden ? 0 : WS_VISIBLE);
  main_window = CreateWindowExA(place.extended_style, window_class_name, title, style, place.x, place.y,
                                place.width, place.height, NULL, NULL, GetModuleHandleA(NULL), NULL);
  window_dc = main_window != NULL ? GetDC(main_window) : NULL;
  if (window_dc == NULL) {
    platform_error_keep("CreateWindowExA");
    return 0;
  }
  window_pixel_format();
  gl_context = wglCreateContext(window_dc);
  if (!wglMakeCurrent(window_dc, gl_context)) {
    platform_error_keep("wglMakeCurrent");
    return 0;
  }
  window_swap_at_refresh();
  refresh_rate = (double)GetDeviceCaps(window_dc, VREFRESH);
  window_gl_defaults();
  letterbox_init(width, height);
  window_letterbox(LETTERBOX_PREPARE);
  return 1;
}

void window_destroy(void) {
  wglMakeCurrent(NULL, NULL);
  // The window's first: in the other order the driver keeps a little of what it made for mipmaps.
  if (gl_context != NULL) wglDeleteContext(gl_context);
  gl_context = NULL;
  for (int i = 0; i < shared_context_count; i++) wglDeleteContext(shared_contexts[i]);
  shared_context_count = 0;
  if (window_dc != NULL) ReleaseDC(main_window, window_dc);
  window_dc = NULL;
  if (cursor_hidden) ShowCursor(TRUE);
  cursor_hidden = 0;
  if (main_window != NULL) DestroyWindow(main_window);
  main_window = NULL;
  display_mode_restore();
}

// Each frame begins here: the window's size may have changed since the last one.
int window_pump_messages(void) {
  MSG message;
  while (PeekMessageA(&message, NULL, 0, 0, PM_REMOVE)) {
    TranslateMessage(&message);
    DispatchMessageA(&message);
  }
  if (main_window != NULL && gl_context != NULL && IsWindow(main_window)) window_letterbox(LETTERBOX_PREPARE);
  int quit = window_quit_seen;
  window_quit_seen = 0;
  return quit;
}

void window_swap(void) {
  if (window_dc == NULL) return;
  if (letterbox_active() && IsWindow(main_window)) window_letterbox(LETTERBOX_SHOW);
  SwapBuffers(window_dc);
  frame_lead_shown();
}

// A new context on the window's device context that shares lists and textures with the window's.
HGLRC window_context_shared(HDC dc) {
  if (gl_context == NULL || shared_context_count == (int)(sizeof shared_contexts / sizeof shared_contexts[0]))
    return NULL;
  HGLRC shared = wglCreateContext(dc);
  if (shared == NULL) return NULL;
  wglShareLists(gl_context, shared);
  shared_contexts[shared_context_count++] = shared;
  return shared;
}

GlContext gl_context_create_shared(void) {
  if (window_dc == NULL) return NULL;
  HGLRC shared = window_context_shared(window_dc);
  wglMakeCurrent(window_dc, gl_context);
  return (GlContext)shared;
}

int gl_context_make_current(GlContext context) {
  if (window_dc == NULL) return 0;
  return wglMakeCurrent(window_dc, context != NULL ? (HGLRC)context : gl_context) != FALSE;
}

// WGL answers extension entry points; the GL 1.1 ones live in opengl32.dll itself.
void *gl_proc_address(const char *name) {
  PROC entry = wglGetProcAddress(name);
  if (entry == NULL || entry == (PROC)1 || entry == (PROC)2 || entry == (PROC)3 || entry == (PROC)-1)
    entry = GetProcAddress(GetModuleHandleA("opengl32.dll"), name);
  return (void *)entry;
}

void window_class_unregister(void) { UnregisterClassA(window_class_name, GetModuleHandleA(NULL)); }

void window_post_event(int kind) {
  if (main_window == NULL) return;
  if (kind == WINDOW_EVENT_CLOSE) PostMessageA(main_window, WM_CLOSE, 0, 0);
  else PostMessageA(main_window, WM_KEYDOWN, kind == WINDOW_EVENT_ESCAPE ? VK_ESCAPE : VK_SPACE, 0);
}
