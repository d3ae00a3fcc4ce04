// web_sound.cpp -- the browser's sound output for now: silent, its position the time since play, or set
#include "platform/platform.h"
#include <emscripten/emscripten.h>

struct SoundStream {
  int open;
  double played_at;  // performance.now() when play began; 0 before
};

static SoundStream web_stream;
static uint32_t virtual_ms;
static int virtual_set;  // 1 once the frame loop sets the position itself (frame and bench modes)

void sound_virtual_set_ms(uint32_t ms) {
  virtual_ms = ms;
  virtual_set = 1;
}
int sound_init(int mix_rate) { return 1; }

SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  web_stream.open = data != 0 && length > 0;
  return web_stream.open ? &web_stream : 0;
}

int sound_stream_play(SoundStream *stream) {
  if (stream == 0) return 0;
  stream->played_at = emscripten_get_now();
  return 1;
}

// The silent clock never runs backwards: performance.now() does not.
uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == 0) return 0;
  if (virtual_set || stream->played_at == 0) return virtual_ms;
  return (uint32_t)(emscripten_get_now() - stream->played_at);
}
int sound_stream_stop(SoundStream *stream) { return stream != 0; }
int sound_stream_close(SoundStream *stream) { return stream != 0; }
void sound_close(void) {}
