// synth_mix.cpp -- sidechain, delay, reverb and the master chain that turns the buses into the piece
#include "synth.h"

#include <math.h>
#include <stdlib.h>

// Turns the filled buses into one interleaved stereo buffer. mix_sum ducks the bass and pad,
// echoes the bell bus, feeds that echo and the send bus to the reverb and adds it all up; DC
// removal and fade, loudness gain, soft clipping and the limiter follow in that order. Dips must
// be registered with synth_duck_add before mix_master runs. The echo is added to the send bus in
// place, so a second mix of the same buses would come out different.
enum {
    DUCK_MAX = 8192,
    LIMIT_LOOKAHEAD = 132,  // 3 ms
};

// start and len are in samples; depth bounds the share of the gain that is taken away.
struct DuckEntry {
    int start;
    float depth;
    int len;
};

static DuckEntry duck_list[DUCK_MAX];
static int duck_count;

// The tempo-synced echo: three sixteenths in the body, a dotted eighth in the slower outro.
static const float DELAY_BODY_MS = 466.0f;
// Three quarters of a beat at 76 BPM: 60000 / 76 * 0.75 is about 592.
static const float DELAY_OUTRO_MS = 592.0f;
static const unsigned DELAY_SWITCH_MS = 169755;

// Classic comb and allpass lengths of a Schroeder-Moorer room, at 44.1 kHz.
static const int comb_length[8] = {1116, 1188, 1277, 1356, 1422, 1491, 1557, 1617};
static const int allpass_length[4] = {556, 441, 341, 225};
// Extra samples on every right-channel line, so the two reverb tails differ and sound wide.
static const int REVERB_SPREAD = 23;

// Fader per bus (the reverb send has none): the music sits up against the drums.
static const float mix_bus_gain[BUS_COUNT] = {
    0.8f,   // BUS_DRUM
    1.35f,  // BUS_BASS
    1.5f,   // BUS_PAD
    1.3f,   // BUS_BELL
    1.0f,   // BUS_SEND
};

static const unsigned FADE_BEGIN_MS = 196224;
static const unsigned FADE_END_MS = 221000;
static const unsigned LOUD_BEGIN_MS = 127115;
static const unsigned LOUD_END_MS = 169755;
static const float LOUD_RMS = 0.28f;   // about -11 dBFS before the limiter
static const float CEILING = 0.75f;    // about -2.5 dBFS: room for the codec's overshoot

void synth_duck_add(int start, float depth, float ms)
{
    if (duck_count >= DUCK_MAX) return;
    duck_list[duck_count].start = start;
    duck_list[duck_count].depth = depth;
    duck_list[duck_count].len = (int)(ms * 44.1f);
    duck_count++;
}

static void mix_duck(float *gain)
{
    for (int n = 0; n < SYNTH_FRAMES; n++) gain[n] = 1.0f;
    for (int d = 0; d < duck_count; d++) {
        const DuckEntry *e = &duck_list[d];
        for (int i = 0; i < e->len && e->start + i < SYNTH_FRAMES; i++) {
            // The dip recovers along a square: at depth 0.6, halfway through, u is 0.5 and the
            // gain is 1 - 0.6 * 0.25 = 0.85.
            float u = 1.0f - (float)i / e->len;
            float attack = i < 88 ? (float)i / 88.0f : 1.0f;  // 2 ms: no click
            float g = 1.0f - e->depth * u * u * attack;
            // Where dips overlap the deepest one wins; multiplying them would push close hits
            // towards silence.
            if (g < gain[e->start + i]) gain[e->start + i] = g;
        }
    }
}

static void mix_delay(const SynthBus *in, float *wl, float *wr)
{
    int dbody = (int)(DELAY_BODY_MS * 44.1f), doutro = (int)(DELAY_OUTRO_MS * 44.1f);
    int sw = synth_ms_to_sample(DELAY_SWITCH_MS);
    float *line_l = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float *line_r = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float lp_l = 0.0f, lp_r = 0.0f;
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        // The lines keep the whole piece instead of wrapping, so the longer outro delay simply
        // reads further back into what is already there.
        int d = n < sw ? dbody : doutro;
        float ol = n >= d ? line_l[n - d] : 0.0f;
        float orr = n >= d ? line_r[n - d] : 0.0f;
        lp_l += 0.35f * (ol - lp_l);  // each repeat a little darker
        lp_r += 0.35f * (orr - lp_r);
        // Only the left line takes input and each line feeds the other, so the repeats alternate:
        // left after d, right after 2d, left again after 3d with a further factor of 0.45.
        line_l[n] = 0.5f * (in->l[n] + in->r[n]) + 0.45f * lp_r;
        line_r[n] = lp_l;
        wl[n] = lp_l;
        wr[n] = lp_r;
    }
    free(line_l);
    free(line_r);
}

