// web_snd.cpp -- the music through the page's Web Audio (web/audio.js) in the live run; silent in the frame and bench modes
#include "platform/platform.h"
#include "platform/web/web_local.h"
#include <emscripten/emscripten.h>
#include <stddef.h>

struct SoundStream {
  int playing;
};

static SoundStream web_stream;
static uint32_t sound_last_ms;
static int page_sound;  // 1 in the live run; the frame and bench modes give each frame its time themselves

// The page decodes the bytes off the main thread; playing waits for the decoding to finish.
EM_JS(void, sound_web_open, (const unsigned char *data, unsigned length), {
  XmasAudio.open(HEAPU8.subarray(data, data + length));
});
EM_JS(void, sound_web_play, (void), { XmasAudio.play(); });
EM_JS(double, sound_web_position_ms, (void), { return XmasAudio.positionMs(); });
EM_JS(void, sound_web_stop, (void), { XmasAudio.stop(); });

void web_sound_use_page(void) { page_sound = 1; }

int sound_init(int mix_rate) { return 1; }

// Undecodable music is found out later, by the page: the demo then plays on the silent clock.
SoundStream *sound_stream_open(const unsigned char *data, unsigned length) {
  if (data == NULL || length == 0) return NULL;
  if (page_sound) sound_web_open(data, length);
  web_stream.playing = 0;
  sound_last_ms = 0;
  return &web_stream;
}

int sound_stream_play(SoundStream *stream) {
  if (stream == NULL) return 0;
  stream->playing = 1;
  if (page_sound) sound_web_play();
  return 1;
}

uint32_t sound_stream_time_ms(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (!page_sound || !stream->playing) return 0;
  double heard = sound_web_position_ms();
  uint32_t ms = heard > 0.0 ? (uint32_t)heard : 0;
  if (ms < sound_last_ms) ms = sound_last_ms;  // the play position never moves backwards
  sound_last_ms = ms;
  return ms;
}

int sound_stream_stop(SoundStream *stream) {
  if (stream == NULL) return 0;
  if (stream->playing && page_sound) sound_web_stop();
  stream->playing = 0;
  return 1;
}

int sound_stream_close(SoundStream *stream) { return stream != NULL; }

void sound_close(void) {}
