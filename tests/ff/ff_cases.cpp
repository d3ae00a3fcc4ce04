// ff_cases.cpp -- small drawings through the GL 1.x calls the demo makes, drawn natively and in the browser alike
#include "tests/ff/ff_cases.h"
#include "gfx/gl.h"

static GLuint alpha_texture, checker_texture, luminance_texture, stripe_texture, veil_texture;
static GLuint case_list;

// An 8x8 alpha image: opaque and faint squares.
static void build_alpha_texture(void) {
  unsigned char texels[8 * 8];
  for (int i = 0; i < 64; i++) texels[i] = ((i / 8 + i % 8) & 1) ? 255 : 48;
  glGenTextures(1, &alpha_texture);
  glBindTexture(GL_TEXTURE_2D, alpha_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 8, 8, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
}

// A 64x64 RGBA checker of red and white with its mipmaps, to be drawn small.
static void build_checker_texture(void) {
  static unsigned char texels[64 * 64 * 4];
  for (int y = 0; y < 64; y++)
    for (int x = 0; x < 64; x++) {
      unsigned char *t = texels + (y * 64 + x) * 4;
      int white = ((x / 4) + (y / 4)) & 1;
      t[0] = 255, t[1] = t[2] = white ? 255 : 0, t[3] = 255;
    }
  glGenTextures(1, &checker_texture);
  glBindTexture(GL_TEXTURE_2D, checker_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 64, 64, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A 16x4 luminance ramp read from a wider image through the unpack row length.
static void build_luminance_texture(void) {
  unsigned char image[32 * 4];
  for (int i = 0; i < 32 * 4; i++) image[i] = (unsigned char)((i % 32) * 8);
  glGenTextures(1, &luminance_texture);
  glBindTexture(GL_TEXTURE_2D, luminance_texture);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 32);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 16, 4, 0, GL_LUMINANCE, GL_UNSIGNED_BYTE, image + 8);
  glPopClientAttrib();
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
}

// A 16x2 stripe, clear above and dashed below, mipmapped, its edges clamped with GL_CLAMP: under
// linear filtering the transparent border colour comes in at the edges and fills half of each
// 1-texel-high level.
static void build_stripe_texture(void) {
  unsigned char texels[2][16][4];
  for (int x = 0; x < 16; x++)
    for (int y = 0; y < 2; y++) {
      texels[y][x][0] = texels[y][x][1] = texels[y][x][2] = 255;
      texels[y][x][3] = (y == 1 && (x & 2) == 0) ? 255 : 0;
    }
  glGenTextures(1, &stripe_texture);
  glBindTexture(GL_TEXTURE_2D, stripe_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

// A 16x16 alpha ramp, from clear to opaque, under linear filtering: a veil of the noise layers' kind.
static void build_veil_texture(void) {
  unsigned char texels[16 * 16];
  for (int i = 0; i < 16 * 16; i++) texels[i] = (unsigned char)((i % 16) * 6 + (i / 16) * 2);
  glGenTextures(1, &veil_texture);
  glBindTexture(GL_TEXTURE_2D, veil_texture);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, 16, 16, 0, GL_ALPHA, GL_UNSIGNED_BYTE, texels);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
}

// A list that sets its own colour for one triangle and leaves the next to the caller's.
static void build_list(void) {
  case_list = glGenLists(1);
  glNewList(case_list, GL_COMPILE);
  glBegin(GL_TRIANGLES);
  glColor4f(0.2f, 0.9f, 0.3f, 1.0f);
  glVertex2f(-0.5f, -0.5f);
  glVertex2f(0.0f, -0.5f);
  glVertex2f(-0.25f, 0.0f);
  glEnd();
  glColor4f(0.9f, 0.8f, 0.1f, 1.0f);
  glEndList();
}

void ff_cases_build(void) {
  build_alpha_texture();
  build_checker_texture();
  build_luminance_texture();
  build_stripe_texture();
  build_veil_texture();
  build_list();
  glBindTexture(GL_TEXTURE_2D, 0);
}

static void quad(float x0, float y0, float x1, float y1) {
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0); glVertex2f(x0, y0);
  glTexCoord2f(1, 0); glVertex2f(x1, y0);
  glTexCoord2f(1, 1); glVertex2f(x1, y1);
  glTexCoord2f(0, 1); glVertex2f(x0, y1);
  glEnd();
}

static void backdrop(void) {
  glColor4f(0.1f, 0.2f, 0.6f, 1.0f);
  quad(-1, -1, 1, 1);
}

// Quads and triangles whose corners differ in colour, under the given shading.
static void draw_shaded(GLenum model) {
  glShadeModel(model);
  glBegin(GL_QUADS);
  glColor4f(1, 0, 0, 1); glVertex2f(-0.9f, 0.1f);
  glColor4f(0, 1, 0, 1); glVertex2f(0.9f, 0.1f);
  glColor4f(0, 0, 1, 1); glVertex2f(0.9f, 0.9f);
  glColor4f(1, 1, 1, 1); glVertex2f(-0.9f, 0.9f);
  glColor4f(1, 1, 0, 1); glVertex2f(-0.9f, -0.9f);
  glColor4f(0, 1, 1, 1); glVertex2f(0.0f, -0.9f);
  glColor4f(1, 0, 1, 1); glVertex2f(0.0f, -0.1f);
  glColor4f(0.5f, 0.5f, 0.5f, 1); glVertex2f(-0.9f, -0.1f);
  glEnd();
  glBegin(GL_TRIANGLES);
  glColor4f(1, 0.5f, 0, 1); glVertex2f(0.1f, -0.9f);
  glColor4f(0, 0.5f, 1, 1); glVertex2f(0.9f, -0.9f);
  glColor4f(0.5f, 1, 0.5f, 1); glVertex2f(0.5f, -0.1f);
  glEnd();
}

static void case_flat(void) { draw_shaded(GL_FLAT); }
static void case_smooth(void) { draw_shaded(GL_SMOOTH); }

// The vertex colour with the texture's alpha, blended over the backdrop.
static void case_alpha_modulate(void) {
  backdrop();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, alpha_texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1.0f, 0.6f, 0.1f, 0.9f);
  quad(-0.8f, -0.8f, 0.8f, 0.8f);
}

