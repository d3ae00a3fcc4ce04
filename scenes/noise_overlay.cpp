// noise_overlay.cpp -- noise overlay: two drifting veils of fractal noise that change on the hits
#include "scenes/noise_overlay.h"

#include "content/noise.h"
#include "gfx/gl.h"
#include "runtime/rng.h"
#include "sync/sync.h"

#include <stdlib.h>

enum { NOISE_TEXTURES = 6, NOISE_SIDE = 256 };

static GLuint noise_textures[NOISE_TEXTURES];
static float noise_colour[4] = {0, 0, 0, 1};  // layers are drawn with alpha noise_colour[3] * 0.5
static int noise_layer_a = 0;                 // scrolls up the screen
static int noise_layer_b = 1;                 // scrolls to the left

// Each map reseeds the shared generator, so every seed after the first follows from the map before.
int noise_textures_build(void) {
  unsigned char *map = (unsigned char *)malloc(NOISE_SIDE * NOISE_SIDE);
  if (map == NULL) return 0;
  glGenTextures(NOISE_TEXTURES, noise_textures);
  for (int i = 0; i < NOISE_TEXTURES; i++) {
    int seed = rng_next();
    noise_map_generate(map, seed, 4096);
    glBindTexture(GL_TEXTURE_2D, noise_textures[i]);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_ALPHA, NOISE_SIDE, NOISE_SIDE, 0, GL_ALPHA, GL_UNSIGNED_BYTE, map);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  }
  free(map);
  return 1;
}

void noise_overlay_set(float r, float g, float b, float a) {
  noise_colour[0] = r;
  noise_colour[1] = g;
  noise_colour[2] = b;
  noise_colour[3] = a;
}

void noise_layers_current(int *layer_a, int *layer_b) {
  *layer_a = noise_layer_a;
  *layer_b = noise_layer_b;
}

// One screen quad; s runs to 4/3 so that texels are square on the 4:3 screen.
static void noise_quad(GLuint texture) {
  glBindTexture(GL_TEXTURE_2D, texture);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);          glVertex2f(-1, -1);
  glTexCoord2f(1.3333334f, 0); glVertex2f(1, -1);
  glTexCoord2f(1.3333334f, 1); glVertex2f(1, 1);
  glTexCoord2f(0, 1);          glVertex2f(-1, 1);
  glEnd();
}

static void noise_layers_draw(float r, float g, float b, float a, float scroll) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, 1, -1, -1, 1);  // y grows downward: texture row 0 at the top
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glColor4f(r, g, b, a * 0.5f);
  glMatrixMode(GL_TEXTURE);
  glLoadIdentity();
  glTranslatef(0, scroll, 0);
  noise_quad(noise_textures[noise_layer_a]);
  glLoadIdentity();
  glTranslatef(scroll, 0, 0);
  noise_quad(noise_textures[noise_layer_b]);
  glLoadIdentity();
  glPopAttrib();
}

void fx_noise(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  int hit = sync_flags((unsigned)music_ms) & SYNC_HIT;
  if (music_ms >= SYNC_HITS_ONLY_FROM_MS && !hit) return;
  // Every frame inside a hit window picks a layer anew, not only the first.
  if (hit) {
    noise_layer_a = noise_layer_b;
    noise_layer_b = rng_next() % NOISE_TEXTURES;
  }
  float scroll = elapsed_ms * 0.0001f;  // a tenth of the texture per second
  noise_layers_draw(noise_colour[0], noise_colour[1], noise_colour[2], noise_colour[3], scroll);
}
