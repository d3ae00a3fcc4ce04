// synth_outro.cpp -- the closing Christmas piece in C major: bells, sleigh bells, pad and bass
#include "synth.h"

// Composes the sixteen closing bars by calling the voices with fixed tables of chords and notes.
// outro_compose lays the accompaniment bar by bar, then the melody over it, then one crash on the
// first beat. All positions go through outro_sample, which counts beats at 76 BPM from the outro's
// own start, so the layers stay aligned without the tempo map.
static const double OUTRO_BEGIN_MS = 169755.0;
static const double OUTRO_BEAT_MS = 60000.0 / 76.0;
static const int OUTRO_BARS = 16;

struct OutroChord {
    float root;
    float tones[3];
};

// One chord per bar.
static const OutroChord outro_chords[OUTRO_BARS] = {
    {36, {60, 64, 67}}, {35, {59, 62, 67}}, {33, {57, 60, 64}}, {29, {57, 60, 65}},
    {36, {60, 64, 67}}, {40, {59, 64, 67}}, {29, {57, 60, 65}}, {31, {59, 62, 67}},
    {29, {57, 60, 65}}, {36, {60, 64, 67}}, {38, {57, 62, 65}}, {31, {59, 62, 67}},
    {36, {60, 64, 67}}, {29, {57, 60, 65}}, {31, {59, 62, 67}}, {36, {60, 64, 67}},
};

struct OutroNote {
    float beat;  // from the start of the outro
    float beats;
    float midi;
};

// The bell melody, bar by bar.
static const OutroNote outro_melody[] = {
    {0, 1, 76}, {1, 1, 79}, {2, 1.5f, 84}, {3.5f, 0.5f, 83},
    {4, 1, 81}, {5, 1, 79}, {6, 2, 74},
    {8, 1, 76}, {9, 1, 81}, {10, 1, 79}, {11, 1, 76},
    {12, 1.5f, 77}, {13.5f, 0.5f, 76}, {14, 2, 74},
    {16, 1, 76}, {17, 1, 79}, {18, 1, 84}, {19, 1, 86},
    {20, 1.5f, 88}, {21.5f, 0.5f, 86}, {22, 2, 83},
    {24, 1, 81}, {25, 1, 84}, {26, 1, 83}, {27, 1, 81},
    {28, 3, 79},
    {32, 1, 81}, {33, 1, 84}, {34, 1.5f, 89}, {35.5f, 0.5f, 88},
    {36, 1, 88}, {37, 1, 86}, {38, 2, 84},
    {40, 1, 86}, {41, 1, 84}, {42, 1, 81}, {43, 1, 77},
    {44, 2, 79}, {46, 1, 83}, {47, 1, 86},
    {48, 1, 84}, {49, 0.5f, 83}, {49.5f, 0.5f, 81}, {50, 1, 79}, {51, 1, 76},
    {52, 1, 77}, {53, 1, 81}, {54, 2, 84},
    {56, 1, 83}, {57, 1, 86}, {58, 1, 79}, {59, 1, 83},
    {60, 4, 84},
};
static const int OUTRO_NOTES = sizeof(outro_melody) / sizeof(outro_melody[0]);

static int outro_sample(double beat)
{
    double ms = OUTRO_BEGIN_MS + beat * OUTRO_BEAT_MS;
    // Each beat is rounded from the absolute time, so errors do not add up from bar to bar: beat 4
    // is 172912.895 ms, sample 7625459.
    return (int)(ms * 44.1 + 0.5);
}

static void outro_bar(int bar)
{
    const OutroChord *c = &outro_chords[bar];
    // Subtracting two rounded starts makes the pad's length end exactly where the next bar begins.
    int s = outro_sample(bar * 4.0), len = outro_sample(bar * 4.0 + 4.0) - s;
    voice_supersaw(BUS_PAD, s, len, c->tones, 3, 0.22f, 1100.0f, 1100.0f, 0.7f, 1.2f, 0.5f);
    // The bass is held 0.1 s less than the bar, 4410 frames, which parts it from the next root.
    voice_bass(s, len - synth_frames(0.1f), c->root, 0.3f, 160.0f);
    for (int e = 0; e < 8; e++) {  // glockenspiel broken chord in eighths
        static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        // Two octaves above the pad: 60 becomes 84.
        float midi = c->tones[order[e]] + 24.0f;
        voice_bell(outro_sample(bar * 4.0 + e * 0.5), midi, 0.09f, (e & 1) ? 0.6f : -0.6f, 0.45f);
    }
    // The first two bars have no sleigh bells; they enter at beat 8.
    if (bar < 2) return;
    for (int e = 0; e < 8; e++) {  // sleigh bells, stronger on the beat
        float g = (e & 1) ? 0.05f : 0.1f;
        voice_jingle(outro_sample(bar * 4.0 + e * 0.5), g, 0.3f);
    }
}

void outro_compose(void)
{
    for (int bar = 0; bar < OUTRO_BARS; bar++) outro_bar(bar);
    for (int n = 0; n < OUTRO_NOTES; n++) {
        const OutroNote *m = &outro_melody[n];
        // Longer notes ring longer: one beat decays over 1.0 s, the final four-beat note over 2.2
        // s.
        voice_bell(outro_sample(m->beat), m->midi, 0.42f, 0.0f, 0.6f + 0.4f * m->beats);
    }
    voice_crash(outro_sample(0.0), 0.18f, 1.4f);
}