// Mipmapped checker drawn large and small; a luminance ramp under replace and modulate.
static void case_textures(void) {
  glEnable(GL_TEXTURE_2D);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glBindTexture(GL_TEXTURE_2D, checker_texture);
  glColor4f(1, 1, 1, 1);
  quad(-1, 0, 0, 1);
  quad(0.1f, 0.1f, 0.3f, 0.3f);
  glBindTexture(GL_TEXTURE_2D, luminance_texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  glColor4f(0, 1, 0, 1);
  quad(-1, -1, 1, -0.55f);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  quad(-1, -0.45f, 1, -0.05f);
}

// A cube of client arrays lit by one light whose colours come from the current colour.
static void case_colour_material(void) {
  static const float positions[6][4][3] = {
      {{-1, -1, 1}, {1, -1, 1}, {1, 1, 1}, {-1, 1, 1}},     {{1, -1, -1}, {-1, -1, -1}, {-1, 1, -1}, {1, 1, -1}},
      {{1, -1, 1}, {1, -1, -1}, {1, 1, -1}, {1, 1, 1}},     {{-1, -1, -1}, {-1, -1, 1}, {-1, 1, 1}, {-1, 1, -1}},
      {{-1, 1, 1}, {1, 1, 1}, {1, 1, -1}, {-1, 1, -1}},     {{-1, -1, -1}, {1, -1, -1}, {1, -1, 1}, {-1, -1, 1}}};
  static const float face_normals[6][3] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}};
  static float normals[6][4][3];
  for (int f = 0; f < 6; f++)
    for (int v = 0; v < 4; v++)
      for (int k = 0; k < 3; k++) normals[f][v][k] = face_normals[f][k];
  const float ambient[4] = {0.3f, 0.3f, 0.3f, 1}, diffuse[4] = {0.9f, 0.9f, 0.8f, 1}, position[4] = {0.5f, 1, 1, 0};
  glMatrixMode(GL_PROJECTION);
  gluPerspective(45.0, 1.0, 1.0, 20.0);
  glMatrixMode(GL_MODELVIEW);
  glLightfv(GL_LIGHT1, GL_AMBIENT, ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, diffuse);
  glLightfv(GL_LIGHT1, GL_POSITION, position);
  glEnable(GL_LIGHT1);
  glEnable(GL_LIGHTING);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  gluLookAt(3, 2.5, 4, 0, 0, 0, 0, 1, 0);
  glRotatef(20, 0, 1, 0);
  glEnableClientState(GL_VERTEX_ARRAY);
  glEnableClientState(GL_NORMAL_ARRAY);
  glVertexPointer(3, GL_FLOAT, 0, positions);
  glNormalPointer(GL_FLOAT, 0, normals);
  glColor4f(0.9f, 0.4f, 0.2f, 1);
  glDrawArrays(GL_QUADS, 0, 24);
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
}

