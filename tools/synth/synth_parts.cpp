// synth_parts.cpp -- the grid parts: drums, bass, pad and arpeggio per sixteenth, by section style
#include "synth.h"

// Arpeggio order through the pad voicing, one entry per sixteenth of a bar.
static const int arp_order[16] = {0, 1, 2, 3, 2, 1, 3, 2, 0, 2, 1, 3, 2, 3, 1, 2};

// One sixteenth as the style functions see it. parts_step fills it once and passes it on as const,
// so all voices of a step share the same start sample, chord and mask.
struct GridStep {
    double ms;         // music time of the sixteenth
    int s;             // its first sample
    int pos;           // position in the bar, 0..15
    int step;          // frames to the next sixteenth
    double u;          // progress through the section, 0..1
    // Points into the song's static chord tables, so nobody frees it.
    const SongChord *chord;
    int masked;        // a sync onset follows closely: nothing may blur its attack
};

// Starts a chord only where the position divides by steps and holds it for that many sixteenths:
// 16 gives one chord per bar, 8 gives one at positions 0 and 8.
static void grid_pad_every(const GridStep *g, float gain, float cutoff, int steps)
{
    if (g->pos % steps) return;
    // Passing the same cutoff twice cancels the supersaw's filter sweep, so the pad keeps one
    // colour.
    voice_supersaw(BUS_PAD, g->s, g->step * steps, g->chord->tones, 4, gain, cutoff, cutoff, 0.25f,
                   0.6f, 0.35f);
}

static void grid_pad(const GridStep *g, float gain, float cutoff)
{
    grid_pad_every(g, gain, cutoff, 16);
}

// Picks a chord tone by bar position, an octave up, so pos must stay within 0..15. With every at 2
// only the even entries sound: 0, 2, 2, 3, 0, 1, 2, 1.
static void grid_arp(const GridStep *g, float gain, float cutoff, int every)
{
    if (g->pos % every) return;
    float midi = g->chord->tones[arp_order[g->pos]] + 12.0f;
    voice_pluck(g->s, g->step * every / 2 + 1, midi, gain, (g->pos & 2) ? 0.4f : -0.4f, cutoff);
}

static void grid_kick(const GridStep *g, float gain)
{
    // Wider than the mask after an event: a step 50 ms behind an onset keeps its hat but loses its
    // kick, which would smear against the event's own drums.
    if (!song_near_event(g->ms, 80.0, 80.0)) voice_kick(g->s, gain, 0.28f);
}

static void grid_groove(const GridStep *g)
{
    grid_pad(g, 0.26f, 2200.0f);
    // The pad comes before this test because it starts only once a bar; masking it would leave the
    // whole bar without harmony.
    if (g->masked) return;
    if (g->pos % 4 == 0) grid_kick(g, 0.85f);
    if (g->pos == 4 || g->pos == 12) {
        voice_snare(g->s, 0.42f, 0.11f, 0.05f);
        voice_clap(g->s, 0.22f, 0.07f, -0.1f);
    }
    if (g->pos % 4 == 2) voice_hat(g->s, 0.32f, 0.06f, 0.3f);
    else if (g->pos & 1) voice_hat(g->s, 0.12f, 0.02f, -0.3f);
    // The bass rests on the beats, which belong to the kick.
    if (g->pos % 4 != 0) voice_bass(g->s, g->step * 3 / 4, g->chord->root + 12.0f, 0.42f, 520.0f);
    grid_arp(g, 0.16f, 900.0f, 1);
}

static void grid_city(const GridStep *g)
{
    grid_pad(g, 0.24f, 2600.0f);
    if (g->masked) return;
    if (g->pos % 4 == 0) grid_kick(g, 0.85f);
    if (g->pos == 4 || g->pos == 12) voice_clap(g->s, 0.4f, 0.09f, 0.0f);
    if (g->pos % 4 == 2) voice_hat(g->s, 0.3f, 0.16f, 0.35f);  // open on the offbeat
    else voice_hat(g->s, 0.1f, 0.015f, -0.3f);
    if (g->pos % 2 == 1) {
        // Positions 1, 5, 9 and 13 take the low note, 3, 7, 11 and 15 the octave above.
        float octave = (g->pos % 4 == 3) ? 12.0f : 0.0f;
        voice_bass(g->s, g->step, g->chord->root + 12.0f + octave, 0.42f, 650.0f);
    }
    // Thinning here instead of passing 2 keeps each pluck at half a sixteenth rather than a full
    // one.
    if (g->pos % 2 == 0) grid_arp(g, 0.15f, 1300.0f, 1);
}

static void grid_break(const GridStep *g)
{
    grid_pad(g, 0.32f, 2400.0f);
    if (g->masked) return;
    grid_arp(g, 0.15f, 1200.0f, 2);
    if (g->pos % 8 == 0)
        voice_bell(g->s, g->chord->tones[(g->pos / 8) + 1] + 24.0f, 0.22f, g->pos ? 0.5f : -0.5f, 1.1f);
    if (g->pos % 4 == 2) voice_hat(g->s, 0.1f, 0.03f, 0.3f);
    if (g->pos == 0) voice_bass(g->s, g->step * 15, g->chord->root, 0.35f, 180.0f);
}

