// music.h -- the embedded soundtrack: opened during precalc, played once, asked for its position
#pragma once
#include <stdint.h>

int music_open(void);   // precalc step: 1 when the stream was opened
int music_play(void);   // always 1; harmless when the stream never opened
int music_stop(void);   // always 1: what plays stops being heard at once; harmless when the stream never opened
int music_close(void);  // always 1; harmless when the stream never opened
uint32_t music_position_ms(void);  // milliseconds of music heard so far
