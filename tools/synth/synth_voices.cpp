// synth_voices.cpp -- the instruments: each call renders one note into the mix buses
#include "synth.h"

#include <math.h>
#include <stdlib.h>

// Holds the stereo mix buses and renders drums and noise effects into them, one call per hit. Each
// voice seeds its own generator from the start frame, so the same call gives the same sound, then
// computes its frames and hands them to synth_out. That function adds them to the chosen bus and a
// scaled copy to BUS_SEND, so overlapping hits sum. Kick and tom also register a duck at their
// first frame. synth_buses_alloc has to succeed before a voice runs.
static const float VOICE_TWO_PI = 6.28318530717959f;

SynthBus synth_bus[BUS_COUNT];

// Returns 0 at the first failed allocation, when some buffers may still be null. The memory must
// start zeroed because the voices only add to it.
int synth_buses_alloc(void)
{
    for (int b = 0; b < BUS_COUNT; b++) {
        synth_bus[b].l = (float *)calloc(SYNTH_FRAMES, sizeof(float));
        synth_bus[b].r = (float *)calloc(SYNTH_FRAMES, sizeof(float));
        if (!synth_bus[b].l || !synth_bus[b].r) return 0;
    }
    return 1;
}

void synth_out(int bus, int n, float l, float r, float send)
{
    // Tails may run beyond the end of the piece; dropping those frames here spares each voice its
    // own bounds check.
    if (n < 0 || n >= SYNTH_FRAMES) return;
    synth_bus[bus].l[n] += l;
    synth_bus[bus].r[n] += r;
    synth_bus[BUS_SEND].l[n] += l * send;
    synth_bus[BUS_SEND].r[n] += r * send;
}

// The factor of root two brings the centre to 1.0 on both sides; a hard pan gives about 1.41 and
// 0.
static void pan_gains(float pan, float *gl, float *gr)
{
    // constant-power pan, pan in [-1, 1]
    float a = (pan + 1.0f) * 0.25f * 3.14159265f;
    *gl = cosf(a) * 1.41421356f;
    *gr = sinf(a) * 1.41421356f;
}

void voice_kick(int start, float gain, float decay_s)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x4B1Cu);
    int len = synth_frames(decay_s * 6.0f + 0.02f);
    float phase = 0.0f;
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        // The pitch drops from 476 Hz at the first frame to about 94 Hz after 32 ms and settles at
        // 46 Hz.
        float f = 46.0f + 130.0f * expf(-t / 0.032f) + 300.0f * expf(-t / 0.004f);
        // The phase is accumulated because the frequency moves; multiplying it by t would bend the
        // pitch wrongly.
        phase += f / SYNTH_RATE;
        if (phase >= 1.0f) phase -= 1.0f;
        float body = sinf(VOICE_TWO_PI * phase) * env_perc(t, 0.0008f, decay_s);
        float click = rng_float(&rng) * expf(-t / 0.0015f) * 0.25f;
        float v = tanhf(1.6f * (body + click)) * gain;
        synth_out(BUS_DRUM, start + i, v, v, 0.02f);
    }
    // Called once per hit, outside the loop, so the duck starts with the drum.
    synth_duck_add(start, 0.75f, 260.0f);
}

void voice_snare(int start, float gain, float decay_s, float pan)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x5A4Eu);
    SvfState hp = {0, 0};
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    int len = synth_frames(decay_s * 6.0f + 0.01f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        float tone = sinf(VOICE_TWO_PI * 182.0f * t) * expf(-t / 0.045f) * 0.55f
                   + sinf(VOICE_TWO_PI * 331.0f * t) * expf(-t / 0.028f) * 0.3f;
        float noise = svf_tick(&hp, rng_float(&rng), 2800.0f, 0.6f).band * 1.5f;
        // decay_s lengthens only the noise. The two tones die by their own exponentials, and their
        // envelope mainly supplies the attack.
        float v = (tone * env_perc(t, 0.0005f, 1.0f) + noise * env_perc(t, 0.0008f, decay_s)) * gain;
        synth_out(BUS_DRUM, start + i, v * gl, v * gr, 0.18f);
    }
}

// A single burst of band-passed noise; unlike the snare it has no pitched part, so decay_s sets
// its whole length.
void voice_clap(int start, float gain, float decay_s, float pan)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0xC1A9u);
    SvfState bp = {0, 0};
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    int len = synth_frames(decay_s * 6.0f + 0.01f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        float n = svf_tick(&bp, rng_float(&rng), 1500.0f, 1.2f).band * 2.2f;
        float v = n * env_perc(t, 0.0006f, decay_s) * gain;
        synth_out(BUS_DRUM, start + i, v * gl, v * gr, 0.3f);
    }
}

// The six square partials of a classic analogue cymbal circuit.
static const float hat_partials[6] = {205.3f, 304.4f, 369.6f, 522.7f, 540.0f, 800.0f};

void voice_hat(int start, float gain, float decay_s, float pan)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x4A7u);
    SvfState hp = {0, 0};
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    // Staggered phases keep the six squares from switching together on the first frame.
    float ph[6] = {0, 0.13f, 0.29f, 0.41f, 0.57f, 0.73f};
    int len = synth_frames(decay_s * 6.0f + 0.005f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        float m = 0.0f;
        for (int p = 0; p < 6; p++) m += osc_pulse(&ph[p], hat_partials[p] * 1.7f / SYNTH_RATE, 0.5f);
        float x = m * 0.12f + rng_float(&rng) * 0.6f;
        // The raised partials run from about 349 to 1360 Hz, well below the high-pass, so mostly
        // their upper harmonics are heard.
        float v = svf_tick(&hp, x, 7500.0f, 0.8f).high * env_perc(t, 0.0004f, decay_s) * gain * 0.65f;
        synth_out(BUS_DRUM, start + i, v * gl, v * gr, 0.08f);
    }
}

