// win_pbuffer.cpp -- WGL pixel buffers bound as textures: the render targets' off-screen buffers on Windows
#include <windows.h>
#include "platform/platform.h"
#include "platform/win32/win_local.h"
#include "gfx/gl.h"
#include <GL/wglext.h>
#include <stdlib.h>

// The pbuffer and render-texture entry points, fetched once each and kept for the run; all nine
// must be there, though only some are called.
enum {
  WGL_CREATE_PBUFFER,
  WGL_GET_PBUFFER_DC,
  WGL_RELEASE_PBUFFER_DC,
  WGL_DESTROY_PBUFFER,
  WGL_QUERY_PBUFFER,
  WGL_BIND_TEX_IMAGE,
  WGL_RELEASE_TEX_IMAGE,
  WGL_SET_PBUFFER_ATTRIB,
  WGL_CHOOSE_PIXEL_FORMAT,
  WGL_ENTRY_COUNT
};

static const char *const wgl_entry_names[WGL_ENTRY_COUNT] = {
    "wglCreatePbufferARB",      // WGL_CREATE_PBUFFER
    "wglGetPbufferDCARB",       // WGL_GET_PBUFFER_DC
    "wglReleasePbufferDCARB",   // WGL_RELEASE_PBUFFER_DC
    "wglDestroyPbufferARB",     // WGL_DESTROY_PBUFFER
    "wglQueryPbufferARB",       // WGL_QUERY_PBUFFER
    "wglBindTexImageARB",       // WGL_BIND_TEX_IMAGE
    "wglReleaseTexImageARB",    // WGL_RELEASE_TEX_IMAGE
    "wglSetPbufferAttribARB",   // WGL_SET_PBUFFER_ATTRIB
    "wglChoosePixelFormatARB",  // WGL_CHOOSE_PIXEL_FORMAT
};

static void *wgl_entry[WGL_ENTRY_COUNT];

// A pbuffer with the context that draws into it.
struct WinPbuffer {
  HPBUFFERARB pbuffer;
  HGLRC context;
};

// What the buffers' pixel format must offer: drawn by GL into a single-buffered pbuffer whose
// colour binds as an RGBA texture, with a 24-bit depth buffer. A driver's
// first choice may have no depth buffer at all, and the scenes in the buffers hide geometry by depth.
static const int pbuffer_format_wanted[] = {
    WGL_SUPPORT_OPENGL_ARB, 1,
    WGL_DRAW_TO_PBUFFER_ARB, 1,
    WGL_BIND_TO_TEXTURE_RGBA_ARB, 1,
    WGL_DOUBLE_BUFFER_ARB, 0,
    WGL_DEPTH_BITS_ARB, 24,
    0,
};

// 1 when every entry point is at hand; only empty ones are fetched.
static int pbuffer_entry_points_load(void) {
  for (int i = 0; i < WGL_ENTRY_COUNT; i++) {
    if (wgl_entry[i] == NULL) wgl_entry[i] = (void *)wglGetProcAddress(wgl_entry_names[i]);
    if (wgl_entry[i] == NULL) return 0;
  }
  return 1;
}

// The first pixel format the driver offers for the buffers; 0 when there is none.
static int pbuffer_format_choose(void) {
  int format = 0;
  UINT found = 0;
  PFNWGLCHOOSEPIXELFORMATARBPROC choose = (PFNWGLCHOOSEPIXELFORMATARBPROC)wgl_entry[WGL_CHOOSE_PIXEL_FORMAT];
  if (!choose(window_dc, pbuffer_format_wanted, NULL, 1, &format, &found) || found == 0) return 0;
  return format;
}

// The buffer's image is an RGBA 2-D texture, with mipmap levels when asked for.
static void pbuffer_attributes(int *list, int mipmapped) {
  const int attributes[] = {
      WGL_TEXTURE_FORMAT_ARB, WGL_TEXTURE_RGBA_ARB,
      WGL_TEXTURE_TARGET_ARB, WGL_TEXTURE_2D_ARB,
      WGL_MIPMAP_TEXTURE_ARB, mipmapped ? 1 : 0,
      0,
  };
  for (size_t i = 0; i < sizeof attributes / sizeof attributes[0]; i++) list[i] = attributes[i];
}

GlBuffer gl_buffer_create(int width, int height, int mipmapped) {
  if (window_dc == NULL || !pbuffer_entry_points_load()) return NULL;
  int format = pbuffer_format_choose(), attributes[7];
  if (format == 0) return NULL;
  pbuffer_attributes(attributes, mipmapped);
  HPBUFFERARB pbuffer = ((PFNWGLCREATEPBUFFERARBPROC)wgl_entry[WGL_CREATE_PBUFFER])(window_dc, format, width,
                                                                                    height, attributes);
  if (pbuffer == NULL) return NULL;
  WinPbuffer *buffer = (WinPbuffer *)calloc(1, sizeof(WinPbuffer));
  if (buffer == NULL) return NULL;
  buffer->pbuffer = pbuffer;
  buffer->context = window_context_shared(((PFNWGLGETPBUFFERDCARBPROC)wgl_entry[WGL_GET_PBUFFER_DC])(pbuffer));
  wglMakeCurrent(window_dc, gl_context);
  return buffer->context != NULL ? (GlBuffer)buffer : NULL;
}

int gl_buffer_make_current(GlBuffer buffer) {
  WinPbuffer *made = (WinPbuffer *)buffer;
  HDC dc = ((PFNWGLGETPBUFFERDCARBPROC)wgl_entry[WGL_GET_PBUFFER_DC])(made->pbuffer);
  return wglMakeCurrent(dc, made->context) != FALSE;
}

int gl_buffer_bind_image(GlBuffer buffer) {
  WinPbuffer *made = (WinPbuffer *)buffer;
  return ((PFNWGLBINDTEXIMAGEARBPROC)wgl_entry[WGL_BIND_TEX_IMAGE])(made->pbuffer, WGL_FRONT_LEFT_ARB) != FALSE;
}

int gl_buffer_release_image(GlBuffer buffer) {
  WinPbuffer *made = (WinPbuffer *)buffer;
  return ((PFNWGLRELEASETEXIMAGEARBPROC)wgl_entry[WGL_RELEASE_TEX_IMAGE])(made->pbuffer, WGL_FRONT_LEFT_ARB) != FALSE;
}

// The WGL extension list, by the entry point fetched on the first successful look-up.
const char *window_system_extensions(void) {
  static PFNWGLGETEXTENSIONSSTRINGEXTPROC extensions_entry;
  if (extensions_entry == NULL)
    extensions_entry = (PFNWGLGETEXTENSIONSSTRINGEXTPROC)(void *)wglGetProcAddress("wglGetExtensionsStringEXT");
  return extensions_entry != NULL ? extensions_entry() : NULL;
}
