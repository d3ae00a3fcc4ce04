// test_music_asset.cpp -- the soundtrack asset: format, level, and sync events that really sound
#include <gtest/gtest.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include <vorbis/vorbisfile.h>

// The synthesizer's own copy of the sync tracks, kept in a namespace so that it cannot collide
// with the program's tracks when both are linked into this test.
namespace synth_tables {
#include "tools/synth/synth_tracks.cpp"
}
using synth_tables::SyncWindow;

static const int MUSIC_FRAMES = 9793075;
static const int MUSIC_RATE = 44100;
static const int TOLERANCE = 1323;  // 30 ms

static int ms_to_sample(unsigned ms)
{
    return (int)(((long long)ms * 441 + 5) / 10);
}

struct TrackEvents {
    const char *track;
    std::vector<int> starts;  // first sample of every window or pulse
    std::vector<int> ends;    // last sample the window covers
};

static TrackEvents windows_of(const char *name, const SyncWindow *w, int records)
{
    TrackEvents t;
    t.track = name;
    for (int i = 0; i < records - synth_tables::SYNC_SENTINELS; i++) {
        t.starts.push_back(ms_to_sample(w[i].begin_ms));
        t.ends.push_back(ms_to_sample(w[i].begin_ms + w[i].length_ms));
    }
    return t;
}

static TrackEvents pulses(void)
{
    TrackEvents t;
    t.track = "pulse";
    for (int i = 0; i < synth_tables::PULSE_RECORDS - synth_tables::SYNC_SENTINELS; i++) {
        t.starts.push_back(ms_to_sample(synth_tables::pulse_track[i]));
        t.ends.push_back(ms_to_sample(synth_tables::pulse_track[i] + synth_tables::PULSE_LENGTH_MS));
    }
    return t;
}

static std::vector<TrackEvents> all_tracks(void)
{
    std::vector<TrackEvents> v;
    v.push_back(windows_of("phrase", synth_tables::phrase_track, synth_tables::PHRASE_RECORDS));
    v.push_back(windows_of("hit", synth_tables::hit_track, synth_tables::HIT_RECORDS));
    v.push_back(windows_of("flash", synth_tables::flash_track, synth_tables::FLASH_RECORDS));
    v.push_back(pulses());
    return v;
}

// ---- the event log ----

struct LoggedEvent {
    int sample;
    std::string kind, track;
    int index;
};

static std::vector<LoggedEvent> read_event_log(void)
{
    std::vector<LoggedEvent> v;
    FILE *f = fopen(XMAS_ASSET_DIR "/music_events.txt", "r");
    if (!f) return v;
    char line[256], kind[64], track[64];
    while (fgets(line, sizeof line, f)) {
        LoggedEvent e;
        if (line[0] == '#') continue;
        if (sscanf(line, "%d %63s %63s %d", &e.sample, kind, track, &e.index) != 4) continue;
        e.kind = kind;
        e.track = track;
        v.push_back(e);
    }
    fclose(f);
    return v;
}

TEST(MusicEventLog, EveryTrackEventIsLoggedAtItsExactSample)
{
    std::vector<LoggedEvent> log = read_event_log();
    ASSERT_FALSE(log.empty()) << "no event log in " XMAS_ASSET_DIR;
    for (const TrackEvents &t : all_tracks()) {
        std::vector<int> seen(t.starts.size(), 0);
        for (const LoggedEvent &e : log) {
            if (e.track != t.track) continue;
            ASSERT_GE(e.index, 0);
            ASSERT_LT(e.index, (int)t.starts.size()) << t.track;
            EXPECT_EQ(e.sample, t.starts[e.index]) << t.track << " " << e.index;
            seen[e.index]++;
        }
        for (size_t i = 0; i < seen.size(); i++)
            EXPECT_EQ(seen[i], 1) << t.track << " event " << i << " logged " << seen[i] << " times";
    }
}

TEST(MusicEventLog, EachTrackUsesItsOwnKindOfSound)
{
    // a phrase is a melodic event, a flash an impact, a pulse a thump, a hit a percussive onset
    static const char *const kinds[][2] = {
        {"phrase", "phrase"}, {"hit", "onset"}, {"flash", "impact"}, {"pulse", "thump"}};
    std::vector<LoggedEvent> log = read_event_log();
    ASSERT_FALSE(log.empty());
    for (const LoggedEvent &e : log) {
        int known = 0;
        for (const auto &k : kinds)
            if (e.track == k[0]) {
                EXPECT_EQ(e.kind, k[1]) << e.track << " " << e.index;
                known = 1;
            }
        EXPECT_TRUE(known) << "unknown track " << e.track;
    }
}

