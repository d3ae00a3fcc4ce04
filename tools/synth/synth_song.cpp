// synth_song.cpp -- the body of the piece: sections on the tempo map and the sync-track events
#include "synth.h"

#include <math.h>
#include <stdio.h>
#include <string.h>

enum {
    EVENT_MAX = 512,
    EVENT_LINE = 64,
};


struct SongSection {
    unsigned begin_ms;
    SongStyle style;
};

static const SongSection song_sections[] = {
    {0, STYLE_INTRO},
    {9737, STYLE_RISE},
    {18482, STYLE_GROOVE},
    {41695, STYLE_BREAK},
    {50328, STYLE_BUILD},
    {55701, STYLE_GROOVE},
    {68792, STYLE_CITY},
    {79583, STYLE_GROOVE},
    {101000, STYLE_HALF},
    {110278, STYLE_BREAK},
    {121400, STYLE_BUILD},
    {127115, STYLE_HARD},
    {162100, STYLE_BREAK},
    {169755, STYLE_OUTRO},
};
static const int SECTION_COUNT = sizeof(song_sections) / sizeof(song_sections[0]);


// A minor: i - VI - III - VII in the body, VI - VII - v - i in the city section,
// i - VI - iv - V in the hard section.
static const SongChord body_chords[4] = {
    {33, {57, 60, 64, 69}},
    {29, {57, 60, 65, 69}},
    {36, {55, 60, 64, 67}},
    {31, {55, 59, 62, 67}},
};
static const SongChord city_chords[4] = {
    {29, {57, 60, 65, 69}},
    {31, {55, 59, 62, 67}},
    {40, {55, 59, 64, 67}},
    {33, {57, 60, 64, 69}},
};
static const SongChord hard_chords[4] = {
    {33, {57, 60, 64, 69}},
    {29, {57, 60, 65, 69}},
    {38, {57, 62, 65, 69}},
    {28, {56, 59, 64, 68}},
};

static char event_lines[EVENT_MAX][EVENT_LINE];
static int event_count;

static void song_log(int sample, const char *kind, const char *track, int index)
{
    if (event_count >= EVENT_MAX) return;
    snprintf(event_lines[event_count], EVENT_LINE, "%d %s %s %d", sample, kind, track, index);
    event_count++;
}

int song_event_count(void)
{
    return event_count;
}

const char *song_event_line(int i)
{
    return event_lines[i];
}

static int section_at(double ms)
{
    int s = 0;
    while (s + 1 < SECTION_COUNT && song_sections[s + 1].begin_ms <= ms) s++;
    return s;
}

SongStyle song_style_at(double ms)
{
    return song_sections[section_at(ms)].style;
}

double song_progress(double ms)
{
    int s = section_at(ms);
    double a = song_sections[s].begin_ms;
    double b = s + 1 < SECTION_COUNT ? song_sections[s + 1].begin_ms : SYNTH_FRAMES / 44.1;
    return (ms - a) / (b - a);
}

// The hard section's cycle is nine half bars long; its two longest hits fall on iv and V.
static const int hard_cycle_chord[9] = {0, 0, 1, 1, 2, 2, 3, 3, 3};
static const int HARD_CYCLE_STEPS = 72;
static const double HARD_BEGIN_MS = 127115.0;

// Sixteenths since the hard section's first hit, which starts its bars.
static int hard_step(double k)
{
    return (int)floor(k - grid_k(HARD_BEGIN_MS) + 0.25);
}

int song_bar_pos(int k)
{
    if (song_style_at(grid_ms(k)) == STYLE_HARD) return hard_step(k) % HARD_CYCLE_STEPS % 16;
    return ((k % 16) + 16) % 16;
}

const SongChord *song_chord_at(double ms)
{
    double k = grid_k(ms);
    SongStyle style = song_style_at(ms);
    if (style == STYLE_HARD) return &hard_chords[hard_cycle_chord[hard_step(k) % HARD_CYCLE_STEPS / 8]];
    int bar = (int)floor(k / 16.0 + 0.01);
    if (style == STYLE_CITY) return &city_chords[bar & 3];
    return &body_chords[bar & 3];
}

int song_sample(double ms)
{
    return (int)floor(ms * 44.1 + 0.5);
}

// ---- sync events ----

