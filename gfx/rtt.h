// rtt.h -- off-screen render targets whose images are bound as a texture without a copy
#pragma once

int rtt_init(void);
int rtt_select(int target);
int rtt_bind(unsigned tex_target, int buffer);