// ---- the decoded asset ----

struct DecodedMusic {
    int ok;
    long rate;
    int channels;
    long long total;    // frames the stream declares
    long long decoded;  // frames actually decoded
    float peak;
    double dc[2];
    std::vector<float> mono;
};

static DecodedMusic decode_music(void)
{
    DecodedMusic d = {0, 0, 0, 0, 0, 0.0f, {0.0, 0.0}, {}};
    OggVorbis_File vf;
    if (ov_fopen(XMAS_ASSET_DIR "/music.ogg", &vf) != 0) return d;
    vorbis_info *vi = ov_info(&vf, -1);
    d.rate = vi->rate;
    d.channels = vi->channels;
    d.total = ov_pcm_total(&vf, -1);
    d.mono.reserve(d.total > 0 ? d.total : 0);
    int section = 0;
    for (;;) {
        float **pcm;
        long n = ov_read_float(&vf, &pcm, 4096, &section);
        if (n <= 0) break;
        for (long i = 0; i < n; i++) {
            float l = pcm[0][i], r = d.channels > 1 ? pcm[1][i] : l;
            d.peak = fmaxf(d.peak, fmaxf(fabsf(l), fabsf(r)));
            d.dc[0] += l;
            d.dc[1] += r;
            d.mono.push_back(0.5f * (l + r));
        }
        d.decoded += n;
    }
    ov_clear(&vf);
    d.ok = 1;
    return d;
}

class MusicAsset : public ::testing::Test {
protected:
    static void SetUpTestSuite() { music = new DecodedMusic(decode_music()); }
    static void TearDownTestSuite() { delete music; }
    static DecodedMusic *music;
};
DecodedMusic *MusicAsset::music = nullptr;

TEST_F(MusicAsset, IsStereo44100HzOfTheExactLength)
{
    ASSERT_TRUE(music->ok) << "cannot open " XMAS_ASSET_DIR "/music.ogg";
    EXPECT_EQ(music->rate, MUSIC_RATE);
    EXPECT_EQ(music->channels, 2);
    EXPECT_EQ(music->total, MUSIC_FRAMES);
    EXPECT_EQ(music->decoded, MUSIC_FRAMES);
}

TEST_F(MusicAsset, PeakStaysBelowMinusOneDecibelWithoutDcOffset)
{
    ASSERT_TRUE(music->ok);
    EXPECT_LE(20.0 * log10(music->peak), -1.0);
    for (int c = 0; c < 2; c++) EXPECT_LT(fabs(music->dc[c] / (double)music->decoded), 0.002);
}

static double rms_db(const std::vector<float> &x, unsigned begin_ms, unsigned end_ms)
{
    double s = 0.0;
    int a = ms_to_sample(begin_ms), b = ms_to_sample(end_ms);
    for (int n = a; n < b; n++) s += (double)x[n] * x[n];
    return 10.0 * log10(s / (b - a) + 1e-20);
}

TEST_F(MusicAsset, LoudPartsNearMinusTwelveQuietPartsClearlyQuieter)
{
    ASSERT_TRUE(music->ok);
    ASSERT_EQ((long long)music->mono.size(), (long long)MUSIC_FRAMES);
    // mono sum of two partly decorrelated channels reads a little below the stereo RMS
    double hard = rms_db(music->mono, 127115, 169755);
    double rise_start = rms_db(music->mono, 9737, 12000);
    double tail = rms_db(music->mono, 219000, 222000);
    EXPECT_GT(hard, -16.0);
    EXPECT_LT(hard, -9.0);
    EXPECT_LT(rise_start, hard - 6.0) << "the first shell scene should rise from quiet";
    EXPECT_LT(tail, -50.0) << "the piece should fade to silence";
}

// ---- onset detector: spectral flux per band ----
//
// A 512-point Hann-windowed spectrum every 5 ms; six bands' log energies; each band's rise over
// the last 10 ms, half-wave rectified and summed; peaks above a local mean count as onsets.

