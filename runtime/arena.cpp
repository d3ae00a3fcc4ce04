// arena.cpp -- the scratch arena: one zero-filled block that start-up and precalc take memory from
#include "runtime/arena.h"
#include <stdlib.h>
#include <string.h>

// Memory is handed out by moving a cursor forward through one malloc'd block, so nothing is freed
// singly: arena_release ends every piece at once.
enum { ARENA_CAPACITY = 8 * 1024 * 1024 };

ScratchArena scratch_arena;

int arena_init(void) {
  unsigned char *block = (unsigned char *)malloc(ARENA_CAPACITY);
  if (block == NULL) return 0;
  scratch_arena.block = block;
  scratch_arena.cursor = block;
  scratch_arena.capacity = ARENA_CAPACITY;
  scratch_arena.remaining = ARENA_CAPACITY;
  scratch_arena.used = 0;
  memset(block, 0, ARENA_CAPACITY);
  return 1;
}

void *arena_alloc(int n) {
  // Rounds up to a multiple of 4: 5 takes 8, 8 stays 8, and 0 takes nothing.
  int size = (n + 3) & ~3;
  if (n < 0 || size > scratch_arena.remaining || scratch_arena.block == NULL) return NULL;
  unsigned char *memory = scratch_arena.cursor;
  scratch_arena.cursor += size;
  scratch_arena.remaining -= size;
  scratch_arena.used += size;
  return memory;
}

// The cleared fields make a later arena_alloc return null and a second release harmless.
int arena_release(void) {
  free(scratch_arena.block);
  scratch_arena.block = NULL;
  scratch_arena.cursor = NULL;
  scratch_arena.capacity = 0;
  scratch_arena.remaining = 0;
  scratch_arena.used = 0;
  return 1;
}
