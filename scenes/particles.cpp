// particles.cpp -- particle field: a rolling field of bars and puffs that rushes toward the viewer
#include "scenes/particles.h"

#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/sprite.h"
#include "runtime/arena.h"
#include "runtime/rng.h"
#include "scenes/orbit.h"
#include "sync/sync.h"
#include "runtime/trig.h"

#include <math.h>

// Draws a grid of bars with a rippling mirror image and a cloud of puffs, moving toward the eye
// while the view rolls ever faster. particles_build fills the puff arrays and makes the textures,
// and must succeed before fx_particles draws. A drawn frame advances the shared state, sets the
// view, then draws grid and puffs; other frames leave the field as it was, and one stretch of the
// music goes to fx_orbit.
static const float PARTICLES_TURN = 6.283184f;
static const float RAND_UNIT = 3.0518509e-05f;  // 1/32767 in single precision
enum { PUFF_COUNT = 128, GRID_SLICES = 16, GRID_LEVELS = 16, GRID_COLUMNS = 11 };

static ParticleState field = {0.0f, 6.0f, -256.0f, 8.0f, 0.0f, 50.0f, 0.0f};
static float *puff_x;       // -128 to 128
static float *puff_spread;  // -2 to 2: a puff's height is this times the field's spread
static float *puff_z;       // -256 to 0
static unsigned stripe_texture;

const ParticleState *particles_state(void) { return &field; }
const float *particles_puff_z(void) { return puff_z; }

// Row 0 is clear; row 1 holds four white dashes two texels long.
static void particles_stripe_build(void) {
  unsigned char texels[2][16][4];
  for (int x = 0; x < 16; x++)
    for (int y = 0; y < 2; y++) {
      // The clear texels are white too, so filtering between them and the dashes changes only the
      // alpha and leaves no dark fringe.
      texels[y][x][0] = texels[y][x][1] = texels[y][x][2] = 255;
      texels[y][x][3] = (y == 1 && (x & 2) == 0) ? 255 : 0;
    }
  glGenTextures(1, &stripe_texture);
  glBindTexture(GL_TEXTURE_2D, stripe_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 16, 2, GL_RGBA, GL_UNSIGNED_BYTE, texels);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
}

int particles_build(void) {
  puff_x = (float *)arena_alloc(PUFF_COUNT * sizeof(float));
  puff_spread = (float *)arena_alloc(PUFF_COUNT * sizeof(float));
  puff_z = (float *)arena_alloc(PUFF_COUNT * sizeof(float));
  unsigned char *noise = (unsigned char *)arena_alloc(65536);
  if (!puff_x || !puff_spread || !puff_z || !noise) return 0;
  // Seeding just before the draws makes the field start from the same layout each run; the order
  // x, spread, z is part of that layout.
  rng_seed(0xDEADBEEF);
  for (int i = 0; i < PUFF_COUNT; i++) {
    puff_x[i] = (rng_next() * RAND_UNIT - 0.5f) * 256.0f;
    puff_spread[i] = (rng_next() * RAND_UNIT - 0.5f) * 4.0f;
    puff_z[i] = rng_next() * RAND_UNIT * -256.0f;
  }
  glEnable(GL_TEXTURE_2D);
  int made = puff_texture_build(noise);
  if (made) particles_stripe_build();
  glDisable(GL_TEXTURE_2D);
  return made;
}

int particles_gate(int music_ms, int flags) {
  // Tested before the flags, so fx_orbit gets the whole window, both ends included. From 35638 on
  // the flags decide, and a flash beats a phrase or a hit.
  if (music_ms >= 32484 && music_ms <= 35637) return PARTICLES_ORBIT;
  if (flags & SYNC_FLASH) return PARTICLES_SKIP;
  if (!(flags & (SYNC_PHRASE | SYNC_HIT))) return PARTICLES_SKIP;
  return PARTICLES_DRAW;
}

