// synth.h -- shared declarations of the soundtrack synthesizer
#pragma once

#include <stdint.h>

// Output format of the piece.
enum {
    SYNTH_RATE = 44100,
    SYNTH_FRAMES = 9793075,
};

// ---- sync tracks (synth_tracks.cpp) ----
struct SyncWindow {
    unsigned begin_ms;
    unsigned length_ms;
};

enum {
    FLASH_RECORDS = 12,
    PHRASE_RECORDS = 37,
    HIT_RECORDS = 189,
    PULSE_RECORDS = 29,
    SYNC_SENTINELS = 2,
    PULSE_LENGTH_MS = 200,
};

extern const SyncWindow flash_track[FLASH_RECORDS];
extern const SyncWindow phrase_track[PHRASE_RECORDS];
extern const SyncWindow hit_track[HIT_RECORDS];
extern const unsigned pulse_track[PULSE_RECORDS];

int synth_ms_to_sample(unsigned ms);  // round(ms * 44.1)

// ---- DSP building blocks (synth_dsp.cpp) ----
struct SynthRng {
    uint32_t state;
};
void rng_init(SynthRng *r, uint32_t seed);
float rng_float(SynthRng *r);  // uniform in [-1, 1)

float osc_polyblep(float t, float dt);  // correction for a unit step at phase 0
float osc_saw(float *phase, float dt);  // band-limited saw in [-1, 1]
float osc_pulse(float *phase, float dt, float width);

struct SvfState {
    float ic1, ic2;
};
struct SvfOut {
    float low, band, high;
};
SvfOut svf_tick(SvfState *s, float x, float cutoff_hz, float q);

float adsr_level(float t, float len, float a, float d, float s, float r);  // t, len in seconds
float env_perc(float t, float attack, float decay);  // exponential hit envelope

float mtof(float midi);
int synth_frames(float seconds);  // seconds to whole frames
float softclip(float x, float knee);

// ---- buses and voices (synth_voices.cpp) ----
enum {
    BUS_DRUM,
    BUS_BASS,
    BUS_PAD,
    BUS_BELL,
    BUS_SEND,  // reverb input
    BUS_COUNT,
};

struct SynthBus {
    float *l;
    float *r;
};

extern SynthBus synth_bus[BUS_COUNT];

int synth_buses_alloc(void);
void synth_out(int bus, int n, float l, float r, float send);  // adds one frame; ignores n outside
void synth_duck_add(int start, float depth, float ms);  // registers a sidechain dip

void voice_kick(int start, float gain, float decay_s);
void voice_snare(int start, float gain, float decay_s, float pan);
void voice_clap(int start, float gain, float decay_s, float pan);
void voice_hat(int start, float gain, float decay_s, float pan);
void voice_crash(int start, float gain, float decay_s);
void voice_tom(int start, float gain, float freq, float decay_s, float pan);
void voice_jingle(int start, float gain, float pan);
void voice_riser(int start, int len, float gain);
void voice_bass(int start, int len, float midi, float gain, float cutoff);
void voice_supersaw(int bus, int start, int len, const float *notes, int count, float gain,
                    float cut_lo, float cut_hi, float attack_s, float release_s, float send);
void voice_pluck(int start, int len, float midi, float gain, float pan, float cutoff);
void voice_bell(int start, float midi, float gain, float pan, float decay_s);
void voice_lead(int start, int len, float midi, float gain, float pan);

// ---- tempo map (synth_grid.cpp) ----
void grid_build(void);
double grid_ms(double k);  // music time of sixteenth k (fractional k allowed)
double grid_k(double ms);  // sixteenth position of a music time

// ---- the piece (synth_song.cpp) ----
enum SongStyle {
    STYLE_INTRO,   // phrase stabs over silence
    STYLE_RISE,    // pad and arpeggio growing out of quiet
    STYLE_GROOVE,  // four to the floor, rolling bass, arpeggio
    STYLE_CITY,    // the groove with open hats, octave bass and its own progression
    STYLE_BREAK,   // no kick: pad, bells, soft hats
    STYLE_BUILD,   // snare roll and riser into the next drop
    STYLE_HALF,    // half-time drums
    STYLE_HARD,    // the hits carry it; hard, sparse groove between them
    STYLE_OUTRO,   // composed in synth_outro.cpp
};

struct SongChord {
    float root;      // bass note
    float tones[4];  // pad voicing
};

void song_compose(void);
SongStyle song_style_at(double ms);
double song_progress(double ms);  // 0..1 through the section playing at ms
const SongChord *song_chord_at(double ms);
// 1 when a hit, flash or pulse onset lies between ms - after and ms + before
int song_near_event(double ms, double before, double after);
int song_inside_hit(double ms, unsigned min_ms);  // 1 inside a hit window at least min_ms long
int song_sample(double ms);  // nearest sample of a fractional music time
int song_bar_pos(int k);  // position of sixteenth k in its bar, 0..15
void parts_step(int k);  // renders the grid parts of sixteenth k (synth_parts.cpp)
void outro_compose(void);  // synth_outro.cpp
int song_event_count(void);
const char *song_event_line(int i);

// ---- master (synth_mix.cpp) ----
float *mix_master(void);  // interleaved stereo, SYNTH_FRAMES frames
void limit_sliding_min(const float *in, float *out, int count, int radius);

// ---- codec peak control (synth_peak.cpp) ----
int peak_encode(float *pcm, int frames, const char *path);  // 1 when the decoded peak is in bounds

// ---- encoder (synth_encode.cpp) ----
int encode_ogg(const float *interleaved, int frames, const char *path);
