// rtt.cpp -- off-screen render targets whose images are bound as a texture without a copy
#include "gfx/rtt.h"

int rtt_init(void) { return 1; }

int rtt_select(int target) { return 1; }

int rtt_bind(unsigned tex_target, int buffer) { return 1; }
