// bench.h -- frame timings per timeline entry, for --bench
#pragma once
#include <stdio.h>

int bench_open(long frame_total);                    // 1 when there is room for every frame's time
void bench_precalc_record(int step, double seconds);  // wall time of one precalc step
void bench_frame_start(void);
void bench_frame_entry(int entry_index);  // the timeline entry the frame belongs to
void bench_frame_end(void);               // finishes the GL work, then takes the frame's time
int bench_report(FILE *out);              // the report; 1 when written
