// particles.h -- particle field: a rolling field of bars and puffs that rushes toward the viewer
#pragma once

struct ParticleState {
  float roll;        // degrees about the view axis
  float roll_rate;   // degrees per second
  float z_offset;    // depth of the bar grid's first slice, -256 to 0
  float z_speed;     // units per second
  float wave_phase;  // radians: the mirrored bars' sideways ripple
  float puff_speed;  // units per second
  float fade;        // 0 to 1: the bars' brightness and the puffs' flattening
};

// What fx_particles does with a frame.
enum ParticleGate { PARTICLES_DRAW, PARTICLES_ORBIT, PARTICLES_SKIP };

int particles_build(void);
void fx_particles(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

const ParticleState *particles_state(void);  // the field's state as the last drawn frame left it
const float *particles_puff_z(void);         // the 128 puff depths; null before particles_build
// Returns what a frame at music_ms with these sync flags does.
int particles_gate(int music_ms, int flags);
// Moves the field's state on by t seconds, speeds and wraps included.
void particles_advance(ParticleState *s, float t);
// Returns a puff's depth moved by step, put back by 256 once it has passed the camera.
float particles_puff_depth(float z, float step);
