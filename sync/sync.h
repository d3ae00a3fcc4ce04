// sync.h -- the hand-timed sync tracks and the queries that follow the music through them
#pragma once

enum SyncFlags { SYNC_PHRASE = 1, SYNC_HIT = 2, SYNC_FLASH = 4 };
int sync_reset(void);
int sync_flags(unsigned music_ms);
int sync_pulse(unsigned music_ms);