enum {
    FLUX_SIZE = 512,
    FLUX_HOP = 220,
    FLUX_BANDS = 6,
    FLUX_PEAK_RADIUS = 3,   // a peak is the largest value within 15 ms
    FLUX_MEAN_RADIUS = 60,  // local mean over 0.6 s
};

static const int flux_band_edge[FLUX_BANDS + 1] = {0, 3, 6, 14, 35, 82, 186};  // bins of 86 Hz
static const float FLUX_DELTA_DB = 7.0f;
static const float FLUX_FLOOR_DB = -62.0f;

static void fft_inplace(float *re, float *im, const float *cs, const float *sn)
{
    for (int i = 1, j = 0; i < FLUX_SIZE; i++) {
        int bit = FLUX_SIZE >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) {
            float t = re[i]; re[i] = re[j]; re[j] = t;
            t = im[i]; im[i] = im[j]; im[j] = t;
        }
    }
    for (int len = 2; len <= FLUX_SIZE; len <<= 1) {
        int stride = FLUX_SIZE / len;
        for (int i = 0; i < FLUX_SIZE; i += len)
            for (int k = 0; k < len / 2; k++) {
                float wr = cs[k * stride], wi = -sn[k * stride];
                int a = i + k, b = a + len / 2;
                float xr = re[b] * wr - im[b] * wi, xi = re[b] * wi + im[b] * wr;
                re[b] = re[a] - xr; im[b] = im[a] - xi;
                re[a] += xr; im[a] += xi;
            }
    }
}

// Log energy per band and frame, row-major [frame][band].
static std::vector<float> band_energies(const std::vector<float> &x, int frames)
{
    float win[FLUX_SIZE], cs[FLUX_SIZE], sn[FLUX_SIZE], re[FLUX_SIZE], im[FLUX_SIZE];
    for (int i = 0; i < FLUX_SIZE; i++) {
        win[i] = 0.5f - 0.5f * cosf(6.2831853f * i / FLUX_SIZE);
        cs[i] = cosf(6.2831853f * i / FLUX_SIZE);
        sn[i] = sinf(6.2831853f * i / FLUX_SIZE);
    }
    std::vector<float> e((size_t)frames * FLUX_BANDS);
    for (int f = 0; f < frames; f++) {
        long base = (long)f * FLUX_HOP - FLUX_SIZE / 2;
        for (int i = 0; i < FLUX_SIZE; i++) {
            long n = base + i;
            re[i] = n >= 0 && n < (long)x.size() ? x[n] * win[i] : 0.0f;
            im[i] = 0.0f;
        }
        fft_inplace(re, im, cs, sn);
        for (int b = 0; b < FLUX_BANDS; b++) {
            double s = 1e-12;
            for (int k = flux_band_edge[b]; k < flux_band_edge[b + 1]; k++)
                s += re[k] * re[k] + im[k] * im[k];
            e[(size_t)f * FLUX_BANDS + b] = (float)(10.0 * log10(s / (FLUX_SIZE * FLUX_SIZE / 4.0)));
        }
    }
    return e;
}

static std::vector<float> flux_curve(const std::vector<float> &e, int frames)
{
    std::vector<float> d(frames, 0.0f);
    for (int f = 2; f < frames; f++)
        for (int b = 0; b < FLUX_BANDS; b++) {
            float now = e[(size_t)f * FLUX_BANDS + b], before = e[(size_t)(f - 2) * FLUX_BANDS + b];
            if (now < FLUX_FLOOR_DB) continue;  // codec noise in near silence is no onset
            if (before < FLUX_FLOOR_DB) before = FLUX_FLOOR_DB;
            if (now > before) d[f] += now - before;
        }
    return d;
}

