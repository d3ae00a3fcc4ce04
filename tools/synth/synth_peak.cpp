// synth_peak.cpp -- keeps the decoded stream under its ceiling: the codec's rounding can push
// a limited peak up by a few dB, so the encoder is checked against its own output
#include "synth.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <vorbis/vorbisfile.h>

enum {
    PEAK_RADIUS = 1024,  // half a long codec block: the codec spreads its error that far
    PEAK_PASSES = 6,
};

static const float PEAK_TARGET = 0.86f;  // -1.3 dBFS after decoding

// Decodes the file to interleaved floats; returns the frame count, 0 on failure.
static int peak_decode(const char *path, float *out, int frames)
{
    OggVorbis_File vf;
    if (ov_fopen(path, &vf) != 0) return 0;
    int got = 0, section = 0;
    while (got < frames) {
        float **pcm;
        long n = ov_read_float(&vf, &pcm, frames - got, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; i++) {
            out[2 * (got + i)] = pcm[0][i];
            out[2 * (got + i) + 1] = pcm[1][i];
        }
        got += (int)n;
    }
    ov_clear(&vf);
    return got;
}

// Gain needed per frame so that the decoded peak drops below the target; 1 where none is needed.
static int peak_requirements(const float *decoded, float *req, int frames)
{
    int over = 0;
    for (int n = 0; n < frames; n++) {
        float p = fmaxf(fabsf(decoded[2 * n]), fabsf(decoded[2 * n + 1]));
        req[n] = 1.0f;
        if (p > PEAK_TARGET) {
            req[n] = PEAK_TARGET / p * 0.95f;
            over++;
        }
    }
    return over;
}

static void peak_apply(float *pcm, const float *req, int frames)
{
    float *mn = (float *)malloc(frames * sizeof(float));
    limit_sliding_min(req, mn, frames, PEAK_RADIUS);
    double acc = 0.0;
    const int width = 2 * PEAK_RADIUS + 1;
    for (int j = -PEAK_RADIUS; j <= PEAK_RADIUS; j++) acc += j >= 0 && j < frames ? mn[j] : 1.0;
    for (int n = 0; n < frames; n++) {
        float g = (float)(acc / width);
        int in = n + PEAK_RADIUS + 1, out = n - PEAK_RADIUS;
        acc += (in < frames ? mn[in] : 1.0) - (out >= 0 ? mn[out] : 1.0);
        pcm[2 * n] *= g;
        pcm[2 * n + 1] *= g;
    }
    free(mn);
}

int peak_encode(float *pcm, int frames, const char *path)
{
    float *decoded = (float *)calloc(2 * (size_t)frames, sizeof(float));
    float *req = (float *)malloc(frames * sizeof(float));
    int ok = 0;
    for (int pass = 0; pass < PEAK_PASSES; pass++) {
        if (!encode_ogg(pcm, frames, path)) break;
        if (peak_decode(path, decoded, frames) != frames) break;
        int over = peak_requirements(decoded, req, frames);
        fprintf(stderr, "xmas2004-synth: pass %d, %d frames over the ceiling\n", pass, over);
        if (over == 0) {
            ok = 1;
            break;
        }
        peak_apply(pcm, req, frames);
    }
    free(decoded);
    free(req);
    return ok;
}
