// synth_tonal.cpp -- the pitched instruments: bass, supersaw, pluck, FM bell and lead
#include "synth.h"

#include <math.h>

// Renders pitched notes frame by frame, mixing oscillators, shaping them with filters and
// envelopes, and adding the result to the buses through synth_out. Start and length are in frames,
// and phases count cycles from 0 to 1, advancing by frequency over SYNTH_RATE. Phase and filter
// state is local to each call, so notes can overlap freely and simply sum. Voices with a length
// run past it to let the release finish, while the bell takes a decay time instead. The buses must
// be allocated before a note is rendered.
static const float TONAL_TWO_PI = 6.28318530717959f;

// Unison spread of the supersaw in cents, and where each copy sits in the stereo field.
static const float saw_detune[7] = {-21.0f, -13.0f, -5.5f, 0.0f, 6.0f, 12.5f, 20.0f};
// The positions cancel out to zero, and neighbours in pitch sit on opposite sides, so the spread
// is wide but balanced.
static const float saw_pan[7] = {-0.9f, 0.6f, -0.35f, 0.0f, 0.35f, -0.6f, 0.9f};

// A filtered saw gives the edge, and an unfiltered sine at the same pitch keeps the weight when
// the cutoff is low.
void voice_bass(int start, int len, float midi, float gain, float cutoff)
{
    SvfState lp = {0, 0};
    float f = mtof(midi);
    float lt = (float)len / SYNTH_RATE;
    float ps = 0.0f, pq = 0.0f;
    int total = len + synth_frames(0.05f);
    for (int i = 0; i < total; i++) {
        float t = (float)i / SYNTH_RATE;
        float saw = osc_saw(&ps, f / SYNTH_RATE);
        pq += f / SYNTH_RATE;
        if (pq >= 1.0f) pq -= 1.0f;
        float sub = sinf(TONAL_TWO_PI * pq);
        // Opens at four times the cutoff and closes within a few 60 ms time constants: 520 starts
        // at 2080 and is near 1094 after 60 ms.
        float cut = cutoff * (1.0f + 3.0f * expf(-t / 0.06f));
        float x = svf_tick(&lp, saw, cut, 1.1f).low * 0.6f + sub * 0.7f;
        // Saturating before envelope and gain keeps the tone the same at every loudness.
        float v = tanhf(1.4f * x) * adsr_level(t, lt, 0.003f, 0.12f, 0.75f, 0.04f) * gain;
        synth_out(BUS_BASS, start + i, v, v, 0.0f);
    }
}

// Plays up to eight notes of seven detuned saws each; further notes are ignored. count must be at
// least 1 because the level is divided by it.
void voice_supersaw(int bus, int start, int len, const float *notes, int count, float gain,
                    float cut_lo, float cut_hi, float attack_s, float release_s, float send)
{
    SynthRng rng;
    // Seeding from the start frame makes a render repeatable while chords at different times get
    // different phases.
    rng_init(&rng, (uint32_t)start ^ 0x5A55u);
    float ph[8][7], dt[8][7];
    for (int n = 0; n < count && n < 8; n++)
        for (int v = 0; v < 7; v++) {
            // Scattered phases keep the copies from starting in step and piling up into one spike.
            ph[n][v] = 0.5f + 0.5f * rng_float(&rng);
            dt[n][v] = mtof(notes[n] + saw_detune[v] * 0.01f) / SYNTH_RATE;
        }
    float wl[7], wr[7];
    for (int v = 0; v < 7; v++) {
        wl[v] = 0.5f - 0.5f * saw_pan[v];
        wr[v] = 0.5f + 0.5f * saw_pan[v];
    }
    SvfState fl = {0, 0}, fr = {0, 0};
    float lt = (float)len / SYNTH_RATE;
    int total = len + synth_frames(release_s);
    // Levels the sum by chord size: four notes at gain 0.6 scale it by 0.05.
    float norm = gain / (3.0f * (float)count);
    for (int i = 0; i < total; i++) {
        float t = (float)i / SYNTH_RATE;
        float l = 0.0f, r = 0.0f;
        for (int n = 0; n < count && n < 8; n++)
            for (int v = 0; v < 7; v++) {
                float s = osc_saw(&ph[n][v], dt[n][v]);
                l += s * wl[v];
                r += s * wr[v];
            }
        // Slides from cut_hi down to cut_lo; equal values hold it still.
        float cut = cut_lo + (cut_hi - cut_lo) * expf(-t / 0.25f);
        float e = adsr_level(t, lt, attack_s, 0.25f, 0.75f, release_s) * norm;
        l = svf_tick(&fl, l, cut, 0.9f).low * e;
        r = svf_tick(&fr, r, cut, 0.9f).low * e;
        synth_out(bus, start + i, l, r, send);
    }
}

