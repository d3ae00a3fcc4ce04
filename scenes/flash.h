// flash.h -- flash words, the swinging picture and the logo: 2D cuts on the beat
#pragma once

void fx_flash_words(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_swing_picture(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_logo(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

// 1 when the effect paints the whole window opaque black at music_ms, over whatever was there:
// the flash words between their phrases, the swinging picture whenever it is drawn.
int flash_words_cover(int music_ms);
int swing_picture_cover(int music_ms);

// The word written at elapsed_ms into the opening scene and its column on the 40x15 grid;
// null once the words are over.
const char *flash_word_at(int elapsed_ms, float *column);

// State of the swinging picture.
struct SwingState {
  float swing_angle;     // position on the arc, radians
  int swing_restart;     // when set, the next call puts the angle back to the start
  int swing_last_flash;  // flash bit (4 or 0) seen on the previous call, -1 before the first
};

static const SwingState SWING_START = {3.141592f, 0, -1};

// Moves the swing on by dt seconds with the flash bit flash (4 or 0); returns 1 when the
// picture is drawn this frame.
int swing_advance(SwingState *s, int flash, float dt);
// Top-left corner of the picture at an angle of the arc, in window pixels.
void swing_position(float angle, float *x, float *y);
