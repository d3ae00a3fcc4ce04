// orbit.cpp -- orbit scene: a lit gift box circled by the camera, with a spiral of glowing sprites
#include "scenes/orbit.h"

#include "assets/assets.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/mesh.h"
#include "gfx/sprite.h"
#include "scenes/flash.h"
#include "sync/sync.h"
#include "runtime/trig.h"

#include <math.h>

// Carries a camera round a textured, lit box and draws a flat spiral of sprites about it. Each
// frame fx_orbit asks orbit_gate whether to draw, hand over to fx_logo or do nothing; only a drawn
// frame runs orbit_advance and then orbit_draw. Both work on the one static state, so the motion
// stands still on the other frames. gift_texture_build must have run before the first drawn frame.
static const float ORBIT_TURN = 6.283184f;  // the program's 2 pi, a little short of it
static const int ORBIT_LOGO_FROM_MS = 156714;
enum { SPIRAL_SPRITES = 256 };

// The spiral's step starts at 1/64 of a turn. The radius step stays 0.01 for the run, since
// orbit_advance leaves it alone.
static OrbitState orbit = {0.0f, 0.0f, 0.09817475f, 0.01f};
static unsigned gift_texture;

static const float light_ambient[4] = {0.2f, 0.2f, 0.2f, 1.0f};
static const float light_diffuse[4] = {0.7f, 0.7f, 0.7f, 1.0f};
static const float light_position[4] = {0.0f, 0.0f, 1.0f, 0.0f};  // directional, from the viewer

const OrbitState *orbit_state(void) { return &orbit; }

void gift_texture_build(void) {
  glEnable(GL_TEXTURE_2D);
  glGenTextures(1, &gift_texture);
  glBindTexture(GL_TEXTURE_2D, gift_texture);
  gluBuild2DMipmaps(GL_TEXTURE_2D, 4, 256, 256, GL_RGBA, GL_UNSIGNED_BYTE, gift_image);
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glDisable(GL_TEXTURE_2D);
}

int orbit_gate(int music_ms, int flags) {
  int hit = flags & SYNC_HIT;
  // The logo test comes first because a late frame without a hit can pass both tests: at 160000 ms
  // it shows the logo, and with a hit it draws the box.
  if (music_ms >= ORBIT_LOGO_FROM_MS && !hit) return ORBIT_LOGO;
  if (music_ms >= SYNC_HITS_ONLY_FROM_MS && !hit) return ORBIT_SKIP;
  return ORBIT_DRAW;
}

// The spiral's step grows once per drawn frame, however long the frame was.
void orbit_advance(OrbitState *s, float dt) {
  // Pi/4 radians per second makes a full circle in 8 seconds, so the single subtraction below is
  // enough for a dt under that.
  s->orbit_angle += dt * 0.785398f;
  if (s->orbit_angle > ORBIT_TURN) s->orbit_angle -= ORBIT_TURN;
  s->spiral_start = 2.0f * trig_cosf(s->orbit_angle);
  // Uses the angle just moved. The growth lies between 0, where the sine is -1, and 0.392699,
  // where it is 1, so one subtraction brings a wrapped step back.
  s->spiral_step += (trig_sinf(s->orbit_angle) + 1.0f) * 0.1963495f;
  if (s->spiral_step > ORBIT_TURN) s->spiral_step -= ORBIT_TURN;
}

// The light is set under the identity modelview, so it always shines from behind the viewer.
static void orbit_camera_set(float *view) {
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(45.0, 1.3333333730697632, 1.0, 60.0);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gift_texture);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glEnable(GL_LIGHTING);
  glLightfv(GL_LIGHT1, GL_AMBIENT, light_ambient);
  glLightfv(GL_LIGHT1, GL_DIFFUSE, light_diffuse);
  glLightfv(GL_LIGHT1, GL_POSITION, light_position);
  glEnable(GL_LIGHT1);
  glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
  float a = orbit.orbit_angle;
  // The eye stays 5 units from the vertical axis and bobs twice per circle between heights 3 and
  // 5, looking at the origin.
  gluLookAt(5.0 * trig_cos(a), trig_sin(2.0 * a) + 4.0, 5.0 * trig_sin(a), 0, 0, 0, 0, 1, 0);
  glGetFloatv(GL_MODELVIEW_MATRIX, view);
}

static void orbit_box_draw(void) {
  mesh_bind_vertices(box_mesh);
  mesh_draw(box_mesh, 0);  // the box
  glPushMatrix();
  mesh_draw(box_mesh, 1);  // the lid
  glPopMatrix();
}

// Depth-tested against the box but not written, so the sprites never hide one another.
static void orbit_spiral_draw(const float *view) {
  glDisable(GL_LIGHTING);
  glShadeModel(GL_FLAT);
  glDisable(GL_CULL_FACE);
  glDepthMask(GL_FALSE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glBindTexture(GL_TEXTURE_2D, puff_texture);
  // The radii run from 1 to 1 + 255 * 0.01 = 3.55 in the plane y = 0. phi is not wrapped and can
  // reach about 1600 radians.
  float phi = orbit.spiral_start, r = 1.0f;
  for (int n = 0; n < SPIRAL_SPRITES; n++) {
    sprite_draw(view, r * trig_cosf(phi), 0.0f, r * trig_sinf(phi), 1.0f, 1.0f, 10.0f);
    phi += orbit.spiral_step;
    r += orbit.spiral_radius_step;
  }
}

static void orbit_draw(void) {
  float view[16];
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(GL_FLAT);
  glEnable(GL_CULL_FACE);
  glEnable(GL_DEPTH_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  orbit_camera_set(view);
  orbit_box_draw();
  orbit_spiral_draw(view);
  glDisable(GL_TEXTURE_2D);
  // Restores the depth mask that the spiral switched off; with it still off, the next frame's
  // glClear would leave the depth buffer untouched.
  glPopAttrib();
  rtt_note_drawn();
}

void fx_orbit(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  int gate = orbit_gate(music_ms, music_ms >= SYNC_HITS_ONLY_FROM_MS ? sync_flags(music_ms) : 0);
  if (gate == ORBIT_LOGO) fx_logo(music_ms, reserved, scene_start_ms, elapsed_ms, frame_ms);
  if (gate != ORBIT_DRAW) return;
  orbit_advance(&orbit, frame_ms * 0.001f);
  orbit_draw();
}
