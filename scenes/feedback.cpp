// feedback.cpp -- feedback layers: the scene drawn off screen, composited as a turning zoom-blur halo
#include "scenes/feedback.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/screen.h"
#include "runtime/trig.h"
#include <math.h>

static float feedback32_phase = 0.0f;  // radians
static float feedback32_twist = 0.5f;  // degrees added per layer
static float feedback16_phase = 0.0f;
static float feedback16_twist = 0.5f;

static const float two_pi_below = 6.283184f;

void fx_clear(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
  rtt_select(1);
  glClearColor(0.0f, 0.0f, 0.0f, 1.0f);  // buffer 1 keeps a clear colour of its own
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

// The phase moved on by frame_ms at `speed` radians per second, wrapped once.
static float feedback_phase_advance(float phase, int frame_ms, float speed) {
  phase += (float)frame_ms * 0.001f * speed;
  if (phase > two_pi_below) phase -= two_pi_below;
  return phase;
}

// One quad per layer, centred on the screen, g pixels larger than the window on every side.
static void feedback_quad(float g) {
  glBegin(GL_QUADS);
  glTexCoord2f(0.0f, 0.0f);
  glVertex2f(-320.0f - g, -240.0f - g);
  glTexCoord2f(1.0f, 0.0f);
  glVertex2f(320.0f + g, -240.0f - g);
  glTexCoord2f(1.0f, 1.0f);
  glVertex2f(320.0f + g, 240.0f + g);
  glTexCoord2f(0.0f, 1.0f);
  glVertex2f(-320.0f - g, 240.0f + g);
  glEnd();
}

// Window pixels with the origin at the screen centre; buffer 1's image on texture unit 0.
// Pushes every attribute; the caller pops them.
static void feedback_state_set(void) {
  screen_begin(GL_FLAT, -320.0, 320.0, -240.0, 240.0);
  glEnable(GL_TEXTURE_2D);
  rtt_bind(GL_TEXTURE_2D, 1);
  glDepthMask(GL_FALSE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}

void feedback_layers_draw(int layers, float alpha_step, float twist) {
  rtt_select(0);
  feedback_state_set();
  float g = 0.0f, alpha = 1.0f;
  for (int k = 0; k < layers; k++) {
    glRotatef(twist, 0.0f, 0.0f, 1.0f);  // accumulates: layer k turns by (k + 1) * twist
    glColor4f(1.0f, 1.0f, 1.0f, alpha);
    feedback_quad(g);
    g += 1.0f;
    alpha -= alpha_step;
  }
  glDepthMask(GL_TRUE);
  glPopAttrib();
}

void fx_feedback_16(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  feedback16_phase = feedback_phase_advance(feedback16_phase, frame_ms, 0.392699f);
  feedback16_twist = 0.5f * trig_cosf(feedback16_phase);
  feedback_layers_draw(16, 0.0625f, feedback16_twist);
}

// The swirl turns only from the first scene that uses this effect on; before, the twist stays.
void fx_feedback_32(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  feedback32_phase = feedback_phase_advance(feedback32_phase, frame_ms, 1.570796f);
  if (music_ms > 98027) feedback32_twist = trig_cosf(feedback32_phase);
  feedback_layers_draw(32, 0.03125f, feedback32_twist);
}
