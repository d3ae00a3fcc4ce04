// city.cpp -- city scene: a street of black blocks under a vault, with haze and an assembling lattice
#include "scenes/city.h"

#include "assets/assets.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/mesh.h"
#include "runtime/rng.h"
#include "runtime/timeline.h"
#include "scenes/fade_bars.h"
#include "scenes/orbit.h"
#include "scenes/particles.h"
#include "sync/sync.h"
#include "runtime/trig.h"

#include <math.h>

static const float RAND_UNIT = 3.0518509e-05f;   // 1/32767 in single precision
static const float HAZE_UNIT = 0.007812977f;     // 256/32766 in single precision
static const int CITY_RESET_FROM_MS = 129338;
enum { CITY_BLOCKS = 128, HAZE_VERTICES = 750, LATTICE_LINES = 32 };

static CityState city = {0, 0.0f, 160.0f, 160.0f, 160.0f, 0.15f};
static const float city_fog_colour[4] = {0.0f, 0.0f, 0.0f, 0.0f};
static float box_x[CITY_BLOCKS];  // -80 to 80, drawn at half
static float box_z[CITY_BLOCKS];  // -256 to 256
static int box_lists = -1;

const CityState *city_state(void) { return &city; }
const float *city_box_x(void) { return box_x; }
const float *city_box_z(void) { return box_z; }

static float city_rand(void) { return rng_next() * RAND_UNIT; }

// A block of side w and height h on its footprint's centre: the top and four sides.
static void city_block_compile(int list, float w, float h) {
  float a = -w * 0.5f, b = w * 0.5f;
  const float faces[20][3] = {
      {a, h, a}, {a, h, b}, {b, h, b}, {b, h, a},  // top
      {a, 0, a}, {a, 0, b}, {a, h, b}, {a, h, a},  // x = a
      {b, h, a}, {b, h, b}, {b, 0, b}, {b, 0, a},  // x = b
      {a, h, a}, {b, h, a}, {b, 0, a}, {a, 0, a},  // z = a
      {a, h, b}, {a, 0, b}, {b, 0, b}, {b, h, b},  // z = b
  };
  glNewList(list, GL_COMPILE);
  glBegin(GL_QUADS);
  for (const float *v : faces) glVertex3fv(v);
  glEnd();
  glEndList();
}

// Blocks near the middle of the street come out short and are mostly drawn again.
int city_build(void) {
  box_lists = (int)glGenLists(CITY_BLOCKS);
  for (int i = 0; i < CITY_BLOCKS; i++) {
    box_z[i] = 256.0f - city_rand() * 512.0f;
    float h;
    do {
      box_x[i] = city_rand() * 160.0f;
      float tall = city_rand() * 8.0f + 4.0f;
      h = tall * (trig_cosf(box_x[i] * 0.0392699f) + 1.0f) * 0.5f;
    } while (!(h > 1.0f));
    box_x[i] -= 80.0f;
    float w = city_rand() * 8.0f + 4.0f;
    city_block_compile(box_lists + i, w, h);
  }
  // The orbit scene's one texture: the city hands its hit frames to the orbit, which has no
  // precalc step of its own.
  gift_texture_build();
  return 1;
}

int city_gate(int music_ms, int flags) {
  int hit = flags & SYNC_HIT;
  if (music_ms >= SYNC_HITS_ONLY_FROM_MS && !hit) return CITY_SKIP;
  if (music_ms >= CITY_RESET_FROM_MS) return CITY_DRAW_RESET;
  if (!hit) return CITY_DRAW;
  return (music_ms >= 95494 && music_ms <= 96906) ? CITY_PARTICLES : CITY_ORBIT;
}

void city_lattice_reset(CityState *s) {
  *s = CityState{0, 0.0f, 160.0f, 160.0f, 160.0f, 0.15f};
}

// Lines across the street come down first, then the upright ones, and the lines along the
// street follow once the upright ones are below 128; then the lattice turns and the haze fades.
void city_lattice_update(CityState *s, int since_entry_ms, float dt) {
  float m = dt * 48.0f;
  if (s->phase == 0) {
    if (since_entry_ms <= 4000) return;
    s->x_lines_offset -= m;
    if (s->x_lines_offset >= 0.0f) return;
    s->x_lines_offset = 0.0f;
    s->phase = 1;
  }
  if (s->phase == 1) {
    s->y_lines_offset -= m;
    if (s->y_lines_offset < 0.0f) s->y_lines_offset = 0.0f;
    else if (s->y_lines_offset >= 128.0f) return;
    s->z_lines_offset -= m;
    if (s->z_lines_offset >= 0.0f) return;
    s->z_lines_offset = 0.0f;
    s->phase = 2;
  }
  s->spin += dt * 10.0f;
  if (s->spin > 360.0f) s->spin -= 360.0f;
  s->flicker_alpha -= dt * 0.005f;
  if (s->flicker_alpha < 0.0f) s->flicker_alpha = 0.0f;
}

float city_block_move(float z, int pulse, float dt) {
  if (pulse) {
    z -= 64.0f;
    return z <= -256.0f ? z + 512.0f : z;
  }
  z += dt * 32.0f;
  return z >= 256.0f ? z - 512.0f : z;
}

static void city_view_set(void) {
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glEnable(GL_DEPTH_TEST);
  glDisable(GL_CULL_FACE);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glShadeModel(GL_SMOOTH);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333333730697632, 1.0, 256.0);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
}

