// sound_backend.h -- what the ways of playing the music share: its frames and the clock they publish
#pragma once
#include "platform/sound_clock.h"
#include <stdint.h>

// Up to `frames` interleaved stereo 16-bit frames of the music that plays; the frames written, 0
// when none plays or it has ended. Called on a backend's own thread, under its lock.
long sound_music_fill(short *out, long frames);
// The server holds this much of the music ahead of what is heard, so a client kept off the
// processor for a while does not run it dry.
enum { SOUND_HOLD_MS = 200 };

// A PulseAudio-protocol server's playback stream, ready and corked; 0 when there is no server.
// `on_pipewire` is set when that server is PipeWire's.
int sound_pulse_open(int rate, int *on_pipewire);
void sound_pulse_play(void);   // fills what the server holds, then starts
void sound_pulse_stop(void);   // drops what the server holds: silence within a frame or two
void sound_pulse_close(void);

// A PipeWire stream, connected and inactive; 0 when there is no PipeWire server.
int sound_pipewire_open(int rate);
void sound_pipewire_play(void);
void sound_pipewire_stop(void);
void sound_pipewire_close(void);

// The buffer SDL's device is asked for, in frames, from the next sound_init on; tests ask for
// larger ones than the demo's own.
void sound_sdl_buffer_want(int frames);
