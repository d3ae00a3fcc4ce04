// sync.cpp -- the hand-timed sync tracks and the queries that follow the music through them
#include "sync/sync.h"

#include <stdint.h>

// Reports which hand-timed windows are open at a given music time, and when a pulse begins.
// sync_flags tests three tracks of windows and returns one bit for each track that has one open,
// while sync_pulse follows a list of bare onsets and reports just the step into a pulse. Each
// track has its own static cursor, kept between calls, so a query scans on from where the last one
// stopped. Between resets the cursors move only forward, so times have to come in rising order;
// sync_reset puts the cursors back to the start.
struct SyncWindow {
  uint32_t begin_ms;
  uint32_t length_ms;  // the window covers begin_ms .. begin_ms + length_ms, both ends included
};

// Each pulse onset opens a window of this many ms after it, both ends included.
static const uint32_t SYNC_PULSE_LENGTH = 200;

// The tracks below were timed by hand against the soundtrack. Each closes with the
// two sentinels (6666666, 9999999), far beyond the music's end, that stop the cursor scan.

static const SyncWindow phrase_track[] = {
  {0, 1066},     {1223, 1066},  {2468, 2289},  {4951, 1066},  {6176, 1066},
  {7420, 2289},  {18482, 1066}, {19709, 1066}, {20954, 133},  {23977, 2198},
  {26325, 1066}, {27550, 1066}, {28781, 1241}, {35684, 1066}, {36906, 1066},
  {38137, 1066}, {39373, 2289}, {57589, 1066}, {58804, 1066}, {60045, 748},
  {62258, 1584}, {64007, 1066}, {65231, 1066}, {66475, 2289}, {79583, 1066},
  {80813, 1066}, {82049, 2289}, {84534, 1066}, {85766, 904},  {91970, 162},
  {92300, 2289}, {94777, 733},  {96915, 333},  {97420, 1066}, {98660, 2289},
  {6666666, 666}, {9999999, 999},
};

// Keep begin_ms ascending: the scan stops at the first window that has not begun, and just the
// last begun window is tested. A window that ran past the next one's start would be cut off there.
static const SyncWindow hit_track[] = {
  {21087, 113},  {21211, 46},   {21306, 166},  {21504, 27},   {21556, 46},
  {21643, 440},  {22129, 112},  {22271, 38},   {22339, 38},   {22411, 84},
  {22521, 769},  {23325, 518},  {23880, 53},   {30022, 113},  {30151, 34},
  {30240, 162},  {30431, 36},   {30498, 41},   {30574, 440},  {31065, 113},
  {31213, 31},   {31280, 31},   {31343, 84},   {31459, 766},  {32264, 518},
  {32817, 52},   {32927, 2135}, {35090, 27},   {35133, 150},  {35312, 27},
  {35364, 317},  {47023, 339},  {47375, 31},   {47422, 24},   {47462, 31},
  {47514, 83},   {47618, 2710}, {60793, 113},  {60918, 45},   {61005, 171},
  {61205, 30},   {61265, 41},   {61344, 443},  {61834, 114},  {61981, 33},
  {62052, 30},   {62114, 84},   {62220, 30},   {76206, 248},  {76499, 116},
  {76644, 36},   {76718, 30},   {76778, 88},   {76887, 39},   {86670, 31},
  {86739, 319},  {87110, 628},  {87774, 655},  {88449, 25},   {88491, 21},
  {88537, 24},   {88583, 87},   {88690, 2864}, {91576, 78},   {91670, 152},
  {91847, 58},   {91932, 37},   {95510, 819},  {96354, 27},   {96398, 151},
  {96577, 27},   {96633, 244},  {127115, 114}, {127244, 42},  {127329, 171},
  {127531, 28},  {127596, 33},  {127667, 443}, {128161, 110}, {128306, 31},
  {128380, 25},  {128439, 83},  {128548, 772}, {129357, 516}, {129920, 40},
  {130019, 2136}, {132177, 31}, {132228, 147}, {132402, 29},  {132458, 249},
  {132768, 318}, {133138, 630}, {133809, 650}, {134479, 26},  {134520, 23},
  {134568, 23},  {134614, 83},  {134718, 2865}, {137603, 81}, {137702, 151},
  {137881, 54},  {137961, 350}, {138316, 114}, {138445, 42},  {138530, 171},
  {138732, 28},  {138797, 33},  {138868, 443}, {139362, 110}, {139507, 31},
  {139581, 25},  {139640, 83},  {139749, 772}, {140558, 516}, {141121, 40},
  {141220, 2136}, {143378, 31}, {143429, 147}, {143603, 29},  {143659, 249},
  {143969, 318}, {144339, 630}, {145010, 650}, {145680, 26},  {145721, 23},
  {145769, 23},  {145815, 83},  {145919, 2865}, {148804, 81}, {148903, 151},
  {149082, 54},  {149162, 350}, {149516, 114}, {149645, 42},  {149730, 171},
  {149932, 28},  {149997, 33},  {150068, 443}, {150562, 110}, {150707, 31},
  {150781, 25},  {150840, 83},  {150949, 772}, {151758, 516}, {152321, 40},
  {152420, 2136}, {154578, 31}, {154629, 147}, {154803, 29},  {154859, 249},
  {155169, 318}, {155539, 630}, {156210, 650}, {156880, 26},  {156921, 23},
  {156969, 23},  {157015, 83},  {157119, 2865}, {160004, 81}, {160103, 151},
  {160282, 54},  {160362, 350}, {160784, 48},  {160844, 44},  {160909, 75},
  {161097, 64},  {161172, 59},  {161247, 40},  {161486, 42},  {161550, 17},
  {161605, 21},  {161652, 11},  {161862, 13},  {161883, 58},  {161962, 44},
  {162020, 48},  {163450, 111}, {163591, 255}, {166331, 361}, {166718, 386},
  {167102, 318}, {169305, 18},  {169398, 86},  {169647, 13},  {169665, 14},
  {169689, 12},  {169736, 18},  {6666666, 666}, {9999999, 999},
};