// Positions move with the old speeds; the speeds then grow; the wraps come last.
void particles_advance(ParticleState *s, float t) {
  s->roll += s->roll_rate * t;
  s->z_offset += s->z_speed * t;
  s->wave_phase += t;
  s->z_speed += 60.0f * t;
  s->puff_speed += 0.25f * t;
  s->roll_rate += 60.0f * t;
  s->fade += 0.025f * t;
  if (s->fade > 1.0f) s->fade = 1.0f;
  // One subtraction is enough while a frame's step stays below 256 units: an offset of 5 becomes
  // -251.
  if (s->z_offset > 0.0f) s->z_offset -= 256.0f;
  if (s->wave_phase > PARTICLES_TURN) s->wave_phase -= PARTICLES_TURN;
  if (s->roll > 360.0f) s->roll -= 360.0f;
}

float particles_puff_depth(float z, float step) {
  // A puff at -1 moved by 3 reaches 2 and goes back to -254; one that lands exactly on 0 stays
  // there.
  z += step;
  return z > 0.0f ? z - 256.0f : z;
}

static void particles_view_set(float *view) {
  glDisable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  glDisable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  // The far plane equals the wrap distance, so whatever is put back by 256 comes in again at the
  // far end.
  gluPerspective(60.0, 1.3333333333333333, 1.0, 256.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glRotatef(field.roll, 0.0f, 0.0f, 1.0f);
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_TEXTURE_2D);
}

// Each upper bar has a mirror image below the horizon that ripples sideways.
static void particles_grid_draw(const float *view) {
  glBindTexture(GL_TEXTURE_2D, stripe_texture);
  for (int s = 0; s < GRID_SLICES; s++)
    for (int i = 0; i < GRID_LEVELS; i++) {
      // Neighbouring levels differ by 1/16 of a turn, so the 16 levels hold one full wave,
      // reaching 4 units to either side.
      float ripple = 4.0f * trig_sinf(field.wave_phase + i * 0.392699f);
      for (int c = 0; c < GRID_COLUMNS; c++) {
        float x = -100.0f + 20.0f * c;
        float z = field.z_offset + 16.0f * s;
        // The 16 slices, 16 units apart, fill the 256 units exactly. With z_offset at -100, slice
        // 7 comes to 12 and is put back to -244.
        if (z > 0.0f) z -= 256.0f;
        sprite_draw(view, x, 2.0f * i, z, 8.0f, 1.0f, field.fade * 0.25f);
        sprite_draw(view, x + ripple, -2.0f * i, z, 8.0f, 1.0f, field.fade * 0.5f);
      }
    }
}

static void particles_puffs_draw(const float *view, float t) {
  glBindTexture(GL_TEXTURE_2D, puff_texture);
  // Falls from 33 to 1 as fade grows, pressing the puffs from within 66 units of the horizon to
  // within 2.
  float spread = 33.0f - 32.0f * field.fade;
  for (int i = 0; i < PUFF_COUNT; i++) {
    sprite_draw(view, puff_x[i], spread * puff_spread[i], puff_z[i], 32.0f, 32.0f, 1.0f);
    // The puffs move here, after being drawn, and not in particles_advance; a second call in the
    // same frame would move them twice.
    puff_z[i] = particles_puff_depth(puff_z[i], field.puff_speed * t);
  }
}

void fx_particles(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  int gate = particles_gate(music_ms, sync_flags(music_ms));
  if (gate == PARTICLES_ORBIT) fx_orbit(music_ms, reserved, scene_start_ms, elapsed_ms, frame_ms);
  if (gate != PARTICLES_DRAW) return;
  float t = frame_ms * 0.001f;
  particles_advance(&field, t);
  float view[16];
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  particles_view_set(view);
  particles_grid_draw(view);
  particles_puffs_draw(view, t);
  glDisable(GL_TEXTURE_2D);
  glPopAttrib();
  rtt_note_drawn();
}
