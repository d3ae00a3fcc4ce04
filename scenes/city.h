// city.h -- city scene: a street of black blocks under a vault, with haze and an assembling lattice
#pragma once

struct CityState {
  int phase;                 // 0, 1 or 2: which part of the lattice is moving
  float spin;                // degrees: the lattice's turn in phase 2
  float x_lines_offset;      // height offset of the lines across the street
  float y_lines_offset;      // height offset of the upright lines
  float z_lines_offset;      // height offset of the lines along the street
  float flicker_alpha;       // alpha of the haze triangles
};

// What fx_city does with a frame.
enum CityGate { CITY_DRAW, CITY_DRAW_RESET, CITY_PARTICLES, CITY_ORBIT, CITY_SKIP };

int city_build(void);
void fx_city(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

const CityState *city_state(void);  // the lattice as the last drawn frame left it
const float *city_box_x(void);      // the 128 blocks' positions across the street, -80 to 80
const float *city_box_z(void);      // the 128 blocks' positions along the street
// Returns what a frame at music_ms with these sync flags does.
int city_gate(int music_ms, int flags);
// Puts the lattice back in its starting state: raised out of sight, haze at full.
void city_lattice_reset(CityState *s);
// Moves the lattice on by dt seconds; since_entry_ms is the time since the entry began.
void city_lattice_update(CityState *s, int since_entry_ms, float dt);
// Returns a block's position along the street after a frame of dt seconds, or a pulse.
float city_block_move(float z, int pulse, float dt);
