// test_hooks.h -- where the tests look into the runtime's loops: each hook is null in the demo
#pragma once
#include <stdint.h>

// Called each main-loop frame with the position it read, before the effects run.
extern void (*main_loop_frame_hook)(uint32_t music_ms);
// Called each main-loop frame right after its swap.
extern void (*main_loop_shown_hook)(void);
// Called once per loading frame, after drawing and before the swap.
extern void (*loading_frame_hook)(void);
