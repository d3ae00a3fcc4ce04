// ff_texture.cpp -- the fixed-function layer's textures: every image goes to WebGL as RGBA, its base format kept
#include "platform/web/ff_local.h"
#include "platform/web/ff.h"
#include "gfx/gl.h"
#include <stdlib.h>
#include <string.h>

enum { FF_TEXTURE_NAMES = 4096 };

static unsigned char ff_texels[FF_TEXTURE_NAMES];  // FF_TEXELS_* by texture name

// The sampling GL_CLAMP needs emulated, by texture name: which axes clamp, and the filters.
struct FfSampling {
  unsigned char clamp_s, clamp_t, mag_linear, min_filter;  // min_filter: FF_MIN_*
};
enum { FF_MIN_NEAREST, FF_MIN_LINEAR, FF_MIN_MIPMAP_LINEAR, FF_MIN_OTHER };
static FfSampling ff_sampling[FF_TEXTURE_NAMES];

int ff_texture_texels(unsigned texture) { return texture < FF_TEXTURE_NAMES ? ff_texels[texture] : FF_TEXELS_RGB; }

// FF_BORDER_* of a texture: GL_CLAMP under linear filtering blends the border colour in at the
// edges, where WebGL, which has no GL_CLAMP, clamps to the edge texels.
int ff_texture_border(unsigned texture, float axes[2]) {
  if (texture >= FF_TEXTURE_NAMES) return FF_BORDER_NONE;
  const FfSampling *s = &ff_sampling[texture];
  axes[0] = s->clamp_s, axes[1] = s->clamp_t;
  if (!(s->clamp_s || s->clamp_t) || !s->mag_linear) return FF_BORDER_NONE;
  if (s->min_filter == FF_MIN_LINEAR) return FF_BORDER_LINEAR;
  return s->min_filter == FF_MIN_MIPMAP_LINEAR ? FF_BORDER_MIPMAPPED : FF_BORDER_NONE;
}

// GL's defaults for a new texture: repeated, linear magnification, nearest-mipmap-linear minification.
static FfSampling *ff_sampling_of(unsigned texture) {
  static FfSampling nowhere;
  if (texture >= FF_TEXTURE_NAMES) return &nowhere;
  return &ff_sampling[texture];
}

static void ff_sampling_note(unsigned texture, GLenum name, GLint value) {
  FfSampling *s = ff_sampling_of(texture);
  if (name == GL_TEXTURE_WRAP_S) s->clamp_s = value == GL_CLAMP;
  if (name == GL_TEXTURE_WRAP_T) s->clamp_t = value == GL_CLAMP;
  if (name == GL_TEXTURE_MAG_FILTER) s->mag_linear = value == GL_LINEAR;
  if (name == GL_TEXTURE_MIN_FILTER)
    s->min_filter = value == GL_NEAREST ? FF_MIN_NEAREST : value == GL_LINEAR ? FF_MIN_LINEAR
                  : value == GL_LINEAR_MIPMAP_LINEAR ? FF_MIN_MIPMAP_LINEAR : FF_MIN_OTHER;
}

// What the internal format keeps of an image: colour, colour and alpha, or alpha alone.
static int ff_internal_texels(GLint internal) {
  switch (internal) {
  case GL_ALPHA: case GL_ALPHA8: return FF_TEXELS_ALPHA;
  case 1: case 3: case GL_RGB: case GL_RGB8: case GL_LUMINANCE: case GL_LUMINANCE8: return FF_TEXELS_RGB;
  }
  return FF_TEXELS_RGBA;
}

// Source pixel in any of the formats the demo uploads, as RGBA.
static void ff_pixel_rgba(GLenum format, const unsigned char *p, unsigned char *out) {
  switch (format) {
  case GL_ALPHA: out[0] = out[1] = out[2] = 0, out[3] = p[0]; return;
  case GL_LUMINANCE: out[0] = out[1] = out[2] = p[0], out[3] = 255; return;
  case GL_LUMINANCE_ALPHA: out[0] = out[1] = out[2] = p[0], out[3] = p[1]; return;
  case GL_RGB: out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = 255; return;
  default: memcpy(out, p, 4); return;
  }
}

static int ff_format_bytes(GLenum format) {
  switch (format) {
  case GL_ALPHA: case GL_LUMINANCE: return 1;
  case GL_LUMINANCE_ALPHA: return 2;
  case GL_RGB: return 3;
  }
  return 4;
}

// The image as the internal format keeps it: RGB formats read alpha 1, alpha formats colour 0.
static void ff_texel_keep(int texels, unsigned char *rgba) {
  if (texels == FF_TEXELS_RGB) rgba[3] = 255;
  if (texels == FF_TEXELS_ALPHA) rgba[0] = rgba[1] = rgba[2] = 0;
}

