// timeline.cpp -- the precalc list and the scene timeline, unpacked from their packed tables
#include "runtime/timeline.h"
#include "runtime/arena.h"
#include <stddef.h>
#include "runtime/music.h"
#include "sync/sync.h"
#include "content/quadtree.h"
#include "scenes/particles.h"
#include "scenes/feedback.h"
#include "scenes/quadtree_scenes.h"
#include "scenes/noise_overlay.h"
#include "scenes/shell.h"
#include "scenes/orbit.h"
#include "scenes/city.h"
#include "scenes/fade_bars.h"
#include "scenes/flash.h"
#include "scenes/picture_tiles.h"
#include "scenes/scroller.h"

// Turns two flat integer tables into the arrays the runtime walks: the loading steps, and the
// scene entries with their effects. Both tables lead with a count and hold function pointers as
// intptr_t, cast back to their real types on unpacking. Memory comes from the arena, and the
// results stay in precalc_list and timeline. For playing, scene_at finds the entry for a position,
// scene_advance moves on from it and scene_run calls its effects; the first two rely on entries
// sorted by start time and closed by one without effects.
#define F(fn) ((intptr_t)(fn))

PrecalcList *precalc_list;
SceneEntry *timeline;

// The step count, then the steps in the order the loading screen runs them.
static const intptr_t precalc_table[] = {
    9,
    F(music_open),               // 0
    F(sync_reset),               // 1
    F(pictures_load),            // 2
    F(quadtree_buffer_alloc),    // 3
    F(quadtree_textures_build),  // 4
    F(particles_build),          // 5
    F(city_build),               // 6
    F(shell_build),              // 7
    F(noise_textures_build),     // 8
};

// The entry count, then each entry as start_ms, effect count, effects in call order.
static const intptr_t scene_table[] = {
    TIMELINE_ENTRIES,
    0,      7, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16), F(fx_flash_words), F(fx_swing_picture),
    9737,   4, F(fx_noise), F(fx_shell), F(fx_fade_in), F(fx_swing_picture),
    18506,  6, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16), F(fx_swing_picture),
    41695,  3, F(fx_noise), F(fx_shell), F(fx_swing_picture),
    68792,  4, F(fx_clear), F(fx_city), F(fx_feedback_16), F(fx_swing_picture),
    98028,  4, F(fx_clear), F(fx_city), F(fx_kaleido), F(fx_feedback_32),
    110278, 2, F(fx_noise), F(fx_shell),
    127115, 5, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16),
    129338, 3, F(fx_clear), F(fx_city), F(fx_feedback_16),
    132516, 5, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16),
    134313, 2, F(fx_noise), F(fx_shell),
    138316, 5, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16),
    140523, 4, F(fx_clear), F(fx_banner), F(fx_bars), F(fx_feedback_32),
    143717, 4, F(fx_clear), F(fx_city), F(fx_bars), F(fx_feedback_16),
    145515, 4, F(fx_clear), F(fx_orbit), F(fx_bars), F(fx_feedback_16),
    149515, 5, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16),
    151726, 4, F(fx_clear), F(fx_banner), F(fx_bars), F(fx_feedback_32),
    154918, 5, F(fx_clear), F(fx_particles), F(fx_flag), F(fx_bars), F(fx_feedback_16),
    156714, 4, F(fx_clear), F(fx_orbit), F(fx_bars), F(fx_feedback_16),
    169755, 1, F(fx_scroller),
    TIMELINE_END_MS, 0,  // the closing entry
};

// Null if either allocation fails; precalc_list is set only once the steps are filled in, so it
// never points at a half-built list.
PrecalcList *precalc_list_build(void) {
  PrecalcList *list = (PrecalcList *)arena_alloc(sizeof(PrecalcList));
  if (list == NULL) return NULL;
  list->count = (uint32_t)precalc_table[0];
  list->steps = (PrecalcFn *)arena_alloc((int)(list->count * sizeof(PrecalcFn)));
  if (list->steps == NULL) return NULL;
  // Slot 0 holds the count, so table slots 1 to 9 become steps 0 to 8.
  for (uint32_t i = 0; i < list->count; i++) list->steps[i] = (PrecalcFn)precalc_table[1 + i];
  precalc_list = list;
  return list;
}

SceneEntry *timeline_unpack(const intptr_t *table) {
  uint32_t count = (uint32_t)table[0];
  SceneEntry *entries = (SceneEntry *)arena_alloc((int)(count * sizeof(SceneEntry)));
  if (entries == NULL) return NULL;
  const intptr_t *read = table + 1;
  for (uint32_t k = 0; k < count; k++) {
    entries[k].start_ms = (uint32_t)read[0];
    entries[k].effect_count = (uint32_t)read[1];
    read += 2;
    if (entries[k].effect_count == 0) {
      entries[k].effects = NULL;
      return entries;  // nothing after the closing entry is built
    }
    entries[k].effects = (EffectFn *)arena_alloc((int)(entries[k].effect_count * sizeof(EffectFn)));
    if (entries[k].effects == NULL) return NULL;
    for (uint32_t i = 0; i < entries[k].effect_count; i++) entries[k].effects[i] = (EffectFn)read[i];
    // Entries vary in length: the first takes two leading words and 7 effects, so the second is
    // read from table + 10.
    read += entries[k].effect_count;
  }
  return entries;
}

// A failed unpacking leaves timeline null.
SceneEntry *timeline_build(void) {
  timeline = timeline_unpack(scene_table);
  return timeline;
}

// A jump in the music is caught up one entry per call: at 20000 the first entry gives the one at
// 9737, and the next call the one at 18506.
const SceneEntry *scene_advance(const SceneEntry *current, uint32_t music_ms) {
  if (current->effect_count == 0) return current;  // nothing follows the closing entry
  const SceneEntry *next = current + 1;
  return music_ms >= next->start_ms ? next : current;
}

// Passes as many entries as it must. A start time belongs to the entry it opens: 9736 gives the
// first, 9737 the second. The effect count is tested first because no entry follows the closing
// one.
const SceneEntry *scene_at(const SceneEntry *first, uint32_t music_ms) {
  const SceneEntry *entry = first;
  while (entry->effect_count != 0 && music_ms >= entry[1].start_ms) entry++;
  return entry;
}

// The closing entry's effects pointer is null, but its count of 0 keeps the loop from reading it.
void scene_run(const SceneEntry *entry, int music_ms, int elapsed_ms, int frame_ms) {
  for (uint32_t i = 0; i < entry->effect_count; i++)
    entry->effects[i](music_ms, 0, (int)entry->start_ms, elapsed_ms, frame_ms);
}
