// orbit.h -- orbit scene: a lit gift box circled by the camera, with a spiral of glowing sprites
#pragma once

struct OrbitState {
  float orbit_angle;         // radians: the camera's angle around the box
  float spiral_start;        // radians: angle of the spiral's first sprite
  float spiral_step;         // radians from one sprite of the spiral to the next
  float spiral_radius_step;  // radius added from one sprite to the next
};

// What fx_orbit does with a frame.
enum OrbitGate { ORBIT_DRAW, ORBIT_LOGO, ORBIT_SKIP };

void fx_orbit(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
void gift_texture_build(void);

const OrbitState *orbit_state(void);  // the scene's state as the last drawn frame left it
// Returns what a frame at music_ms with these sync flags does.
int orbit_gate(int music_ms, int flags);
// Moves the camera by dt seconds and the spiral's winding by one frame's step.
void orbit_advance(OrbitState *s, float dt);
