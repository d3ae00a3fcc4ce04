// quadtree_scenes.h -- the quadtree picture scenes: the film clip on a flag, in a kaleidoscope, as a banner
#pragma once

enum { PICTURE_TEXTURES = 16 };

// The scenes' state, one record for the run; angles in radians, wrapped at 6.283184.
struct PictureScenes {
  int kaleido_scene;  // scene_start_ms of fx_kaleido's last drawn frame, -1 before
  float kaleido_fade; // alpha of the backdrop and the diamonds, 0 to 1
  float kaleido_angle;
  float banner_angle;
  int flag_scene; // scene_start_ms of fx_flag's last drawn frame, -1 before
  float flag_alpha;
  float flag_angle;
  int flag_last_pick; // elapsed_ms of the last choice of wave phases, -1 before
  float flag_phase_x; // wave phase step per column of the sheet
  float flag_phase_y; // wave phase step per row of the sheet
};

extern PictureScenes picture_scenes;

// GL texture names: texture i is picture i as black with alpha 255 - grey.
extern unsigned int quadtree_textures[PICTURE_TEXTURES];

// Precalc step: decodes the sixteen pictures and uploads them. Returns 1, or 0 when
// the pictures cannot be decoded.
int quadtree_textures_build(void);

// Effects: the film on a waving sheet, in a kaleidoscope over drifting colour, and
// letterboxed on the music's hits.
void fx_flag(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_kaleido(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void fx_banner(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
