// fade_bars.cpp -- fade-in and hit bars: two overlays that darken what the effects before them drew
#include "scenes/fade_bars.h"

#include "gfx/gl.h"
#include "runtime/rng.h"
#include "sync/sync.h"

enum { FADE_FRAMES = 60, BAR_COUNT = 11 };

static int fade_frames;  // fade frames drawn so far; counts frames, not time

// The quad's opacity falls from 1 to 1/60 over the first 60 calls; later calls do nothing.
void fx_fade_in(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if (fade_frames >= FADE_FRAMES) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glDisable(GL_LIGHTING);
  glDisable(GL_TEXTURE_3D);
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_DEPTH_TEST);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-1, 1, 1, -1, -1, 1);
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  float alpha = 1.0f - fade_frames * 0.016666668f;
  fade_frames++;
  glColor4f(0, 0, 0, alpha);
  glBegin(GL_QUADS);
  glVertex2f(-1, -1);
  glVertex2f(1, -1);
  glVertex2f(1, 1);
  glVertex2f(-1, 1);
  glEnd();
  glPopAttrib();
}

// Three draws per bar: its opacity, its lower edge and its height, all from 0 to 1 of their range.
static void bars_draw(void) {
  glBegin(GL_QUADS);
  for (int i = 0; i < BAR_COUNT; i++) {
    float alpha = rng_next() * 3.0518509e-05f * 0.5f;
    glColor4f(0, 0, 0, alpha);
    float y0 = rng_next() * 3.0518509e-05f * 480.0f - 240.0f;
    float h = rng_next() * 3.0518509e-05f * 480.0f;
    glVertex2f(-320, y0);
    glVertex2f(320, y0);
    glVertex2f(320, y0 + h);
    glVertex2f(-320, y0 + h);
  }
  glEnd();
}

// Black alone: over a target that holds only black it leaves black, so it notes nothing drawn.
void fx_bars(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  if (!(sync_flags((unsigned)music_ms) & SYNC_HIT)) return;
  glPushAttrib(GL_ALL_ATTRIB_BITS);
  glShadeModel(GL_FLAT);
  glDisable(GL_CULL_FACE);
  glDisable(GL_DEPTH_TEST);
  glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
  glEnable(GL_COLOR_MATERIAL);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_BLEND);
  glMatrixMode(GL_PROJECTION);
  glLoadIdentity();
  glOrtho(-320, 320, -240, 240, -1, 1);  // the whole current target, origin at its centre, y up
  glMatrixMode(GL_MODELVIEW);
  glLoadIdentity();
  bars_draw();
  glPopAttrib();
}
