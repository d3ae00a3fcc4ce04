// null_snd.cpp -- the silent output of the capture program and the tests: the music decoded, nothing played, the position set from outside
#include "platform/platform.h"
#include "platform/platform_test.h"
#include "platform/desktop/sound_backend.h"

static uint32_t virtual_ms;

void null_sound_set_ms(uint32_t ms) { virtual_ms = ms; }

int sound_init(int mix_rate) { return 1; }

int sound_stream_play(SoundStream *stream) { return stream != NULL; }

uint32_t sound_stream_time_ms(SoundStream *stream) { return stream != NULL ? virtual_ms : 0; }

int sound_stream_stop(SoundStream *stream) { return stream != NULL; }

int sound_stream_close(SoundStream *stream) {
  if (stream == NULL) return 0;
  sound_stream_free(stream);
  return 1;
}

void sound_close(void) {}
