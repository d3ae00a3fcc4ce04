// quadtree_scenes.cpp -- the quadtree picture scenes: the film clip on a flag, in a kaleidoscope, as a banner
#include "scenes/quadtree_scenes.h"
#include "gfx/screen.h"

#include "content/drift.h"
#include "content/quadtree.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "runtime/rng.h"
#include "sync/sync.h"
#include "runtime/trig.h"

#include <math.h>
#include <stdlib.h>

enum { PICTURE_SIDE = 256, FLAG_CELLS = 16 };

static const float PICTURES_TURN = 6.283184f; // the program's 2 pi, a little short of it

PictureScenes picture_scenes = {
    -1, 0.0f, 0.0f,                      // kaleido: scene, fade, angle
    0.0f,                                // banner angle
    -1, 1.0f, 0.0f, -1, 0.0f, 0.0f,      // flag: scene, alpha, angle, last pick, phases
};

unsigned int quadtree_textures[PICTURE_TEXTURES];

// The kaleidoscope: five diamonds, each vertex a texture coordinate (s, t) and a
// position in pixels. Vertices 2 and 4 share (1, 0), so both triangles of a diamond
// show the same half picture, the second one mirrored.
static const float kaleido_diamonds[5][4][4] = {
    //   s  t     x      y
    { { 0, 0,   320,  -300 }, { 1, 0,   800,   180 }, { 1, 1,   320,   660 }, { 1, 0,  -160,   180 } },
    { { 1, 1,   320,   660 }, { 1, 0,   800,   180 }, { 0, 0,  1280,   660 }, { 1, 0,   800,  1140 } },
    { { 1, 1,   320,   660 }, { 1, 0,  -160,  1140 }, { 0, 0,  -640,   660 }, { 1, 0,  -160,   180 } },
    { { 0, 0,   320,  -300 }, { 1, 0,   800,  -780 }, { 1, 1,  1280,  -300 }, { 1, 0,   800,   180 } },
    { { 0, 0,   320,  -300 }, { 1, 0,  -160,   180 }, { 1, 1,  -640,  -300 }, { 1, 0,  -160,  -780 } },
};

// Returns the angle advanced by step and brought back to at most one turn, however
// long the frame was.
static float pictures_angle_advance(float angle, float step) {
  angle += step;
  while (angle > PICTURES_TURN)
    angle -= PICTURES_TURN;
  return angle;
}

// Returns the film frame for an angle: 0 to 15, swinging back and forth with its sine.
static int pictures_frame(float angle) {
  return (int)((trig_sin(angle) + 1.0) * 7.5);
}

// ---------------------------------------------------------------- precalc

static void pictures_texture_upload(unsigned int texture, const unsigned char *grey, unsigned char *texels) {
  for (int j = 0; j < PICTURE_SIDE * PICTURE_SIDE; j++) {
    texels[j * 4 + 0] = 0;
    texels[j * 4 + 1] = 0;
    texels[j * 4 + 2] = 0;
    texels[j * 4 + 3] = (unsigned char)(255 - grey[j]);
  }
  glBindTexture(GL_TEXTURE_2D, texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, PICTURE_SIDE, PICTURE_SIDE, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

int quadtree_textures_build(void) {
  unsigned char *texels = (unsigned char *)malloc(PICTURE_SIDE * PICTURE_SIDE * 4);
  if (!texels)
    return 0;
  int ok = 1;
  glEnable(GL_TEXTURE_2D);
  glGenTextures(PICTURE_TEXTURES, quadtree_textures);
  for (int i = 0; i < PICTURE_TEXTURES && ok; i++) {
    const unsigned char *grey = quadtree_decode(i);
    if (grey)
      pictures_texture_upload(quadtree_textures[i], grey, texels);
    ok = grey != 0;
  }
  glDisable(GL_TEXTURE_2D);
  free(texels);
  return ok;
}

// ---------------------------------------------------------------- shared drawing set-up


static void pictures_quad(float x0, float y0, float x1, float y1) {
  glVertex2f(x0, y0);
  glVertex2f(x1, y0);
  glVertex2f(x1, y1);
  glVertex2f(x0, y1);
}

// ---------------------------------------------------------------- fx_kaleido

static void kaleido_draw(int elapsed_ms, int frame) {
  screen_begin_2d(GL_FLAT, 640, 480);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  drift_colour_apply(elapsed_ms, picture_scenes.kaleido_fade);
  glBegin(GL_QUADS);
  pictures_quad(0, 0, 640, 480);
  glEnd();
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, quadtree_textures[frame]);
  // Each diamond is the triangles (1, 2, 3) and (1, 3, 4): as one quad, a driver may
  // split it along 2-4, where both triangles would smear a single row and column.
  static const int corners[6] = {0, 1, 2, 0, 2, 3};
  glBegin(GL_TRIANGLES);
  for (int d = 0; d < 5; d++)
    for (int c : corners) {
      const float *p = kaleido_diamonds[d][c];
      glTexCoord2f(p[0], p[1]);
      glVertex2f(p[2], p[3]);
    }
  glEnd();
  glPopAttrib();
  rtt_note_drawn();
}

void fx_kaleido(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if ((sync_flags(music_ms) & SYNC_HIT) || music_ms > 110278)
    return;
  PictureScenes *s = &picture_scenes;
  float dt = frame_ms * 0.001f;
  if (scene_start_ms != s->kaleido_scene) {
    s->kaleido_scene = scene_start_ms;
    s->kaleido_fade = 0.0f;
    s->kaleido_angle = 0.0f;
  }
  s->kaleido_fade += dt * 0.08163265f;
  if (s->kaleido_fade >= 1.0f)
    s->kaleido_fade = 1.0f;
  s->kaleido_angle = pictures_angle_advance(s->kaleido_angle, dt * 9.239977f);
  kaleido_draw(elapsed_ms, pictures_frame(s->kaleido_angle));
}

// ---------------------------------------------------------------- fx_banner

// A white band between black bars; the picture then darkens the band to its own greys.
static void banner_draw(int frame) {
  screen_begin_2d(GL_FLAT, 640, 480);
  glBegin(GL_QUADS);
  glColor4f(1, 1, 1, 1);
  pictures_quad(0, 48, 640, 432);
  glColor4f(0, 0, 0, 1);
  pictures_quad(0, 0, 640, 48);
  pictures_quad(0, 432, 640, 480);
  glEnd();
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, quadtree_textures[frame]);
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0);
  glVertex2f(0, 48);
  glTexCoord2f(1, 0);
  glVertex2f(640, 48);
  glTexCoord2f(1, 1);
  glVertex2f(640, 432);
  glTexCoord2f(0, 1);
  glVertex2f(0, 432);
  glEnd();
  glPopAttrib();
  rtt_note_drawn();
}

