// feedback.cpp -- feedback layers: the scene drawn off screen, composited as a turning zoom-blur halo
#include "scenes/feedback.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/screen.h"
#include "runtime/timeline.h"
#include "runtime/trig.h"
#include "scenes/flash.h"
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

// Effects that paint the whole window opaque at some moments, each with its test for them.
struct FeedbackCover {
  EffectFn effect;
  int (*covers)(int music_ms);
};

static const FeedbackCover feedback_covers[] = {
    {fx_flash_words, flash_words_cover},
    {fx_swing_picture, swing_picture_cover},
};

// 1 when an effect after `composite` in the entry that started at scene_start_ms paints over
// the whole window at music_ms.
static int feedback_covered(EffectFn composite, int music_ms, int scene_start_ms) {
  if (timeline == NULL) return 0;
  const SceneEntry *entry = scene_at(timeline, (uint32_t)scene_start_ms);
  uint32_t i = 0;
  while (i < entry->effect_count && entry->effects[i] != composite) i++;
  for (i++; i < entry->effect_count; i++)
    for (const FeedbackCover &cover : feedback_covers)
      if (entry->effects[i] == cover.effect && cover.covers(music_ms)) return 1;
  return 0;
}

// The layers left out, the window's state left as drawing them leaves it (the window current,
// its matrices turned as the stack turns them), where they could not change a pixel: nothing
// was noted drawn into buffer 1 since fx_clear, first in every entry with layers, selected it
// and cleared it and the window to black, or a later effect paints the whole window over them.
static void feedback_composite(EffectFn composite, int music_ms, int scene_start_ms, int layers,
                               float alpha_step, float twist) {
  if (rtt_drawn(1) && !feedback_covered(composite, music_ms, scene_start_ms)) {
    feedback_layers_draw(layers, alpha_step, twist);
    return;
  }
  rtt_select(0);
  screen_begin(GL_FLAT, -320.0, 320.0, -240.0, 240.0);
  for (int k = 0; k < layers; k++) glRotatef(twist, 0.0f, 0.0f, 1.0f);
  glPopAttrib();
}

void fx_feedback_16(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  feedback16_phase = feedback_phase_advance(feedback16_phase, frame_ms, 0.392699f);
  feedback16_twist = 0.5f * trig_cosf(feedback16_phase);
  feedback_composite(fx_feedback_16, music_ms, scene_start_ms, 16, 0.0625f, feedback16_twist);
}

// The swirl turns only from the first scene that uses this effect on; before, the twist stays.
void fx_feedback_32(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  feedback32_phase = feedback_phase_advance(feedback32_phase, frame_ms, 1.570796f);
  if (music_ms > 98027) feedback32_twist = trig_cosf(feedback32_phase);
  feedback_composite(fx_feedback_32, music_ms, scene_start_ms, 32, 0.03125f, feedback32_twist);
}
