// particles.cpp -- particle field: a rolling field of bars and puffs that rushes toward the viewer
#include "scenes/particles.h"

int particles_build(void) { return 1; }

void fx_particles(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