// Linear fog over a floor and posts that go into the distance.
static void case_fog(void) {
  const float fog_colour[4] = {0.7f, 0.7f, 0.8f, 1};
  glMatrixMode(GL_PROJECTION);
  gluPerspective(60.0, 1.0, 1.0, 100.0);
  glMatrixMode(GL_MODELVIEW);
  glEnable(GL_FOG);
  glFogf(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_START, 2.0f);
  glFogf(GL_FOG_END, 30.0f);
  glFogfv(GL_FOG_COLOR, fog_colour);
  glBegin(GL_QUADS);
  glColor4f(0.1f, 0.5f, 0.1f, 1);
  glVertex3f(-5, -1, -1); glVertex3f(5, -1, -1); glVertex3f(5, -1, -40); glVertex3f(-5, -1, -40);
  for (int i = 0; i < 8; i++) {
    float z = -2.0f - 4.0f * i;
    glColor4f(0.8f, 0.1f, 0.1f, 1);
    glVertex3f(-2.0f, -1, z); glVertex3f(-1.5f, -1, z); glVertex3f(-1.5f, 2, z); glVertex3f(-2.0f, 2, z);
  }
  glEnd();
}

// State changed between a push and a pop is gone after the pop; so is a pushed client array.
static void case_attribute_stack(void) {
  glColor4f(0.9f, 0.9f, 0.2f, 1);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glColor4f(1, 0, 0, 1);
  glColorMask(GL_FALSE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ZERO, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glShadeModel(GL_FLAT);
  glMatrixMode(GL_PROJECTION);
  glEnableClientState(GL_COLOR_ARRAY);
  glPopClientAttrib();
  glPopAttrib();
  glBegin(GL_TRIANGLES);
  glVertex2f(-0.8f, -0.8f);
  glColor4f(0.2f, 0.4f, 1.0f, 1);
  glVertex2f(0.8f, -0.8f);
  glVertex2f(0.0f, 0.8f);
  glEnd();
  glTranslatef(0.5f, 0.5f, 0);  // the modelview matrix, as the pop brought its mode back
  glColor4f(1, 1, 1, 1);
  quad(-0.2f, -0.2f, 0.2f, 0.2f);
}

// The same list called twice; the colour it set last stays current after it.
static void case_display_list(void) {
  glColor4f(0.8f, 0.2f, 0.8f, 1);
  glCallList(case_list);
  glTranslatef(0.8f, 0.9f, 0);
  glCallList(case_list);
  glLoadIdentity();
  quad(0.3f, -0.9f, 0.9f, -0.3f);
}

// Depth test and mask, a culled back face, a colour mask and additive blending.
static void case_depth_blend(void) {
  glEnable(GL_DEPTH_TEST);
  glColor4f(0.9f, 0.1f, 0.1f, 1);
  glBegin(GL_QUADS);
  glVertex3f(-0.8f, -0.8f, 0.5f); glVertex3f(0.4f, -0.8f, 0.5f); glVertex3f(0.4f, 0.4f, 0.5f); glVertex3f(-0.8f, 0.4f, 0.5f);
  glColor4f(0.1f, 0.9f, 0.1f, 1);
  glVertex3f(-0.4f, -0.4f, -0.5f); glVertex3f(0.8f, -0.4f, -0.5f); glVertex3f(0.8f, 0.8f, -0.5f); glVertex3f(-0.4f, 0.8f, -0.5f);
  glEnd();
  glEnable(GL_CULL_FACE);
  glColor4f(1, 1, 1, 1);
  glBegin(GL_TRIANGLES);  // clockwise: culled
  glVertex3f(-0.9f, 0.9f, -0.9f); glVertex3f(-0.5f, 0.5f, -0.9f); glVertex3f(-0.9f, 0.5f, -0.9f);
  glEnd();
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glColorMask(GL_TRUE, GL_FALSE, GL_TRUE, GL_TRUE);
  glColor4f(0.5f, 0.5f, 0.9f, 0.5f);
  quad(-0.9f, -0.9f, -0.1f, -0.1f);
}

// Lines of widths 1, 1.5, 2 and 3, a band each, at slopes from flat to steep, starting at
// fractions of a pixel; the widest lines as the city draws them, fogged.
static void case_wide_lines(void) {
  static const float widths[4] = {1.0f, 1.5f, 2.0f, 3.0f};
  static const float slopes[6] = {0.0f, 0.12f, 0.45f, 1.0f, 2.5f, 40.0f};
  glMatrixMode(GL_PROJECTION);
  glOrtho(0, 160, 0, 160, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  for (int w = 0; w < 4; w++) {
    glLineWidth(widths[w]);
    glBegin(GL_LINES);
    for (int i = 0; i < 6; i++) {
      float x = 4.0f + 26.0f * i + 0.3f * w, y = 4.0f + 40.0f * w + 0.25f * i, run = slopes[i] > 1 ? 30 / slopes[i] : 20;
      glColor4f(1, 0.9f - 0.2f * w, 0.2f * i, 1);
      glVertex2f(x, y);
      glVertex2f(x + run, y + run * slopes[i]);
    }
    glEnd();
  }
}

// The clamped stripe magnified, near its size and minified to its 1-texel-high levels.
static void case_clamp_border(void) {
  backdrop();
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, stripe_texture);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glColor4f(1.0f, 0.9f, 0.6f, 1.0f);
  quad(-0.95f, 0.3f, 0.95f, 0.95f);
  quad(-0.95f, 0.0f, -0.55f, 0.05f);
  quad(-0.4f, 0.0f, 0.6f, 0.025f);
  quad(-0.95f, -0.3f, 0.95f, -0.29f);
  glPushMatrix();
  glRotatef(25, 0, 0, 1);
  quad(-0.6f, -0.6f, 0.4f, -0.55f);
  glPopMatrix();
}

// The shell's frames, which never clear: a black veil blended over what is there, then faint
// additive triangles in the shell's colours, 300 times. Rounding in either blend piles up.
static void case_darkening(void) {
  glEnable(GL_BLEND);
  for (int frame = 0; frame < 300; frame++) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, veil_texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(0, 0, 0, 1.0f);
    quad(-1, -1, 1, 1);
    glDisable(GL_TEXTURE_2D);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    float jitter = (float)(frame % 7) * 0.01f;
    glColor4f(0.2f + jitter, 0.55f - jitter, 0.3f + jitter, 0.15f);
    glBegin(GL_TRIANGLES);
    glVertex2f(-0.9f, -0.9f); glVertex2f(0.9f, -0.9f); glVertex2f(0.0f, 0.9f);
    glVertex2f(-0.9f, 0.9f); glVertex2f(0.9f, 0.9f); glVertex2f(0.0f, -0.5f);
    glEnd();
  }
}

