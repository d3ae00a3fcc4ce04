// sound_server.h -- asks a PulseAudio-protocol sound server how far behind our stream's writes it plays
#pragma once
#include <stdint.h>

// Starts connecting to the session's sound server, never spawning one; 0 when there is none.
int sound_server_connect(void);
// 1 when the server answered within `wait_us`: the microseconds between the last frame this
// process's playback stream wrote and its being played. Call it from the thread that connected.
int sound_server_latency(int64_t *latency_us, int wait_us);
void sound_server_disconnect(void);
