// music.cpp -- the embedded soundtrack: opened during precalc, played once, asked for its position
#include "runtime/music.h"
#include "assets/assets.h"
#include "platform/platform.h"
#include <stddef.h>

// Plays a soundtrack held in memory through one shared stream: music_open must come first, and the
// other calls pass on whatever that stream is, null included.
static SoundStream *music_stream;

int music_open(void) {
  if (!sound_init(44100)) return 0;
  music_stream = sound_stream_open(music_data, music_data_size);
  return music_stream != NULL;
}

int music_play(void) {
  sound_stream_play(music_stream);
  return 1;
}

int music_stop(void) {
  sound_stream_stop(music_stream);
  return 1;
}

int music_close(void) {
  sound_stream_stop(music_stream);
  sound_stream_close(music_stream);
  // Later calls then pass null, not a closed stream.
  music_stream = NULL;
  sound_close();
  return 1;
}

uint32_t music_position_ms(void) { return sound_stream_time_ms(music_stream); }