// A malloc'd RGBA copy of the image, read with the unpack row length and alignment in force.
static unsigned char *ff_image_rgba(int width, int height, GLenum format, const void *pixels, int texels) {
  unsigned char *rgba = (unsigned char *)malloc((size_t)width * height * 4);
  if (rgba == NULL) return NULL;
  const FfPixelStore *store = &ff->client.pixels;
  int bytes = ff_format_bytes(format);
  int row_pixels = store->unpack_row_length > 0 ? store->unpack_row_length : width;
  int align = store->unpack_alignment > 0 ? store->unpack_alignment : 1;
  size_t row_bytes = ((size_t)row_pixels * bytes + align - 1) / align * align;
  for (int y = 0; y < height; y++) {
    const unsigned char *row = (const unsigned char *)pixels + y * row_bytes;
    for (int x = 0; x < width; x++) {
      unsigned char *out = rgba + ((size_t)y * width + x) * 4;
      ff_pixel_rgba(format, row + x * bytes, out);
      ff_texel_keep(texels, out);
    }
  }
  return rgba;
}

static void ff_texture_upload(GLint level, GLint internal, int width, int height, GLenum format, const void *pixels) {
  int texels = ff_internal_texels(internal);
  ff_state_serial++;  // the texture's base format may change the shader
  if (ff->state.bound_texture < FF_TEXTURE_NAMES && level == 0) ff_texels[ff->state.bound_texture] = (unsigned char)texels;
  if (pixels == NULL) {
    ff_webgl_texture_image(level, width, height, NULL);
    return;
  }
  unsigned char *rgba = ff_image_rgba(width, height, format, pixels, texels);
  if (rgba == NULL) return;
  ff_webgl_texture_image(level, width, height, rgba);
  free(rgba);
}

extern "C" {

void glGenTextures(GLsizei count, GLuint *names) {
  ff_webgl_gen_textures(count, names);
  for (int i = 0; i < count; i++) {
    FfSampling *s = ff_sampling_of(names[i]);
    s->clamp_s = s->clamp_t = 0, s->mag_linear = 1, s->min_filter = FF_MIN_OTHER;
  }
}

void glBindTexture(GLenum target, GLuint texture) {
  if (target != GL_TEXTURE_2D) return;
  ff->state.bound_texture = texture;
  ff_state_serial++;
  ff_webgl_texture_bind(texture);
}

// GL_CLAMP becomes clamping to the edge, its border blended in by the shader where filtering
// reaches it; the automatic mipmaps are built when a buffer image is bound.
void glTexParameteri(GLenum target, GLenum name, GLint value) {
  if (target != GL_TEXTURE_2D || name == GL_GENERATE_MIPMAP_SGIS) return;
  ff_flush();
  ff_sampling_note(ff->state.bound_texture, name, value);
  ff_state_serial++;
  if (value == GL_CLAMP) value = GL_CLAMP_TO_EDGE;
  ff_webgl_texture_bind(ff->state.bound_texture);
  ff_webgl_texture_parameter(name, value);
}

void glTexParameterf(GLenum target, GLenum name, GLfloat value) { glTexParameteri(target, name, (GLint)value); }

void glTexImage2D(GLenum target, GLint level, GLint internal, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const void *pixels) {
  if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE) return;
  ff_flush();
  ff_webgl_texture_bind(ff->state.bound_texture);
  ff_texture_upload(level, internal, width, height, format, pixels);
}

// A part of the base image, as the texture's texels keep it.
void glTexSubImage2D(GLenum target, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                     GLenum type, const void *pixels) {
  if (target != GL_TEXTURE_2D || level != 0 || type != GL_UNSIGNED_BYTE || pixels == NULL) return;
  ff_flush();
  ff_webgl_texture_bind(ff->state.bound_texture);
  unsigned char *rgba = ff_image_rgba(width, height, format, pixels, ff_texture_texels(ff->state.bound_texture));
  if (rgba == NULL) return;
  ff_webgl_texture_part(x, y, width, height, rgba);
  free(rgba);
}

// The frame from the corner, as RGB bytes: what the demo reads back.
void glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum type, void *pixels) {
  if (x != 0 || y != 0 || format != GL_RGB || type != GL_UNSIGNED_BYTE) return;
  ff_read_pixels_rgb(width, height, (unsigned char *)pixels);
}

// The base image as given (the demo's images have power-of-two sides), the smaller levels made by WebGL.
GLint gluBuild2DMipmaps(GLenum target, GLint internal, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void *pixels) {
  if (target != GL_TEXTURE_2D || type != GL_UNSIGNED_BYTE) return GL_INVALID_ENUM;
  ff_flush();
  ff_webgl_texture_bind(ff->state.bound_texture);
  ff_texture_upload(0, internal, width, height, format, pixels);
  ff_webgl_generate_mipmap();
  return 0;
}

}  // extern "C"
