// flash.cpp -- flash words, the swinging picture and the logo: 2D cuts on the beat
#include "scenes/flash.h"
#include "gfx/screen.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "gfx/tiles.h"
#include "scenes/picture_tiles.h"
#include "sync/sync.h"
#include "runtime/trig.h"
#include <math.h>

// Draws three 2D effects in pixel coordinates, each set up by screen_begin_2d and closed by
// glPopAttrib. Sync flags choose between the words and a black frame, and decide whether the
// picture shows. Its place on the arc lives between calls in one file-wide state, moved on before
// drawing.
struct FlashWord {
  int until_ms;  // shown while elapsed_ms is below this
  const char *word;
  float column;  // centres the word on column 20
};

// Keep the times ascending, since the first entry not yet over wins. A column is 20 minus half the
// length: 17 characters give 20 - 8.5 = 11.5.
static const FlashWord flash_words[] = {
  {1133, "ript", 18.0f},
  {2387, "null", 18.0f},
  {3630, "35 hours straight", 11.5f},
  {4784, "bdsfbb bxcrd4 345kld", 10.0f},
};

static SwingState swing = SWING_START;

const char *flash_word_at(int elapsed_ms, float *column) {
  for (unsigned i = 0; i < sizeof flash_words / sizeof flash_words[0]; i++)
    if (elapsed_ms < flash_words[i].until_ms) {
      *column = flash_words[i].column;
      return flash_words[i].word;
    }
  return 0;
}

static void flash_black(int width, int height) {
  glColor4f(0, 0, 0, 1);
  glBegin(GL_QUADS);
  glVertex2i(0, 0); glVertex2i(width, 0); glVertex2i(width, height); glVertex2i(0, height);
  glEnd();
}

int flash_words_cover(int music_ms) { return !(sync_flags(music_ms) & SYNC_PHRASE); }

void fx_flash_words(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  screen_begin_2d(GL_SMOOTH, 640, 480);
  if (flash_words_cover(music_ms)) {
    flash_black(640, 480);
  } else {
    float column = 0.0f;
    const char *word = flash_word_at(elapsed_ms, &column);
    if (word != 0) text_draw_40x15(column, 7.0f, word, 230, 135, 69, 255);
  }
  glPopAttrib();
}

int swing_advance(SwingState *s, int flash, float dt) {
  // The reset a change of the flash bit asks for happens one call late, so the first frame
  // of a window still moves from where the picture waited.
  if (s->swing_restart) {
    s->swing_restart = 0;
    s->swing_angle = 3.141592f;
  }
  // Both the start and the end of a window count as a change, and so does the first call, because
  // of the -1.
  if (flash != s->swing_last_flash) {
    s->swing_last_flash = flash;
    s->swing_restart = 1;
  }
  if (flash == 0) return 0;
  // At 16 radians per second the arc takes about 0.2 s; the angle then stays at 0.
  s->swing_angle -= dt * 16.0f;
  if (s->swing_angle < 0.0f) s->swing_angle = 0.0f;
  return 1;
}

// The arc starts and ends at the window's lower edge: pi gives (576, 480), pi/2 the peak (256,
// 120) and 0 gives (-64, 480).
void swing_position(float angle, float *x, float *y) {
  *x = (float)(256 - 320 * trig_cos(angle));
  *y = (float)(480 - 360 * trig_sin(angle));
}

// swing_advance draws the picture exactly while the flash bit is set.
int swing_picture_cover(int music_ms) { return (sync_flags(music_ms) & SYNC_FLASH) != 0; }

void fx_swing_picture(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  // Called even when nothing is drawn, so that the end of a window is noticed.
  if (!swing_advance(&swing, sync_flags(music_ms) & SYNC_FLASH, frame_ms * 0.001f)) return;
  float x, y;
  swing_position(swing.swing_angle, &x, &y);
  screen_begin_2d(GL_FLAT, 640, 480);
  flash_black(640, 480);
  glColor4f(1, 1, 1, 1);
  glTranslatef(x, y, 0);
  tiles_draw(picture_tiles, 128, 128);
  glPopAttrib();
}

void fx_logo(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {
  screen_begin_2d(GL_FLAT, 320, 240);
  flash_black(320, 240);
  glColor4f(1, 1, 1, 1);
  glEnable(GL_TEXTURE_2D);
  glTranslatef(0, 104, 0);
  tiles_draw(logo_tiles, 320, 32);
  glDisable(GL_TEXTURE_2D);
  glPopAttrib();
  text_draw_40x15(16.5f, 9.0f, "2 0 0 4", 255, 255, 255, 255);
  rtt_note_drawn();
}