static void reverb_channel(const float *in, float *out, int spread)
{
    float *comb[8], *ap[4];
    int cpos[8] = {0}, apos[4] = {0};
    float damp_state[8] = {0};
    for (int c = 0; c < 8; c++) comb[c] = (float *)calloc(comb_length[c] + spread, sizeof(float));
    for (int a = 0; a < 4; a++) ap[a] = (float *)calloc(allpass_length[a] + spread, sizeof(float));
    const float feedback = 0.86f, damp = 0.35f;
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        // Each comb raises a steady input by 1 / (1 - 0.86), about 7.1, and eight are summed,
        // about 57 in all; 0.015 brings that back to roughly 0.86.
        float x = in[n] * 0.015f, acc = 0.0f;
        for (int c = 0; c < 8; c++) {
            // The slot is read before it is overwritten, so the ring length is the delay: 1116
            // samples are about 25 ms.
            float y = comb[c][cpos[c]];
            // The low pass sits inside the feedback loop, so high frequencies die away faster with
            // every round.
            damp_state[c] = y * (1.0f - damp) + damp_state[c] * damp;
            comb[c][cpos[c]] = x + damp_state[c] * feedback;
            if (++cpos[c] >= comb_length[c] + spread) cpos[c] = 0;
            acc += y;
        }
        for (int a = 0; a < 4; a++) {
            float b = ap[a][apos[a]];
            ap[a][apos[a]] = acc + b * 0.5f;
            acc = b - acc;
            if (++apos[a] >= allpass_length[a] + spread) apos[a] = 0;
        }
        out[n] = acc;
    }
    for (int c = 0; c < 8; c++) free(comb[c]);
    for (int a = 0; a < 4; a++) free(ap[a]);
}

static float fade_gain(int n)
{
    int a = synth_ms_to_sample(FADE_BEGIN_MS), b = synth_ms_to_sample(FADE_END_MS);
    if (n < a) return 1.0f;
    if (n >= b) return 0.0f;
    // Half a cosine: 1 at the start, 0.5 midway and 0 at the end, flat at both ends so the fade
    // has no audible corner.
    float u = (float)(n - a) / (float)(b - a);
    return 0.5f + 0.5f * cosf(3.14159265f * u);
}

static void mix_sum(float *l, float *r)
{
    float *duck = (float *)malloc(SYNTH_FRAMES * sizeof(float));
    float *dl = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float *dr = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    mix_duck(duck);
    mix_delay(&synth_bus[BUS_BELL], dl, dr);
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        // This must come before the reverb calls, which read the send bus, or the echoes would
        // stay dry.
        synth_bus[BUS_SEND].l[n] += 0.25f * dl[n];
        synth_bus[BUS_SEND].r[n] += 0.25f * dr[n];
    }
    float *rl = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float *rr = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    reverb_channel(synth_bus[BUS_SEND].l, rl, 0);
    reverb_channel(synth_bus[BUS_SEND].r, rr, REVERB_SPREAD);
    const float *gain = mix_bus_gain;
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        float g = duck[n];
        // g scales bass and pad only; drums, bells, echo and reverb keep their level through a
        // dip.
        l[n] = gain[BUS_DRUM] * synth_bus[BUS_DRUM].l[n] + g * gain[BUS_BASS] * synth_bus[BUS_BASS].l[n]
             + g * gain[BUS_PAD] * synth_bus[BUS_PAD].l[n] + gain[BUS_BELL] * synth_bus[BUS_BELL].l[n]
             + 0.35f * dl[n] + 0.9f * rl[n];
        r[n] = gain[BUS_DRUM] * synth_bus[BUS_DRUM].r[n] + g * gain[BUS_BASS] * synth_bus[BUS_BASS].r[n]
             + g * gain[BUS_PAD] * synth_bus[BUS_PAD].r[n] + gain[BUS_BELL] * synth_bus[BUS_BELL].r[n]
             + 0.35f * dr[n] + 0.9f * rr[n];
    }
    free(duck); free(dl); free(dr); free(rl); free(rr);
}

