// gentle.cpp -- the gentle way to watch: every second held to at most three general and three red flashes, each frame softened where it would make one more
#include "runtime/gentle.h"
#include "runtime/flash_count.h"
#include "runtime/clock.h"
#include "gfx/gl.h"
#include "gfx/screen.h"
#include <stdlib.h>
#include <vector>

int gentle_on;

enum {
  GENTLE_WIDTH = 640, GENTLE_HEIGHT = 480,
  GENTLE_TEXTURE_WIDTH = 1024, GENTLE_TEXTURE_HEIGHT = 512,  // power-of-two sides, for OpenGL 1.x
  GENTLE_TRANSITIONS = 6,  // in any second: three flashes
  GENTLE_WEIGHT_ONE = 256,  // the blend's weight of the frame drawn, in 256ths
  GENTLE_SEARCH_STEPS = 6,
  GENTLE_SEARCH_SAMPLING = 2,  // pixels apart, each way
};

// The screen transitions shown in the last second, per measure: their moments, oldest first.
struct GentleBudget {
  long ms[GENTLE_TRANSITIONS];
  int count;
};

static FlashCount gentle_count;
static std::vector<unsigned char> gentle_drawn, gentle_shown, gentle_blend;  // bottom row first
static int gentle_frames_taken;
static GentleBudget gentle_general, gentle_red;
static GLuint gentle_texture;
static long gentle_softened;
static double gentle_difference_sum;
static double gentle_seconds, gentle_softened_seconds, gentle_most_seconds;

void gentle_reset(void) {
  gentle_frames_taken = 0;
  gentle_general.count = gentle_red.count = 0;
  gentle_softened = 0;
  gentle_difference_sum = 0;
  gentle_seconds = gentle_softened_seconds = gentle_most_seconds = 0;
}

// Drops the moments a second or more before `ms`; 1 when another transition would fit.
static int gentle_budget_left(GentleBudget *budget, long ms) {
  int kept = 0;
  for (int i = 0; i < budget->count; i++)
    if (budget->ms[i] > ms - 1000) budget->ms[kept++] = budget->ms[i];
  budget->count = kept;
  return budget->count < GENTLE_TRANSITIONS;
}

static void gentle_budget_spend(GentleBudget *budget, long ms) {
  if (budget->count < GENTLE_TRANSITIONS) budget->ms[budget->count++] = ms;
}

// 1 when the measured candidate makes no transition past the budget.
static int gentle_fits(int general_left, int red_left) {
  int made = flash_count_try(&gentle_count);
  return !((made & FLASH_GENERAL) && !general_left) && !((made & FLASH_RED) && !red_left);
}

// The frame drawn weighted `weight` / 256 against the frame shown last, into gentle_blend.
static void gentle_mix(int weight) {
  size_t bytes = gentle_drawn.size();
  const unsigned char *drawn = gentle_drawn.data(), *shown = gentle_shown.data();
  unsigned char *out = gentle_blend.data();
  for (size_t i = 0; i < bytes; i++)
    out[i] = (unsigned char)((drawn[i] * weight + shown[i] * (GENTLE_WEIGHT_ONE - weight) + 128) >> 8);
}

// The largest weight of the frame drawn whose blend fits (the frame shown last, weight 0,
// always does: it moves no cell), left measured as the candidate in gentle_blend. The search
// measures every other pixel of every other row; the weight found is checked on them all, and
// lowered until it fits.
static void gentle_soften(int general_left, int red_left) {
  int fits = 0, fails = GENTLE_WEIGHT_ONE;
  for (int step = 0; step < GENTLE_SEARCH_STEPS; step++) {
    int weight = (fits + fails) / 2;
    gentle_mix(weight);
    flash_count_measure_sampled(&gentle_count, gentle_blend.data(), GENTLE_SEARCH_SAMPLING);
    if (gentle_fits(general_left, red_left)) fits = weight; else fails = weight;
  }
  for (;;) {
    gentle_mix(fits);
    flash_count_measure(&gentle_count, gentle_blend.data());
    if (fits == 0 || gentle_fits(general_left, red_left)) return;
    fits = fits * 3 / 4;
  }
}

// The texture the blend goes into.
static void gentle_texture_make(void) {
  glGenTextures(1, &gentle_texture);
  glBindTexture(GL_TEXTURE_2D, gentle_texture);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, GENTLE_TEXTURE_WIDTH, GENTLE_TEXTURE_HEIGHT, 0, GL_RGB, GL_UNSIGNED_BYTE, NULL);
}

