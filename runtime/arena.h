// arena.h -- the scratch arena: one zero-filled block that start-up and precalc take memory from
#pragma once
#include <stdint.h>

struct ScratchArena {
  unsigned char *block;
  unsigned char *cursor;
  int32_t remaining;
  int32_t capacity;
  int32_t used;
};

extern ScratchArena scratch_arena;

int arena_init(void);          // 1, or 0 when the block cannot be had
void *arena_alloc(int n);      // n rounded up to a multiple of 4; null when that does not fit
int arena_release(void);       // always 1
