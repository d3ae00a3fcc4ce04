// timeline.h -- the precalc list and the scene timeline, unpacked from their packed tables
#pragma once
#include <stdint.h>

// The timeline's shape, as its table lays it out: the entries (the closing one among them) and
// the moment the closing entry starts, where the demo ends. Macros, so that texts can name them.
#define TIMELINE_ENTRIES 21
#define TIMELINE_END_MS 222039
#define TIMELINE_TEXT(number) TIMELINE_TEXT_OF(number)
#define TIMELINE_TEXT_OF(number) #number
enum { TIMELINE_SCENES = TIMELINE_ENTRIES - 1 };  // the entries with effects, all but the closing one

// An effect: called every frame while its timeline entry is current. `reserved` is always 0.
typedef void (*EffectFn)(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
// A precalc step: nonzero on success.
typedef int (*PrecalcFn)(void);

struct PrecalcList {
  uint32_t count;
  PrecalcFn *steps;
};

struct SceneEntry {
  uint32_t start_ms;     // music time at which the entry becomes current
  uint32_t effect_count; // 0 marks the closing entry
  EffectFn *effects;     // null for the closing entry
};

extern PrecalcList *precalc_list;
extern SceneEntry *timeline;

PrecalcList *precalc_list_build(void);  // from the arena; null when it runs out
SceneEntry *timeline_build(void);       // the first entry, from the arena; null when it runs out
SceneEntry *timeline_unpack(const intptr_t *table);  // unpacks any table laid out like the timeline's

// The entry after `current` when the music has reached its start, else `current`: one step at most.
const SceneEntry *scene_advance(const SceneEntry *current, uint32_t music_ms);
// The last entry whose start lies at or before `music_ms`, for playback that starts late.
const SceneEntry *scene_at(const SceneEntry *first, uint32_t music_ms);
// Calls the entry's effects in table order; the closing entry calls none.
void scene_run(const SceneEntry *entry, int music_ms, int elapsed_ms, int frame_ms);