static void grid_build_up(const GridStep *g)
{
    // The pad reads u only when a bar starts, so its filter opens in steps, one per bar.
    grid_pad(g, 0.25f, 900.0f + 2600.0f * (float)g->u);
    if (g->masked) return;
    if (g->pos % 4 == 0) grid_kick(g, 0.75f);
    // The roll tightens from quarters to eighths at half way and to sixteenths at 0.8.
    int every = g->u < 0.5 ? 4 : g->u < 0.8 ? 2 : 1;
    if (g->pos % every == 0) voice_snare(g->s, 0.12f + 0.35f * (float)g->u, 0.05f, 0.0f);
    if (g->pos % 4 == 2) voice_hat(g->s, 0.25f, 0.04f, 0.3f);
    grid_arp(g, 0.16f, 700.0f + 1500.0f * (float)g->u, 1);
}

static void grid_half(const GridStep *g)
{
    grid_pad(g, 0.3f, 2000.0f);
    if (g->masked) return;
    if (g->pos == 0 || g->pos == 10) grid_kick(g, 0.85f);
    if (g->pos == 8) voice_snare(g->s, 0.5f, 0.16f, 0.0f);
    if (g->pos % 2 == 0) voice_hat(g->s, g->pos % 4 ? 0.25f : 0.12f, 0.04f, 0.25f);
    if (g->pos == 0 || g->pos == 10) voice_bass(g->s, g->step * 5, g->chord->root + 12.0f, 0.4f, 400.0f);
    grid_arp(g, 0.13f, 1100.0f, 2);
}

static void grid_rise(const GridStep *g)
{
    float u = (float)g->u;
    grid_pad(g, 0.08f + 0.3f * u, 300.0f + 2600.0f * u * u);
    if (g->masked) return;
    // Layers enter in turn: arpeggio after a quarter of the section, offbeat hats after half, bass
    // after 0.6.
    if (u > 0.25f) grid_arp(g, 0.04f + 0.14f * u, 500.0f + 900.0f * u, 1);
    if (u > 0.5f && (g->pos & 1)) voice_hat(g->s, 0.03f + 0.25f * (u - 0.5f), 0.03f, 0.3f);
    if (u > 0.6f && g->pos == 0) voice_bass(g->s, g->step * 15, g->chord->root, 0.3f, 200.0f);
}

// Inside a hit window the full beat drives; between hits only a drone and a ticking hat remain,
// so every hit lands as a contrast.
static void grid_hard(const GridStep *g)
{
    grid_pad_every(g, 0.1f, 1200.0f, 8);  // the hard section changes chords every half bar
    if (g->masked) return;
    if (song_inside_hit(g->ms, 150)) {
        if (g->pos % 4 == 0) grid_kick(g, 0.95f);
        if (g->pos == 4 || g->pos == 12) voice_snare(g->s, 0.45f, 0.1f, 0.05f);
        voice_hat(g->s, g->pos % 4 == 2 ? 0.4f : 0.15f, g->pos % 4 == 2 ? 0.05f : 0.02f, 0.3f);
        if (g->pos & 1) voice_bass(g->s, g->step, g->chord->root + 12.0f, 0.55f, 800.0f);
        // Leaving here keeps the sparse hat and drone from doubling the full beat.
        return;
    }
    if (g->pos % 4 == 2) voice_hat(g->s, 0.12f, 0.03f, 0.3f);
    if (g->pos % 8 == 0) voice_bass(g->s, g->step * 8, g->chord->root, 0.26f, 140.0f);  // low drone
}

// Renders grid step k. The tempo grid must already be built, as song_compose does first.
void parts_step(int k)
{
    GridStep g;
    g.ms = grid_ms(k);
    SongStyle style = song_style_at(g.ms);
    if (style == STYLE_INTRO || style == STYLE_OUTRO) return;
    g.s = song_sample(g.ms);
    // The difference of two rounded positions, so steps join without gaps even as the tempo
    // shifts.
    g.step = song_sample(grid_ms(k + 1)) - g.s;
    g.pos = song_bar_pos(k);
    g.u = song_progress(g.ms);
    // Asking a millisecond late keeps rounding at a bar line from returning the previous chord.
    g.chord = song_chord_at(g.ms + 1.0);
    g.masked = song_near_event(g.ms, 70.0, 25.0);
    switch (style) {
    case STYLE_RISE: grid_rise(&g); break;
    case STYLE_GROOVE: grid_groove(&g); break;
    case STYLE_CITY: grid_city(&g); break;
    case STYLE_BREAK: grid_break(&g); break;
    case STYLE_BUILD: grid_build_up(&g); break;
    case STYLE_HALF: grid_half(&g); break;
    case STYLE_HARD: grid_hard(&g); break;
    default: break;
    }
}