static const SyncWindow flash_track[] = {
  {3534, 157},  {8486, 157},  {24921, 157}, {29873, 149}, {40439, 157},
  {62600, 157}, {67541, 157}, {83115, 157}, {93366, 157}, {99726, 157},
  {6666666, 666}, {9999999, 999},
};

// Neighbouring onsets have to lie more than SYNC_PULSE_LENGTH apart, or their windows join and the
// second gives no pulse of its own. The closest pair here is 72379 and 72639, 260 ms apart.
static const uint32_t pulse_track[] = {
  55701,  56015,  56330,  56645,  56959,  57274,                           // run 1
  70805,  71120,  71436,  71751,  72066,  72379,  72639,                   // run 2
  105507, 105821, 106137, 106450, 106766, 107082, 107396,                  // run 3
  119146, 119459, 119776, 120089, 120405, 120718, 121035,                  // run 4
  6666666, 9999999,
};

// Counts the two sentinels too, and works on a real array only, not on a pointer to one.
#define SYNC_COUNT(track) ((int)(sizeof(track) / sizeof((track)[0])))

static int phrase_cursor, hit_cursor, flash_cursor, pulse_cursor;
static int pulse_inside;  // 1 when the previous sync_pulse query lay inside a pulse window

// Moves the cursor to the last window that has begun by t; it never passes the final record.
static void sync_window_advance(const SyncWindow *track, int count, int *cursor, uint32_t t) {
  while (*cursor + 1 < count && track[*cursor + 1].begin_ms <= t) ++*cursor;
}

// Returns 1 when t lies in the window under the cursor.
static int sync_window_holds(const SyncWindow *w, uint32_t t) {
  // The first test also guards the subtraction, which is unsigned and would wrap for a time before
  // the window. For {1223, 1066}, 2289 is still inside and 2290 is not.
  return w->begin_ms <= t && t - w->begin_ms <= w->length_ms;
}

// Needed before the music time goes back: a query earlier than the window under the cursor finds
// nothing, as the scan cannot step backwards.
int sync_reset(void) {
  phrase_cursor = hit_cursor = flash_cursor = pulse_cursor = 0;
  return 1;
}

// The tracks are independent, so bits can combine. At 24921 the phrase window from 23977 is open
// until 26175 and a flash begins, while the last hit ended at 23933, which gives SYNC_PHRASE |
// SYNC_FLASH, or 5.
int sync_flags(unsigned music_ms) {
  sync_window_advance(phrase_track, SYNC_COUNT(phrase_track), &phrase_cursor, music_ms);
  sync_window_advance(hit_track, SYNC_COUNT(hit_track), &hit_cursor, music_ms);
  sync_window_advance(flash_track, SYNC_COUNT(flash_track), &flash_cursor, music_ms);
  int flags = 0;
  if (sync_window_holds(&phrase_track[phrase_cursor], music_ms)) flags |= SYNC_PHRASE;
  if (sync_window_holds(&hit_track[hit_cursor], music_ms)) flags |= SYNC_HIT;
  if (sync_window_holds(&flash_track[flash_cursor], music_ms)) flags |= SYNC_FLASH;
  return flags;
}

// Returns 1 once per pulse, on the first query inside its window. Queries at 55701, 55800, 55902
// and 56015 give 1, 0, 0 and 1; the one at 55902 matters, as it notes that the first window was
// left.
int sync_pulse(unsigned music_ms) {
  while (pulse_cursor + 1 < SYNC_COUNT(pulse_track) && pulse_track[pulse_cursor + 1] <= music_ms)
    ++pulse_cursor;
  uint32_t onset = pulse_track[pulse_cursor];
  // The cursor rests on the first onset even before that onset is reached, hence the comparison
  // ahead of the unsigned subtraction.
  int inside = onset <= music_ms && music_ms - onset <= SYNC_PULSE_LENGTH;
  if (inside == pulse_inside) return 0;
  // The state has changed at this point, so having been outside means entering now. Read it before
  // the next line overwrites it.
  int rising = !pulse_inside;
  pulse_inside = inside;
  return rising;
}