static double hit_gap_ms(int i)
{
    return (double)hit_track[i + 1].begin_ms - hit_track[i].begin_ms;  // sentinel keeps it large
}

static int in_span(double ms, double event_ms, double before, double after)
{
    return ms >= event_ms - before && ms <= event_ms + after;
}

int song_near_event(double ms, double before, double after)
{
    for (int i = 0; i < HIT_RECORDS - SYNC_SENTINELS; i++)
        if (in_span(ms, hit_track[i].begin_ms, before, after)) return 1;
    for (int i = 0; i < FLASH_RECORDS - SYNC_SENTINELS; i++)
        if (in_span(ms, flash_track[i].begin_ms, before, after)) return 1;
    for (int i = 0; i < PULSE_RECORDS - SYNC_SENTINELS; i++)
        if (in_span(ms, pulse_track[i], before, after)) return 1;
    return 0;
}

// 1 when a hit window of at least min_ms is open at this time, past its own onset.
int song_inside_hit(double ms, unsigned min_ms)
{
    for (int i = 0; i < HIT_RECORDS - SYNC_SENTINELS; i++) {
        const SyncWindow *w = &hit_track[i];
        if (w->length_ms >= min_ms && ms > w->begin_ms + 40 && ms < w->begin_ms + w->length_ms) return 1;
    }
    return 0;
}

static void song_hit_sustain(int s, const SyncWindow *w, const SongChord *c, int hard)
{
    int len = synth_ms_to_sample(w->length_ms);
    float gain = hard ? 0.75f : 0.6f;
    if (w->length_ms >= 400) {
        voice_supersaw(BUS_PAD, s, len, c->tones, 4, gain, 3200.0f, 7000.0f, 0.004f, 0.25f, 0.35f);
        voice_bass(s, len, c->root + 12.0f, hard ? 0.55f : 0.4f, 400.0f);
    } else if (w->length_ms >= 90) {
        voice_supersaw(BUS_PAD, s, len, c->tones, 4, gain * 0.8f, 2200.0f, 7000.0f, 0.003f, 0.12f, 0.3f);
    }
    if (w->length_ms >= 1500) voice_crash(s, 0.35f, 1.0f);
}

static void song_hit(int i)
{
    const SyncWindow *w = &hit_track[i];
    int s = synth_ms_to_sample(w->begin_ms);
    int hard = song_style_at(w->begin_ms) == STYLE_HARD;
    double tau = hit_gap_ms(i) * 0.25;
    if (tau > 110.0) tau = 110.0;
    if (tau < 12.0) tau = 12.0;
    float pan = (i & 1) ? 0.35f : -0.35f;
    static const float tom_hz[3] = {98.0f, 146.0f, 196.0f};
    if (i & 1) voice_clap(s, hard ? 0.8f : 0.65f, (float)(tau * 0.001), pan);
    else voice_snare(s, hard ? 0.75f : 0.6f, (float)(tau * 0.001), pan);
    voice_tom(s, 0.55f, tom_hz[i % 3], (float)(tau * 0.0012), -pan);
    if (hard && (w->length_ms >= 100 || hit_gap_ms(i) >= 200)) voice_kick(s, 0.95f, 0.25f);
    song_hit_sustain(s, w, song_chord_at(w->begin_ms + 1.0), hard);
    song_log(s, "onset", "hit", i);
}

static void song_flash(int i)
{
    int s = synth_ms_to_sample(flash_track[i].begin_ms);
    // the opening's silence between phrases must stay silence: a shorter crash there
    voice_crash(s, 0.45f, song_style_at(flash_track[i].begin_ms) == STYLE_INTRO ? 0.4f : 0.65f);
    voice_kick(s, 1.0f, 0.4f);
    voice_clap(s, 0.45f, 0.09f, 0.0f);
    voice_tom(s, 0.5f, 52.0f, 0.5f, 0.0f);
    song_log(s, "impact", "flash", i);
}

