// bench.cpp -- frame timings per timeline entry, for --bench
#include "capture/bench.h"
#include "runtime/clock.h"
#include "gfx/gl.h"
#include "platform/platform.h"
#include "runtime/timeline.h"
#include <algorithm>
#include <math.h>
#include <stdio.h>
#include <vector>

// Stores one time, timeline entry and memory reading per frame and turns them into the benchmark's
// text report. bench_open sizes the arrays and precalc times are recorded by step; each frame then
// passes through bench_frame_start, bench_frame_entry and bench_frame_end in that order. All three
// work on slot bench_frames, which moves on only when the frame's readings are stored, and
// bench_report reads the slots filled so far.
enum { BENCH_MAX_STEPS = 32 };

static std::vector<float> bench_frame_ms;  // preallocated: nothing grows inside the frame loop
static std::vector<int> bench_frame_entries;
static std::vector<long> bench_frame_rss_kb;  // resident memory after each frame
static std::vector<float> bench_frame_cpu_ms;  // the process's processor time in each frame, every thread's
static long bench_precalc_rss_kb;             // resident memory before the first frame
static long bench_frames;
static double bench_frame_started, bench_first_start, bench_last_end;
static double bench_frame_cpu_started;
static double bench_precalc_s[BENCH_MAX_STEPS];
static int bench_precalc_steps;

int bench_open(long frame_total) {
  bench_frame_ms.assign(frame_total, 0.0f);
  bench_frame_entries.assign(frame_total, 0);
  bench_frame_rss_kb.assign(frame_total, 0);
  bench_frame_cpu_ms.assign(frame_total, 0.0f);
  bench_frames = 0;
  return 1;
}

// Steps outside 0 to 31 are dropped. The count is the highest step seen plus one, so a lower step
// that was never recorded reports 0 ms.
void bench_precalc_record(int step, double seconds) {
  if (step < 0 || step >= BENCH_MAX_STEPS) return;
  bench_precalc_s[step] = seconds;
  if (step + 1 > bench_precalc_steps) bench_precalc_steps = step + 1;
}

void bench_frame_start(void) {
  if (bench_frames == 0) bench_precalc_rss_kb = process_resident_kb();
  bench_frame_cpu_started = process_cpu_seconds();
  bench_frame_started = clock_seconds_now();
  if (bench_frames == 0) bench_first_start = bench_frame_started;
}

void bench_frame_entry(int entry_index) {
  if (bench_frames < (long)bench_frame_entries.size()) bench_frame_entries[bench_frames] = entry_index;
}

void bench_frame_end(void) {
  glFinish();
  bench_last_end = clock_seconds_now();
  if (bench_frames >= (long)bench_frame_ms.size()) return;
  bench_frame_ms[bench_frames] = (float)((bench_last_end - bench_frame_started) * 1000.0);
  bench_frame_cpu_ms[bench_frames] = (float)((process_cpu_seconds() - bench_frame_cpu_started) * 1000.0);
  bench_frame_rss_kb[bench_frames++] = process_resident_kb();
}

// Median and nearest-rank 95th percentile of `times`, which gets sorted.
static void bench_stats(std::vector<float> *times, double *median, double *p95) {
  std::sort(times->begin(), times->end());
  size_t n = times->size();
  *median = n % 2 ? (*times)[n / 2] : ((*times)[n / 2 - 1] + (*times)[n / 2]) * 0.5;
  // For 30 frames, 0.95 * 30 = 28.5 rounds up to rank 29, which is index 28.
  size_t rank = (size_t)ceil(0.95 * (double)n);
  *p95 = (*times)[rank > 0 ? rank - 1 : 0];
}

static void bench_report_entries(FILE *out) {
  int last_entry = 0;
  for (long k = 0; k < bench_frames; k++) last_entry = std::max(last_entry, bench_frame_entries[k]);
  std::vector<float> times;
  times.reserve(bench_frames);
  for (int entry = 0; entry <= last_entry; entry++) {
    times.clear();
    for (long k = 0; k < bench_frames; k++)
      if (bench_frame_entries[k] == entry) times.push_back(bench_frame_ms[k]);
    // bench_stats needs at least one time, so entries without frames get no line.
    if (times.empty()) continue;
    double median, p95;
    bench_stats(&times, &median, &p95);
    fprintf(out, "entry %d start_ms %u frames %zu median_ms %.2f p95_ms %.2f\n", entry,
            timeline[entry].start_ms, times.size(), median, p95);
  }
}

// Resident memory at the first and last frame of each entry, then over the whole run: after
// precalc, the most any frame reached, and how much the second half of the frames added.
static void bench_report_memory(FILE *out) {
  if (bench_frames == 0) return;
  long first = 0;
  for (long k = 0; k < bench_frames; k++) {
    // The line for an entry is printed when its run of frames ends: entries 0, 0, 1 print at k = 1
    // and k = 2. An entry that returns later gets another line.
    if (k == 0 || bench_frame_entries[k] != bench_frame_entries[k - 1]) first = bench_frame_rss_kb[k];
    if (k + 1 == bench_frames || bench_frame_entries[k + 1] != bench_frame_entries[k])
      fprintf(out, "rss_entry %d first_kb %ld last_kb %ld\n", bench_frame_entries[k], first, bench_frame_rss_kb[k]);
  }
  long most = 0;
  for (long k = 0; k < bench_frames; k++) most = std::max(most, bench_frame_rss_kb[k]);
  // With 100 frames the growth is the memory at index 99 less that at index 50, negative when
  // memory was given back.
  long middle = bench_frame_rss_kb[bench_frames / 2], last = bench_frame_rss_kb[bench_frames - 1];
  fprintf(out, "rss_kb after_precalc %ld max_frame %ld middle_frame %ld last_frame %ld second_half_growth %ld\n",
          bench_precalc_rss_kb, most, middle, last, last - middle);
}

// Each entry's processor time over all its frames, and per frame: with every thread counted, it
// shows the work a frame asks of a renderer that spreads it over the cores.
static void bench_report_cpu(FILE *out) {
  for (long k = 0, first = 0; k < bench_frames; k++) {
    if (k > 0 && bench_frame_entries[k] != bench_frame_entries[k - 1]) first = k;
    if (k + 1 < bench_frames && bench_frame_entries[k + 1] == bench_frame_entries[k]) continue;
    double total = 0.0;
    for (long j = first; j <= k; j++) total += bench_frame_cpu_ms[j];
    fprintf(out, "cpu_entry %d frames %ld cpu_ms %.1f per_frame_ms %.2f\n", bench_frame_entries[k], k - first + 1,
            total, total / (double)(k - first + 1));
  }
}

int bench_report(FILE *out) {
  bench_report_entries(out);
  double precalc_s = 0.0;
  for (int step = 0; step < bench_precalc_steps; step++) precalc_s += bench_precalc_s[step];
  fprintf(out, "precalc_ms %.1f\n", precalc_s * 1000.0);
  double wall_s = bench_frames > 0 ? bench_last_end - bench_first_start : 0.0;
  fprintf(out, "total_frames %ld wall_s %.2f\n", bench_frames, wall_s);
  for (int step = 0; step < bench_precalc_steps; step++)
    fprintf(out, "precalc_step %d ms %.1f\n", step, bench_precalc_s[step] * 1000.0);
  fprintf(out, "peak_rss_kb %ld\n", process_peak_resident_kb());
  bench_report_memory(out);
  bench_report_cpu(out);
  return fflush(out) == 0;
}