void fx_banner(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if (music_ms >= SYNC_HITS_ONLY_FROM_MS && !(sync_flags(music_ms) & SYNC_HIT))
    return;
  float dt = frame_ms * 0.001f;
  picture_scenes.banner_angle = pictures_angle_advance(picture_scenes.banner_angle, dt * 9.424776f);
  banner_draw(pictures_frame(picture_scenes.banner_angle));
}

// ---------------------------------------------------------------- fx_flag

static float flag_phase_decay(float phase, float dt) {
  phase -= dt * 5.0f;
  return phase < 0.0f ? 0.0f : phase;
}

// Phases lie flat outside phrase windows until the hits-only moment; inside them, and everywhere
// after, new ones are drawn once more than 100 ms have passed since the last draw.
static void flag_ripple(int music_ms, int elapsed_ms) {
  PictureScenes *s = &picture_scenes;
  if (music_ms < SYNC_HITS_ONLY_FROM_MS && !(sync_flags(music_ms) & SYNC_PHRASE)) {
    s->flag_phase_x = 0.0f;
    s->flag_phase_y = 0.0f;
    return;
  }
  if (elapsed_ms - s->flag_last_pick <= 100)
    return;
  s->flag_last_pick = elapsed_ms;
  s->flag_phase_x = (rng_next() & 7) * 3.141592f * 0.0625f;
  s->flag_phase_y = (rng_next() & 7) * 3.141592f * 0.0625f;
}

static void flag_vertex(int i, int j, float row_phase, float column_phase) {
  glTexCoord2f(j / 16.0f, 1.0f - i / 16.0f);
  glVertex3f(2.0f * j - 16.0f, 1.35f * i - 10.8f, 5.0f * trig_sinf(row_phase) * trig_cosf(column_phase));
}

// The 16 x 16 sheet; the wave phases are summed cell by cell along the loops.
static void flag_sheet_draw(void) {
  const PictureScenes *s = &picture_scenes;
  float row_phase = 0.0f;
  glBegin(GL_QUADS);
  for (int i = 0; i < FLAG_CELLS; i++) {
    float column_phase = 0.0f;
    for (int j = 0; j < FLAG_CELLS; j++) {
      float next_row = row_phase + s->flag_phase_y;
      float next_column = column_phase + s->flag_phase_x;
      flag_vertex(i, j, row_phase, column_phase);
      flag_vertex(i, j + 1, row_phase, next_column);
      flag_vertex(i + 1, j + 1, next_row, next_column);
      flag_vertex(i + 1, j, next_row, column_phase);
      column_phase = next_column;
    }
    row_phase += s->flag_phase_y;
  }
  glEnd();
}

static void flag_draw(int music_ms, int elapsed_ms, int frame) {
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_DEPTH_TEST);
  glEnable(GL_CULL_FACE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glEnable(GL_TEXTURE_2D);
  glEnable(GL_BLEND);
  glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  glShadeModel(GL_FLAT);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333333730697632, 1.0, 256.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0.0f, 2.2f, -22.5f);
  glRotatef(-30.0f, 1.0f, 0.0f, 0.0f);
  flag_ripple(music_ms, elapsed_ms);
  glColor4f(1.0f, 1.0f, 1.0f, picture_scenes.flag_alpha);
  glBindTexture(GL_TEXTURE_2D, quadtree_textures[frame]);
  flag_sheet_draw();
  glPopAttrib();
  rtt_note_drawn();
}

void fx_flag(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if (sync_flags(music_ms) & SYNC_FLASH)
    return;
  PictureScenes *s = &picture_scenes;
  float dt = frame_ms * 0.001f;
  if (s->flag_last_pick == -1)
    s->flag_last_pick = scene_start_ms;
  if (scene_start_ms != s->flag_scene) {
    s->flag_scene = scene_start_ms;
    s->flag_alpha = 1.0f;
  }
  s->flag_angle = pictures_angle_advance(s->flag_angle, dt * 9.424776f);
  s->flag_alpha -= dt * 0.01f;
  s->flag_phase_x = flag_phase_decay(s->flag_phase_x, dt);
  s->flag_phase_y = flag_phase_decay(s->flag_phase_y, dt);
  flag_draw(music_ms, elapsed_ms, pictures_frame(s->flag_angle));
}