// The blend laid over the frame, texel for pixel.
static void gentle_draw(void) {
  screen_begin(GL_FLAT, 0, GENTLE_WIDTH, 0, GENTLE_HEIGHT);  // every attribute kept, the binding too
  glDisable(GL_BLEND), glDisable(GL_ALPHA_TEST), glDisable(GL_FOG), glDisable(GL_LIGHTING);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_TEXTURE_2D);
  glBindTexture(GL_TEXTURE_2D, gentle_texture);
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, GENTLE_WIDTH, GENTLE_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, gentle_blend.data());
  glPopClientAttrib();
  glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
  float s = (float)GENTLE_WIDTH / GENTLE_TEXTURE_WIDTH, t = (float)GENTLE_HEIGHT / GENTLE_TEXTURE_HEIGHT;
  glBegin(GL_QUADS);
  glTexCoord2f(0, 0), glVertex2f(0, 0);
  glTexCoord2f(s, 0), glVertex2f(GENTLE_WIDTH, 0);
  glTexCoord2f(s, t), glVertex2f(GENTLE_WIDTH, GENTLE_HEIGHT);
  glTexCoord2f(0, t), glVertex2f(0, GENTLE_HEIGHT);
  glEnd();
  glPopAttrib();
}

static void gentle_figures_add(void) {
  long sum = 0;
  for (size_t i = 0; i < gentle_drawn.size(); i++) sum += abs((int)gentle_drawn[i] - (int)gentle_blend[i]);
  gentle_difference_sum += (double)sum / (double)gentle_drawn.size();
  gentle_softened++;
}

void gentle_prepare(void) {
  if (!gentle_on) return;
  size_t bytes = (size_t)GENTLE_WIDTH * GENTLE_HEIGHT * 3;
  if (gentle_drawn.size() != bytes) gentle_drawn.assign(bytes, 0), gentle_shown.assign(bytes, 0), gentle_blend.assign(bytes, 0);
  if (gentle_texture == 0) gentle_texture_make();
}

static void gentle_read_back(void) {
  gentle_prepare();  // at once where the run's start has not
  glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, GENTLE_WIDTH, GENTLE_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, gentle_drawn.data());
  glPopClientAttrib();
}

// Shows the frame drawn, or softened where it must be; 1 when softened.
static int gentle_show(uint32_t music_ms) {
  gentle_read_back();
  if (gentle_frames_taken++ == 0) flash_count_start(&gentle_count, GENTLE_WIDTH, GENTLE_HEIGHT);
  int general_left = gentle_budget_left(&gentle_general, (long)music_ms);
  int red_left = gentle_budget_left(&gentle_red, (long)music_ms);
  flash_count_measure(&gentle_count, gentle_drawn.data());
  int fits = gentle_fits(general_left, red_left);
  if (!fits) gentle_soften(general_left, red_left);
  int made = flash_count_take(&gentle_count);
  if (made & FLASH_GENERAL) gentle_budget_spend(&gentle_general, (long)music_ms);
  if (made & FLASH_RED) gentle_budget_spend(&gentle_red, (long)music_ms);
  if (fits) {
    gentle_shown.swap(gentle_drawn);
    return 0;
  }
  gentle_figures_add();
  gentle_draw();
  gentle_shown.swap(gentle_blend);
  return 1;
}

// The frame's own drawing is finished first, so that the time is the gentle way's alone.
void gentle_frame(uint32_t music_ms) {
  if (!gentle_on) return;
  glFinish();
  double started = clock_seconds_now();
  int softened = gentle_show(music_ms);
  glFinish();
  double took = clock_seconds_now() - started;
  gentle_seconds += took;
  if (softened) gentle_softened_seconds += took;
  if (took > gentle_most_seconds) gentle_most_seconds = took;
}

GentleFigures gentle_figures(void) {
  GentleFigures figures = {gentle_frames_taken, gentle_softened, 0.0, 0.0, 0.0, gentle_most_seconds * 1000.0};
  if (gentle_frames_taken > 0) figures.mean_ms = gentle_seconds * 1000.0 / gentle_frames_taken;
  if (gentle_softened > 0) {
    figures.mean_difference = gentle_difference_sum / (double)gentle_softened;
    figures.softened_mean_ms = gentle_softened_seconds * 1000.0 / (double)gentle_softened;
  }
  return figures;
}
