// sync.h -- the hand-timed sync tracks and the queries that follow the music through them
#pragma once

enum SyncFlags { SYNC_PHRASE = 1, SYNC_HIT = 2, SYNC_FLASH = 4 };
// The music turns hard here: from this moment on, the scenes that ran on between hits move and
// show only inside hit windows.
enum { SYNC_HITS_ONLY_FROM_MS = 127115 };
int sync_reset(void);
int sync_flags(unsigned music_ms);
int sync_pulse(unsigned music_ms);