struct FfCase {
  const char *name;
  void (*draw)(void);
};

static const FfCase ff_cases[] = {
    {"flat shading", case_flat},
    {"smooth shading", case_smooth},
    {"alpha texture under modulate", case_alpha_modulate},
    {"mipmaps, luminance under replace and modulate", case_textures},
    {"colour material with one light, client arrays", case_colour_material},
    {"linear fog", case_fog},
    {"attribute stacks", case_attribute_stack},
    {"display list", case_display_list},
    {"depth, culling, colour mask, blending", case_depth_blend},
    {"lines of widths 1 to 3 at several slopes", case_wide_lines},
    {"GL_CLAMP's border under linear filtering and mipmaps", case_clamp_border},
    {"the shell's darkening, 300 frames without a clear", case_darkening},
};

int ff_case_count(void) { return (int)(sizeof ff_cases / sizeof ff_cases[0]); }
const char *ff_case_name(int index) { return ff_cases[index].name; }

// Each case starts from the same state in its own cell, top-left first, and leaves nothing behind.
void ff_cases_draw(void) {
  glClearColor(0, 0, 0, 1);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  for (int i = 0; i < ff_case_count(); i++) {
    int x = (i % FF_CASE_COLUMNS) * FF_CASE_SIDE, y = FF_CASE_HEIGHT - (i / FF_CASE_COLUMNS + 1) * FF_CASE_SIDE;
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glViewport(x, y, FF_CASE_SIDE, FF_CASE_SIDE);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glColor4f(1, 1, 1, 1);
    ff_cases[i].draw();
    glPopAttrib();
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
  }
}
