// win_snd_probe.cpp -- plays the music through the Windows sound output and says its position every 16 ms
#include "platform/platform.h"
#include "platform/desktop/sound_clock.h"
#include <windows.h>
#include <stdio.h>
#include <stdlib.h>
#include <vector>

// Usage: win_snd_probe MUSIC.ogg SILENCE_AT_MS
// Prints "p <counter ns> <position ms>" about every 16 ms; once the position reaches
// SILENCE_AT_MS, "s <counter ns>" and silences the sound as Esc does, then goes on 500 ms more.
// The counter's nanoseconds are those of sound_clock_now_ns().

enum { PROBE_PERIOD_MS = 16, PROBE_AFTER_MS = 500 };

static std::vector<unsigned char> probe_file(const char *path) {
  std::vector<unsigned char> bytes;
  FILE *file = fopen(path, "rb");
  unsigned char block[65536];
  size_t got;
  while (file != NULL && (got = fread(block, 1, sizeof block, file)) > 0) bytes.insert(bytes.end(), block, block + got);
  if (file != NULL) fclose(file);
  return bytes;
}

// Says the position until `until_ns` on the counter, or until it reaches `until_ms` of music.
static void probe_follow(SoundStream *stream, int64_t until_ns, uint32_t until_ms) {
  for (;;) {
    int64_t now = sound_clock_now_ns();
    uint32_t ms = sound_stream_time_ms(stream);
    printf("p %lld %u\n", (long long)now, ms);
    fflush(stdout);
    if (now >= until_ns || ms >= until_ms) return;
    Sleep(PROBE_PERIOD_MS);
  }
}

int main(int argc, char **argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: win_snd_probe MUSIC.ogg SILENCE_AT_MS\n");
    return 2;
  }
  std::vector<unsigned char> music = probe_file(argv[1]);
  uint32_t silence_at_ms = (uint32_t)atoi(argv[2]);
  timeBeginPeriod(1);
  sound_init(44100);
  SoundStream *stream = sound_stream_open(music.data(), (unsigned)music.size());
  if (stream == NULL) {
    fprintf(stderr, "win_snd_probe: %s does not decode\n", argv[1]);
    return 1;
  }
  sound_stream_play(stream);
  probe_follow(stream, INT64_MAX, silence_at_ms);
  printf("s %lld\n", (long long)sound_clock_now_ns());
  sound_stream_stop(stream);
  probe_follow(stream, sound_clock_now_ns() + (int64_t)PROBE_AFTER_MS * 1000000, UINT32_MAX);
  sound_stream_stop(stream);
  sound_stream_close(stream);
  sound_close();
  timeEndPeriod(1);
  return 0;
}