static void song_pulse(int i)
{
    int s = synth_ms_to_sample(pulse_track[i]);
    int run_pos = 0;
    while (i - run_pos > 0 && pulse_track[i - run_pos] - pulse_track[i - run_pos - 1] < 1000) run_pos++;
    static const float pulse_hz[7] = {82.0f, 82.0f, 73.0f, 73.0f, 65.0f, 65.0f, 98.0f};
    voice_tom(s, 0.95f, pulse_hz[run_pos % 7], 0.14f, 0.0f);
    voice_hat(s, 0.25f, 0.03f, 0.2f);
    // a held bass note under the drum: the thump lasts its whole pulse window
    int len = synth_ms_to_sample(PULSE_LENGTH_MS) - synth_frames(0.03f);
    voice_bass(s, len, song_chord_at(pulse_track[i] + 1.0)->root + 12.0f, 0.3f, 500.0f);
    song_log(s, "thump", "pulse", i);
}

// The opening's six phrases spell out the body's harmony before the beat arrives.
static const int intro_chord[6] = {0, 1, 2, 0, 1, 3};

// The lead's shapes, as indices into the chord's tones an octave up: phrases come in groups
// (call, call, answer), and the answer falls back to the root.
static const int phrase_contour[3][4] = {
    {1, 2, 3, 2},
    {2, 3, 1, 2},
    {3, 2, 1, 0},
};
static const unsigned PHRASE_GROUP_GAP_MS = 1400;

static int phrase_group_pos(int i)
{
    int pos = 0;
    while (i - pos > 0) {
        unsigned gap = phrase_track[i - pos].begin_ms - phrase_track[i - pos - 1].begin_ms;
        if (gap >= PHRASE_GROUP_GAP_MS) break;
        pos++;
    }
    return pos;
}

static void song_phrase_lead(int s, int i, const SyncWindow *w, const SongChord *c)
{
    int notes = w->length_ms >= 2000 ? 4 : w->length_ms >= 900 ? 3 : w->length_ms >= 500 ? 2 : 1;
    int pos = phrase_group_pos(i);
    const int *contour = phrase_contour[w->length_ms >= 2000 || pos >= 2 ? 2 : pos];
    // notes start on whole sixteenths of the window, so the lead sits on the groove
    int steps = (int)(w->length_ms / 154.6 + 0.5);
    if (steps < notes) steps = notes;
    int len = synth_ms_to_sample(w->length_ms);
    for (int n = 0; n < notes; n++) {
        int a = s + (int)((long long)len * (n * steps / notes) / steps);
        int b = s + (int)((long long)len * ((n + 1) * steps / notes) / steps);
        float pan = (n & 1) ? 0.25f : -0.25f;
        voice_lead(a, b - a - synth_frames(0.02f), c->tones[contour[n]] + 12.0f, 0.38f, pan);
    }
}

static void song_phrase(int i)
{
    const SyncWindow *w = &phrase_track[i];
    int s = synth_ms_to_sample(w->begin_ms);
    int len = synth_ms_to_sample(w->length_ms);
    const SongChord *c = i < 6 ? &body_chords[intro_chord[i]] : song_chord_at(w->begin_ms + 1.0);
    voice_supersaw(BUS_PAD, s, len, c->tones, 4, 0.6f, 1700.0f, 6500.0f, 0.004f, 0.35f, 0.4f);
    if (i < 6) {
        voice_bass(s, len, c->root + 12.0f, 0.45f, 300.0f);
        voice_tom(s, 0.55f, 55.0f, 0.3f, 0.0f);
    }
    song_phrase_lead(s, i, w, c);
    song_log(s, "phrase", "phrase", i);
}

// Noise sweeps that lead into the drops.
static const unsigned riser_span_ms[3][2] = {
    {14800, 18482},
    {52000, 55701},
    {123400, 127115},
};

void song_compose(void)
{
    grid_build();
    int last = (int)ceil(grid_k(169755.0));
    for (int k = 0; k < last; k++) parts_step(k);
    for (int r = 0; r < 3; r++) {
        int a = synth_ms_to_sample(riser_span_ms[r][0]), b = synth_ms_to_sample(riser_span_ms[r][1]);
        voice_riser(a, b - a, 0.25f);
    }
    for (int i = 0; i < PHRASE_RECORDS - SYNC_SENTINELS; i++) song_phrase(i);
    for (int i = 0; i < HIT_RECORDS - SYNC_SENTINELS; i++) song_hit(i);
    for (int i = 0; i < FLASH_RECORDS - SYNC_SENTINELS; i++) song_flash(i);
    for (int i = 0; i < PULSE_RECORDS - SYNC_SENTINELS; i++) song_pulse(i);
    outro_compose();
}