void voice_pluck(int start, int len, float midi, float gain, float pan, float cutoff)
{
    SvfState lp = {0, 0};
    float f = mtof(midi) / SYNTH_RATE;
    float p1 = 0.0f, p2 = 0.37f;
    // Doubled at the output, a centred note gets 1.0 per side, and a pan of 0.4 gives 0.64 left
    // and 1.36 right.
    float gl = 0.5f - 0.45f * pan, gr = 0.5f + 0.45f * pan;
    float lt = (float)len / SYNTH_RATE;
    int total = len + synth_frames(0.12f);
    for (int i = 0; i < total; i++) {
        float t = (float)i / SYNTH_RATE;
        float x = osc_pulse(&p1, f, 0.3f) * 0.5f + osc_saw(&p2, f * 1.004f) * 0.5f;
        float cut = cutoff * (1.0f + 5.0f * expf(-t / 0.035f));
        // The exponential shapes the pluck; the second envelope holds full level and only adds the
        // attack and the fade after len.
        float e = expf(-t / 0.22f) * adsr_level(t, lt, 0.002f, 0.01f, 1.0f, 0.1f);
        float v = svf_tick(&lp, x, cut, 1.4f).low * e * gain;
        synth_out(BUS_PAD, start + i, v * gl * 2.0f, v * gr * 2.0f, 0.25f);
    }
}

void voice_bell(int start, float midi, float gain, float pan, float decay_s)
{
    float f = mtof(midi) / SYNTH_RATE;
    float gl = 1.0f - 0.5f * pan, gr = 1.0f + 0.5f * pan;
    float pc = 0.0f, pm = 0.0f, ps = 0.0f;
    float bright = midi > 84.0f ? 0.6f : midi > 72.0f ? 0.8f : 1.0f;  // high bells ring softer
    int total = synth_frames(decay_s * 5.0f);
    for (int i = 0; i < total; i++) {
        float t = (float)i / SYNTH_RATE;
        // modulator at 3.5 times the carrier: inharmonic sidebands ring like struck metal
        float index = (1.7f * expf(-t / 0.3f) + 0.3f) * bright;
        // The index falls from 2.0 towards 0.3 times bright, so the bell starts rich and mellows
        // as it rings.
        float m = sinf(TONAL_TWO_PI * pm) * index;
        float c = sinf(TONAL_TWO_PI * pc + m);
        float strike = sinf(TONAL_TWO_PI * ps) * expf(-t / 0.12f) * 0.35f;
        pc += f;
        pm += f * 3.5f;
        ps += f * 2.76f;
        // One subtraction is enough only while a phase moves less than a cycle per frame, so 3.5
        // times the carrier must stay below the sample rate.
        if (pc >= 1.0f) pc -= 1.0f;
        if (pm >= 1.0f) pm -= 1.0f;
        if (ps >= 1.0f) ps -= 1.0f;
        float v = (c + strike) * env_perc(t, 0.0015f, decay_s) * gain * 0.5f;
        synth_out(BUS_BELL, start + i, v * gl, v * gr, 0.3f);
    }
}

void voice_lead(int start, int len, float midi, float gain, float pan)
{
    SvfState lp = {0, 0};
    float p[3] = {0.0f, 0.31f, 0.67f};
    static const float cents[3] = {-8.0f, 0.0f, 8.0f};
    float gl = 1.0f - 0.5f * pan, gr = 1.0f + 0.5f * pan;
    float lt = (float)len / SYNTH_RATE;
    int total = len + synth_frames(0.15f);
    for (int i = 0; i < total; i++) {
        float t = (float)i / SYNTH_RATE;
        // Vibrato of 0.12 semitone waits a quarter second, so short notes stay steady.
        float vib = t > 0.25f ? 0.12f * sinf(TONAL_TWO_PI * 5.2f * t) : 0.0f;
        float x = 0.0f;
        // Pitch is worked out per frame because the vibrato moves it; accumulated phases keep the
        // wave continuous.
        for (int k = 0; k < 3; k++) x += osc_saw(&p[k], mtof(midi + vib + cents[k] * 0.01f) / SYNTH_RATE);
        float cut = 2200.0f + 3000.0f * expf(-t / 0.08f);
        float e = adsr_level(t, lt, 0.006f, 0.1f, 0.8f, 0.15f) * gain * 0.33f;
        float v = svf_tick(&lp, x, cut, 1.0f).low * e;
        synth_out(BUS_BELL, start + i, v * gl, v * gr, 0.2f);
    }
}