// The blocks move before they are drawn, so a pulse shows on its own frame.
static void city_blocks_draw(int music_ms, float dt) {
  int pulse = sync_pulse(music_ms);
  for (int i = 0; i < CITY_BLOCKS; i++) {
    box_z[i] = city_block_move(box_z[i], pulse, dt);
    glPushMatrix();
    glTranslatef(box_x[i] * 0.5f, -8.0f, box_z[i]);
    glCallList(box_lists + i);
    glPopMatrix();
  }
}

// Half a sine wave across the street from ground line to ground line, then the ground.
static void city_vault_draw(void) {
  glBegin(GL_QUADS);
  for (int k = 0; k < 64; k++) {
    float x0 = (4 * k - 128) * 0.5f, x1 = (4 * (k + 1) - 128) * 0.5f;
    float y0 = trig_sinf(k * 0.049087375f) * 32.0f - 8.0f;
    float y1 = trig_sinf((k + 1) * 0.049087375f) * 32.0f - 8.0f;
    glVertex3f(x0, y0, -256.0f);
    glVertex3f(x0, y0, 256.0f);
    glVertex3f(x1, y1, 256.0f);
    glVertex3f(x1, y1, -256.0f);
  }
  glVertex3f(-128.0f, -8.0f, 256.0f);
  glVertex3f(128.0f, -8.0f, 256.0f);
  glVertex3f(128.0f, -8.0f, -256.0f);
  glVertex3f(-128.0f, -8.0f, -256.0f);
  glEnd();
}

// Scattered anew every frame across the cube from -128 to 128.
static void city_haze_draw(void) {
  glColor4f(0.1f, 0.15f, 0.2f, city.flicker_alpha);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glBegin(GL_TRIANGLES);
  for (int n = 0; n < HAZE_VERTICES; n++) {
    float r1 = (float)rng_next(), r2 = (float)rng_next(), r3 = (float)rng_next();
    glVertex3f(r3 * HAZE_UNIT - 128.0f, r2 * HAZE_UNIT - 128.0f, r1 * HAZE_UNIT - 128.0f);
  }
  glEnd();
}

// The tree hides the lines behind it but not the haze, which is already drawn.
static void city_tree_draw(void) {
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  glPushMatrix();
  glLoadIdentity();
  glTranslatef(0.0f, -8.0f, -40.0f);
  glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
  mesh_bind_vertices(tree_mesh);
  mesh_draw(tree_mesh, 0);  // the star
  mesh_draw(tree_mesh, 1);  // the tree
  glPopMatrix();
}

static void city_fog_set(void) {
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glShadeModel(GL_SMOOTH);
  glEnable(GL_FOG);
  glFogf(GL_FOG_MODE, GL_LINEAR);
  glFogf(GL_FOG_END, 100.0f);
  glFogf(GL_FOG_START, 1.0f);
  glFogfv(GL_FOG_COLOR, city_fog_colour);
  glLineWidth(1.5f);
}

// Still white and adding from the haze and the tree: the fog dims the lines with distance.
static void city_lattice_draw(void) {
  city_fog_set();
  if (city.phase == 2) glRotatef(city.spin, 1.0f, 1.0f, 0.0f);
  glBegin(GL_LINES);
  for (int i = 0; i < LATTICE_LINES; i++)
    for (int j = 0; j < LATTICE_LINES; j++) {
      float y = 8 * i - 128 + city.z_lines_offset;
      glVertex3f(8 * j - 128.0f, y, -128.0f);
      glVertex3f(8 * j - 128.0f, y, 128.0f);
    }
  for (int i = 0; i < LATTICE_LINES; i++)
    for (int j = 0; j < LATTICE_LINES; j++) {
      glVertex3f(8 * j - 128.0f, city.y_lines_offset - 128.0f, 8 * i - 128.0f);
      glVertex3f(8 * j - 128.0f, city.y_lines_offset + 128.0f, 8 * i - 128.0f);
    }
  for (int i = 0; i < LATTICE_LINES; i++)
    for (int j = 0; j < LATTICE_LINES; j++) {
      float y = 8 * j - 128 + city.x_lines_offset;
      glVertex3f(-128.0f, y, 8 * i - 128.0f);
      glVertex3f(128.0f, y, 8 * i - 128.0f);
    }
  glEnd();
  glDisable(GL_FOG);
}

static void city_draw(int music_ms, float dt) {
  city_view_set();
  city_blocks_draw(music_ms, dt);
  city_vault_draw();
  city_haze_draw();
  city_tree_draw();
  city_lattice_draw();
  glPopAttrib();
  rtt_note_drawn();
}

// Hit frames before the reset belong to another scene with the bars over it.
void fx_city(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  int gate = city_gate(music_ms, sync_flags(music_ms));
  if (gate == CITY_SKIP) return;
  if (gate == CITY_PARTICLES || gate == CITY_ORBIT) {
    EffectFn scene = gate == CITY_PARTICLES ? fx_particles : fx_orbit;
    scene(music_ms, reserved, scene_start_ms, elapsed_ms, frame_ms);
    fx_bars(music_ms, reserved, scene_start_ms, elapsed_ms, frame_ms);
    return;
  }
  float dt = frame_ms * 0.001f;
  if (gate == CITY_DRAW_RESET) city_lattice_reset(&city);
  else city_lattice_update(&city, elapsed_ms - scene_start_ms, dt);
  city_draw(music_ms, dt);
}
