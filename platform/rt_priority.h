// rt_priority.h -- real-time scheduling for a sound output's own thread, by right or through rtkit
#pragma once

// Puts the calling thread on round-robin real-time scheduling, not inherited by children: by the
// process's own right where RLIMIT_RTPRIO or privilege allows (at `wanted`, or the limit when
// lower), else through rtkit on the system bus (at `wanted`, or rtkit's highest when lower).
// Returns 1 once the thread runs real-time, 0 when nothing grants it; says nothing either way,
// and gives up on a bus that does not answer within half a second.
int rt_thread_realtime(int wanted);