static void mix_dc_and_fade(float *l, float *r)
{
    float xl = 0, yl = 0, xr = 0, yr = 0;
    const float pole = 0.9979f;  // about 15 Hz
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        float g = fade_gain(n);
        float a = l[n], b = r[n];
        // The difference cancels a constant offset and the pole restores the audible range. The
        // fade is applied afterwards, so the filter's history stays unfaded.
        yl = a - xl + pole * yl;
        xl = a;
        yr = b - xr + pole * yr;
        xr = b;
        l[n] = yl * g;
        r[n] = yr * g;
    }
}

static float mix_loud_gain(const float *l, const float *r)
{
    int a = synth_ms_to_sample(LOUD_BEGIN_MS), b = synth_ms_to_sample(LOUD_END_MS);
    double s = 0.0;
    for (int n = a; n < b; n++) s += (double)l[n] * l[n] + (double)r[n] * r[n];
    // Both channels are summed, hence the 2. An RMS of 0.14 gives a gain of 2, which the caller
    // applies to the whole piece, so the sections keep their balance.
    float rms = (float)sqrt(s / (2.0 * (b - a)));
    return rms > 0.0f ? LOUD_RMS / rms : 1.0f;
}

// Sliding minimum over [n - radius, n + radius], one pass with a monotonic index queue.
void limit_sliding_min(const float *in, float *out, int count, int radius)
{
    // The queue holds indices in rising order whose values also rise, so its head is the window's
    // minimum. With radius 1, the input 1, 3, 2, 4 gives 1, 1, 2, 2. in and out must be separate
    // arrays, because earlier inputs are read again after their outputs are written.
    int *queue = (int *)malloc((count + 1) * sizeof(int));
    int head = 0, tail = 0, next = 0;
    for (int n = 0; n < count; n++) {
        while (next < count && next <= n + radius) {
            while (tail > head && in[queue[tail - 1]] >= in[next]) tail--;
            queue[tail++] = next++;
        }
        while (queue[head] < n - radius) head++;
        out[n] = in[queue[head]];
    }
    free(queue);
}

static double limit_at(const float *gain, int n)
{
    return n >= 0 && n < SYNTH_FRAMES ? gain[n] : 1.0;
}

// Look-ahead limiter: the gain reaches each peak's requirement before the peak arrives, so
// no sample leaves above the ceiling and the gain never steps.
static void mix_limit(float *l, float *r)
{
    float *req = (float *)malloc(SYNTH_FRAMES * sizeof(float));
    float *mn = (float *)malloc(SYNTH_FRAMES * sizeof(float));
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        float p = fmaxf(fabsf(l[n]), fabsf(r[n]));
        req[n] = p > CEILING ? CEILING / p : 1.0f;
    }
    limit_sliding_min(req, mn, SYNTH_FRAMES, LIMIT_LOOKAHEAD);
    const int width = 2 * LIMIT_LOOKAHEAD + 1;
    double acc = 0.0;
    // Primes the sum for sample 0; positions outside the piece count as gain 1.
    for (int j = -LIMIT_LOOKAHEAD; j <= LIMIT_LOOKAHEAD; j++) acc += limit_at(mn, j);
    float g = 1.0f;
    const float release = 1.0f / (0.08f * SYNTH_RATE);
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        // Every minimum averaged here has sample n in its own window, so none exceeds req[n] and
        // neither does their mean. That is what holds the ceiling while the averaging smooths the
        // steps.
        float box = (float)(acc / width);
        acc += limit_at(mn, n + LIMIT_LOOKAHEAD + 1) - limit_at(mn, n - LIMIT_LOOKAHEAD);
        // Falls follow box at once; rises close the gap to 1 with a time constant of about 80 ms,
        // and fminf keeps g from passing box.
        g = fminf(box, g + (1.0f - g) * release);
        l[n] *= g;
        r[n] *= g;
    }
    free(req);
    free(mn);
}

// The caller owns the returned buffer of 2 * SYNTH_FRAMES floats.
float *mix_master(void)
{
    float *l = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float *r = (float *)calloc(SYNTH_FRAMES, sizeof(float));
    float *out = (float *)malloc(2 * (size_t)SYNTH_FRAMES * sizeof(float));
    mix_sum(l, r);
    mix_dc_and_fade(l, r);
    float gain = mix_loud_gain(l, r);
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        l[n] = softclip(l[n] * gain, 0.6f);
        r[n] = softclip(r[n] * gain, 0.6f);
    }
    mix_limit(l, r);
    for (int n = 0; n < SYNTH_FRAMES; n++) {
        out[2 * n] = l[n];
        out[2 * n + 1] = r[n];
    }
    free(l);
    free(r);
    return out;
}
