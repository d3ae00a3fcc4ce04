// sync.cpp -- the hand-timed sync tracks and the queries that follow the music through them
#include "sync/sync.h"

int sync_reset(void) { return 1; }

int sync_flags(unsigned music_ms) { return 0; }

int sync_pulse(unsigned music_ms) { return 0; }