// Sample positions of the detected onsets.
static std::vector<int> detect_onsets(const std::vector<float> &x)
{
    int frames = (int)(x.size() / FLUX_HOP) + 1;
    std::vector<float> d = flux_curve(band_energies(x, frames), frames);
    std::vector<double> prefix(frames + 1, 0.0);
    for (int f = 0; f < frames; f++) prefix[f + 1] = prefix[f] + d[f];
    std::vector<int> onsets;
    for (int f = 0; f < frames; f++) {
        int a = f - FLUX_MEAN_RADIUS < 0 ? 0 : f - FLUX_MEAN_RADIUS;
        int b = f + FLUX_MEAN_RADIUS + 1 > frames ? frames : f + FLUX_MEAN_RADIUS + 1;
        double mean = (prefix[b] - prefix[a]) / (b - a);
        if (d[f] < mean + FLUX_DELTA_DB) continue;
        int peak = 1;
        for (int j = -FLUX_PEAK_RADIUS; j <= FLUX_PEAK_RADIUS && peak; j++) {
            if (!j || f + j < 0 || f + j >= frames) continue;
            if (d[f + j] > d[f] || (j < 0 && d[f + j] == d[f])) peak = 0;  // ties: the first wins
        }
        if (peak) onsets.push_back(f * FLUX_HOP - FLUX_HOP);  // the rise is measured over two hops
    }
    return onsets;
}

// The detector itself, on a signal whose onsets are known: a steady tone that fades out (no
// onsets of its own) with decaying noise bursts, two of them only 50 ms apart as in the densest hits.
TEST(OnsetDetector, FindsKnownBurstsAndNothingElse)
{
    static const int burst_at[4] = {44100, 88200, 90405, 154350};
    std::vector<float> x(5 * MUSIC_RATE);
    uint32_t noise = 12345;
    for (size_t n = 0; n < x.size(); n++) {
        float fade = n < 4u * MUSIC_RATE ? 1.0f : (float)(x.size() - n) / MUSIC_RATE;
        x[n] = 0.05f * fade * sinf(6.2831853f * 220.0f * n / MUSIC_RATE);
    }
    for (int at : burst_at)
        for (int i = 0; i < 4410; i++) {
            noise = noise * 1664525u + 1013904223u;
            float white = (float)(noise >> 8) / 8388608.0f - 1.0f;
            x[at + i] += 0.5f * white * expf(-i / 300.0f);
        }
    std::vector<int> onsets = detect_onsets(x);
    ASSERT_EQ(onsets.size(), 4u);
    for (int k = 0; k < 4; k++) EXPECT_NEAR(onsets[k], burst_at[k], 441) << "burst " << k;
}

struct OnsetScore {
    int events, found;        // recall: events with an onset within 30 ms
    int in_windows, matched;  // precision: onsets inside the track's windows that match an event
};

static int onset_near(const std::vector<int> &onsets, int sample)
{
    auto it = std::lower_bound(onsets.begin(), onsets.end(), sample - TOLERANCE);
    return it != onsets.end() && *it <= sample + TOLERANCE;
}

static OnsetScore score_track(const TrackEvents &t, const std::vector<int> &onsets)
{
    OnsetScore s = {0, 0, 0, 0};
    for (size_t i = 0; i < t.starts.size(); i++) {
        s.events++;
        s.found += onset_near(onsets, t.starts[i]);
    }
    for (int o : onsets) {
        int inside = 0, match = 0;
        for (size_t i = 0; i < t.starts.size(); i++) {
            if (o >= t.starts[i] - TOLERANCE && o <= t.ends[i] + TOLERANCE) inside = 1;
            if (abs(o - t.starts[i]) <= TOLERANCE) match = 1;
        }
        s.in_windows += inside;
        s.matched += inside && match;
    }
    return s;
}

TEST_F(MusicAsset, OnsetDetectorFindsHitsFlashesAndPulses)
{
    ASSERT_TRUE(music->ok);
    std::vector<int> onsets = detect_onsets(music->mono);
    // a detector firing everywhere would find every event: about one onset per sixteenth is right
    ASSERT_GT(onsets.size(), 500u);
    ASSERT_LT(onsets.size(), 3000u);
    int events = 0, found = 0;
    for (const TrackEvents &t : all_tracks()) {
        OnsetScore s = score_track(t, onsets);
        printf("[ onsets   ] %-6s recall %d/%d = %.3f, precision in windows %d/%d = %.3f\n", t.track,
               s.found, s.events, (double)s.found / s.events, s.matched, s.in_windows,
               s.in_windows ? (double)s.matched / s.in_windows : 0.0);
        if (!strcmp(t.track, "phrase")) continue;  // phrases are melodic: checked through the log
        EXPECT_GE(s.found, s.events * 95 / 100) << t.track;
        events += s.events;
        found += s.found;
    }
    printf("[ onsets   ] %zu onsets in the piece\n", onsets.size());
    EXPECT_GE(found * 100, events * 95);
}
