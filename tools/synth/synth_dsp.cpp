// synth_dsp.cpp -- oscillators, filters and envelopes the voices are built from
#include "synth.h"

#include <math.h>

// Computes noise, band-limited waves, filtering, envelopes and clipping one sample per call.
// Nothing is remembered here: the caller owns each phase, SvfState and SynthRng and must pass the
// same one back for successive samples. Phases are fractions of a cycle and dt is the cycles
// advanced per sample.
static const float DSP_PI = 3.14159265358979f;

void rng_init(SynthRng *r, uint32_t seed)
{
    r->state = seed * 2654435761u + 0x9E3779B9u;
    // Xorshift maps zero to zero, so a zero state would give the same value for ever.
    if (r->state == 0) r->state = 1;
}

float rng_float(SynthRng *r)
{
    uint32_t x = r->state;  // xorshift32: cheap and the same on every machine
    x ^= x << 13;
    x ^= x >> 17;
    x ^= x << 5;
    r->state = x;
    return (float)(x >> 8) * (2.0f / 16777216.0f) - 1.0f;
}

float osc_polyblep(float t, float dt)
{
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0f;
    }
    if (t > 1.0f - dt) {
        t = (t - 1.0f) / dt;
        return t * t + t + t + 1.0f;
    }
    return 0.0f;
}

float osc_saw(float *phase, float dt)
{
    float t = *phase;
    // At phase 0 the naive saw is -1 and the correction is also -1, so the output is 0, halfway
    // down the jump.
    float v = 2.0f * t - 1.0f - osc_polyblep(t, dt);
    t += dt;
    if (t >= 1.0f) t -= 1.0f;
    *phase = t;
    return v;
}

float osc_pulse(float *phase, float dt, float width)
{
    float t = *phase;
    float t2 = t + 1.0f - width;
    if (t2 >= 1.0f) t2 -= 1.0f;
    float v = (t < width ? 1.0f : -1.0f) + osc_polyblep(t, dt) - osc_polyblep(t2, dt);
    t += dt;
    if (t >= 1.0f) t -= 1.0f;
    *phase = t;
    return v;
}

SvfOut svf_tick(SvfState *s, float x, float cutoff_hz, float q)
{
    // trapezoidal state-variable filter: stable under fast cutoff sweeps
    if (cutoff_hz > 18000.0f) cutoff_hz = 18000.0f;
    if (cutoff_hz < 20.0f) cutoff_hz = 20.0f;
    float g = tanf(DSP_PI * cutoff_hz / SYNTH_RATE);
    float k = 1.0f / q;
    float a1 = 1.0f / (1.0f + g * (g + k));
    float a2 = g * a1;
    float a3 = g * a2;
    float v3 = x - s->ic2;
    float v1 = a1 * s->ic1 + a2 * v3;
    float v2 = s->ic2 + a2 * s->ic1 + a3 * v3;
    s->ic1 = 2.0f * v1 - s->ic1;
    s->ic2 = 2.0f * v2 - s->ic2;
    SvfOut o;
    o.low = v2;
    o.band = v1;
    o.high = x - k * v1 - v2;
    return o;
}

float adsr_level(float t, float len, float a, float d, float s, float r)
{
    float held;
    // The release scales the level reached at len, so a note cut off in its attack does not jump:
    // a = 0.5 and len = 0.25 release from 0.5.
    float u = t < len ? t : len;
    if (u < a) held = u / a;
    else if (u < a + d) held = 1.0f - (1.0f - s) * (u - a) / d;
    else held = s;
    if (t < len) return held;
    float after = 1.0f - (t - len) / r;
    return after > 0.0f ? held * after : 0.0f;
}

float env_perc(float t, float attack, float decay)
{
    if (t < 0.0f) return 0.0f;
    if (t < attack) return t / attack;
    return expf(-(t - attack) / decay);
}

float mtof(float midi)
{
    return 440.0f * powf(2.0f, (midi - 69.0f) / 12.0f);
}

int synth_frames(float seconds)
{
    return (int)(seconds * SYNTH_RATE);
}

float softclip(float x, float knee)
{
    float a = fabsf(x);
    if (a <= knee) return x;
    // tanh has slope 1 at zero, so the curve leaves the knee without a corner and stays within 1:
    // knee 0.6 turns 1.0 into about 0.905.
    float y = knee + (1.0f - knee) * tanhf((a - knee) / (1.0f - knee));
    return x < 0.0f ? -y : y;
}