void voice_crash(int start, float gain, float decay_s)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0xC7A5u);
    SvfState hl = {0, 0}, hr = {0, 0};
    float freq[12], ph[12];
    for (int p = 0; p < 12; p++) {
        // Stored in cycles per frame, as osc_pulse takes it. Generator values from -1 to 1 map to
        // 3100..8300 Hz, so each start frame gets its own metallic mix.
        freq[p] = (3100.0f + 5200.0f * (0.5f + 0.5f * rng_float(&rng))) / SYNTH_RATE;
        ph[p] = 0.5f + 0.5f * rng_float(&rng);
    }
    int len = synth_frames(decay_s * 5.0f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        float m = 0.0f;
        for (int p = 0; p < 12; p++) m += osc_pulse(&ph[p], freq[p], 0.5f);
        float e = env_perc(t, 0.0007f, decay_s) * (0.6f + 0.4f * expf(-t / 0.08f));
        // Both sides share the metallic part but draw their own noise, which makes the crash wide.
        // Each needs its own filter because the filter carries history.
        float l = svf_tick(&hl, m * 0.05f + rng_float(&rng) * 0.7f, 3000.0f, 0.7f).high;
        float r = svf_tick(&hr, m * 0.05f + rng_float(&rng) * 0.7f, 3000.0f, 0.7f).high;
        synth_out(BUS_DRUM, start + i, l * e * gain * 0.7f, r * e * gain * 0.7f, 0.25f);
    }
}

void voice_tom(int start, float gain, float freq, float decay_s, float pan)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x7031u);
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    float phase = 0.0f;
    int len = synth_frames(decay_s * 6.0f + 0.01f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        // Starts at 1.9 times the nominal pitch and falls back: a 98 Hz tom begins near 186 Hz.
        float f = freq * (1.0f + 0.9f * expf(-t / 0.045f));
        phase += f / SYNTH_RATE;
        if (phase >= 1.0f) phase -= 1.0f;
        float body = sinf(VOICE_TWO_PI * phase) * env_perc(t, 0.0008f, decay_s);
        float click = rng_float(&rng) * expf(-t / 0.004f) * 0.3f;
        float v = tanhf(1.3f * (body + click)) * gain;
        synth_out(BUS_DRUM, start + i, v * gl, v * gr, 0.15f);
    }
    synth_duck_add(start, 0.4f, 180.0f);
}

void voice_jingle(int start, float gain, float pan)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x1261u);
    SvfState hp = {0, 0};
    float gl, gr;
    pan_gains(pan, &gl, &gr);
    float freq[5], ph[5];
    for (int p = 0; p < 5; p++) {
        freq[p] = (4800.0f + 4400.0f * (0.5f + 0.5f * rng_float(&rng))) / SYNTH_RATE;
        ph[p] = 0.5f + 0.5f * rng_float(&rng);
    }
    // Fixed length, so unlike the drums the caller cannot stretch the shake.
    int len = synth_frames(0.35f);
    for (int i = 0; i < len; i++) {
        float t = (float)i / SYNTH_RATE;
        float m = 0.0f;
        for (int p = 0; p < 5; p++) {
            m += sinf(VOICE_TWO_PI * ph[p]);
            ph[p] += freq[p];
            if (ph[p] >= 1.0f) ph[p] -= 1.0f;
        }
        // little pellets rattling: a second, softer shake 18 ms after the first
        float e = env_perc(t, 0.001f, 0.05f) + 0.5f * env_perc(t - 0.018f, 0.001f, 0.06f);
        float x = m * 0.2f + svf_tick(&hp, rng_float(&rng), 6000.0f, 0.7f).high * 0.5f;
        float v = x * e * gain;
        synth_out(BUS_DRUM, start + i, v * gl, v * gr, 0.2f);  // kept out of the echo: it would blur the shuffle
    }
}

// Sweeps filtered noise upwards over exactly len frames. It has no release and stops at its
// loudest, so the end should fall on the downbeat it leads into. With len at 0 the loop never
// runs, so nothing divides by it.
void voice_riser(int start, int len, float gain)
{
    SynthRng rng;
    rng_init(&rng, (uint32_t)start ^ 0x7153u);
    SvfState bl = {0, 0}, br = {0, 0};
    for (int i = 0; i < len; i++) {
        float u = (float)i / len;
        // An exponential sweep rises by equal intervals in equal time: 250 Hz at the start, about
        // 1581 Hz half way, towards 10000 Hz at the end.
        float cut = 250.0f * powf(40.0f, u);
        // Squaring holds the level back: half way through it is only a quarter of gain.
        float e = u * u * gain;
        float l = svf_tick(&bl, rng_float(&rng), cut, 3.0f).band;
        float r = svf_tick(&br, rng_float(&rng), cut * 1.03f, 3.0f).band;
        synth_out(BUS_PAD, start + i, l * e, r * e, 0.35f);
    }
}
