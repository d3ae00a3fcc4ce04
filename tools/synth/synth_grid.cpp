// synth_grid.cpp -- the tempo map that lays the groove's sixteenths under the hand-timed phrases
#include "synth.h"

enum {
    GRID_ANCHOR_MAX = 96,
};

// A sixteenth near 98 BPM; the phrases drift around it, so the map follows them anchor by anchor.
static const double GRID_STEP_MS = 154.6;
static const double GRID_STEP_MIN_MS = 149.0;
static const double GRID_STEP_MAX_MS = 161.0;
// From the hard section on, the hit pattern repeats every 11201 ms: 72 sixteenths.
static const unsigned GRID_HARD_MS = 127115;
static const unsigned GRID_HARD_CYCLE_MS = 11201;
static const int GRID_HARD_CYCLE_STEPS = 72;
static const int GRID_HARD_CYCLES = 4;

static double anchor_ms[GRID_ANCHOR_MAX];
static double anchor_k[GRID_ANCHOR_MAX];
static int anchor_count;

static void grid_try_anchor(double ms)
{
    double dt = ms - anchor_ms[anchor_count - 1];
    int n = (int)(dt / GRID_STEP_MS + 0.5);
    if (n < 2 || anchor_count >= GRID_ANCHOR_MAX) return;
    double step = dt / n;
    if (step < GRID_STEP_MIN_MS || step > GRID_STEP_MAX_MS) return;  // off the beat: leave it free
    anchor_ms[anchor_count] = ms;
    anchor_k[anchor_count] = anchor_k[anchor_count - 1] + n;
    anchor_count++;
}

void grid_build(void)
{
    anchor_ms[0] = 0.0;
    anchor_k[0] = 0.0;
    anchor_count = 1;
    int p = 0, q = 0;  // merge phrase starts with the first onset of each pulse run
    int np = PHRASE_RECORDS - SYNC_SENTINELS, nq = PULSE_RECORDS - SYNC_SENTINELS;
    while (p < np || q < nq) {
        int take_phrase = q >= nq || (p < np && phrase_track[p].begin_ms < pulse_track[q]);
        if (take_phrase) {
            if (phrase_track[p].begin_ms > 0) grid_try_anchor(phrase_track[p].begin_ms);
            p++;
        } else {
            if (q == 0 || pulse_track[q] - pulse_track[q - 1] > 1000) grid_try_anchor(pulse_track[q]);
            q++;
        }
    }
    grid_try_anchor(GRID_HARD_MS);
    for (int c = 1; c <= GRID_HARD_CYCLES && anchor_count < GRID_ANCHOR_MAX; c++) {
        anchor_ms[anchor_count] = GRID_HARD_MS + (double)c * GRID_HARD_CYCLE_MS;
        anchor_k[anchor_count] = anchor_k[anchor_count - 1] + GRID_HARD_CYCLE_STEPS;
        anchor_count++;
    }
}

double grid_ms(double k)
{
    int a = 0;
    while (a + 2 < anchor_count && anchor_k[a + 1] <= k) a++;
    double u = (k - anchor_k[a]) / (anchor_k[a + 1] - anchor_k[a]);
    return anchor_ms[a] + u * (anchor_ms[a + 1] - anchor_ms[a]);
}

double grid_k(double ms)
{
    int a = 0;
    while (a + 2 < anchor_count && anchor_ms[a + 1] <= ms) a++;
    double u = (ms - anchor_ms[a]) / (anchor_ms[a + 1] - anchor_ms[a]);
    return anchor_k[a] + u * (anchor_k[a + 1] - anchor_k[a]);
}
