// web_sound.cpp -- the browser's sound output for now: silent, its play position set by the frame loop
#include "platform/platform.h"

struct SoundStream {
  int open;
};

static SoundStream web_stream;
static uint32_t virtual_ms;

void sound_virtual_set_ms(uint32_t ms) { virtual_ms = ms; }
int sound_init(int mix_rate) { return 1; }

SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  web_stream.open = data != 0 && length > 0;
  return web_stream.open ? &web_stream : 0;
}

int sound_stream_play(SoundStream *stream) { return stream != 0; }
uint32_t sound_stream_time_ms(SoundStream *stream) { return stream != 0 ? virtual_ms : 0; }
int sound_stream_stop(SoundStream *stream) { return stream != 0; }
int sound_stream_close(SoundStream *stream) { return stream != 0; }
void sound_close(void) {}
