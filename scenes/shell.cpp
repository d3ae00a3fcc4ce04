// shell.cpp -- shell scene: a room seen only through the translucent triangles that cut it
#include "scenes/shell.h"

#include "assets/assets.h"
#include "content/drift.h"
#include "gfx/gl.h"
#include "gfx/mesh.h"
#include "gfx/text.h"
#include "scenes/noise_overlay.h"
#include "sync/sync.h"

enum { SHELL_POINTS = 900, SHELL_BATCHES = 10, SHELL_BATCH_POINTS = SHELL_POINTS / SHELL_BATCHES };

static const double SHELL_SPHERE_RADIUS = 20.0;  // beyond the room's corners at about 17.3
static const int SHELL_PULSE_SPIN_MS = 400;      // 2 degrees of the room's turn

static ScatterPoint shell_points[SHELL_POINTS];  // points 3i, 3i+1, 3i+2 make triangle i
static int shell_spin_offset;                    // ms, grows at every pulse, never reset
static int shell_last_phrase;                    // phrase bit seen by the previous drawing call

int shell_build(void) {
  colour_drift_start(&scene_drift, 0, drift_keyframes, 6);
  sphere_scatter(shell_points, SHELL_POINTS, SHELL_SPHERE_RADIUS);
  return 1;
}

// The room turns back 5 degrees a second; each pulse's 400 ms push it forward again.
float shell_room_angle(int elapsed_ms, int spin_offset_ms, int scene_start_ms) {
  return (float)(elapsed_ms - spin_offset_ms - scene_start_ms) * -0.005f;
}

int shell_title_shown(int music_ms) {
  return music_ms > 13377 && music_ms <= 16120;
}

int shell_spin(void) {
  return shell_spin_offset;
}

static void shell_view(int scene_start_ms, int elapsed_ms) {
  glViewport(0, 0, 640, 480);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  gluPerspective(90, 1.3333333333333333, 1, 40);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  glTranslatef(0, 0.5f, 0);
  glRotatef(shell_room_angle(elapsed_ms, shell_spin_offset, scene_start_ms), 0, 1, 0);
  glRotatef(10, 1, 0, 0);
}

// The room only hides: it goes into the depth buffer with colour writes off.
static void shell_room_draw(void) {
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  mesh_bind_vertices(shell_mesh);
  mesh_draw(shell_mesh, 0);
}

// Ten batches, each with its own flicker; the mesh's other arrays stay enabled and cover them.
static void shell_triangles_draw(const float *c) {
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(ScatterPoint), shell_points);
  for (int k = 0; k < SHELL_BATCHES; k++) {
    float jb = colour_jitter();
    float jg = colour_jitter();
    float jr = colour_jitter();
    glColor4f(c[0] + jr, c[1] + jg, c[2] + jb, 0.15f);
    glDrawArrays(GL_TRIANGLES, SHELL_BATCH_POINTS * k, SHELL_BATCH_POINTS);
  }
}

void fx_shell(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if (music_ms >= SYNC_HITS_ONLY_FROM_MS && !(sync_flags((unsigned)music_ms) & SYNC_HIT)) return;
  if (sync_pulse((unsigned)music_ms)) shell_spin_offset += SHELL_PULSE_SPIN_MS;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glPushClientAttrib(GL_CLIENT_ALL_ATTRIB_BITS);
  glClear(GL_DEPTH_BUFFER_BIT);
  noise_overlay_set(0, 0, 0, 2.0f);
  shell_view(scene_start_ms, elapsed_ms);
  float c[4];
  colour_drift_step(&scene_drift, c, (unsigned)elapsed_ms, 0.02f, drift_keyframes, 6);
  shell_room_draw();
  glDepthMask(GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glRotatef((float)(elapsed_ms - scene_start_ms) * 0.01f, 0, 1, 0);
  int phrase = sync_flags((unsigned)music_ms) & SYNC_PHRASE;
  if (phrase != shell_last_phrase) sphere_scatter(shell_points, SHELL_POINTS, SHELL_SPHERE_RADIUS);
  shell_last_phrase = phrase;
  shell_triangles_draw(c);
  glPopClientAttrib();
  glPopAttrib();
  if (shell_title_shown(music_ms)) text_draw_40x15(10, 7, "we are gzrm44tokqlwe", 0, 0, 0, 255);
}
