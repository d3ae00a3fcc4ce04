// synth_main.cpp -- renders the demo's soundtrack and writes the Ogg file and its event log
//
// Usage: xmas2004-synth OUT.ogg OUT_events.txt
//   Renders the whole piece (44,100 Hz stereo, 9,793,075 frames), encodes it as Ogg Vorbis at
//   about 64 kbit/s and writes one line per sync event, "<sample> <kind> <track> <index>", where
//   kind is phrase, onset (hit), impact (flash) or thump (pulse) and index counts the track's
//   records from 0. The same command always writes the same bytes.
#include "synth.h"

#include <stdio.h>
#include <stdlib.h>
#include <xmmintrin.h>

static int event_sample(int i)
{
    return atoi(song_event_line(i));
}

static int write_events(const char *path)
{
    int n = song_event_count();
    int *order = (int *)malloc(n * sizeof(int));
    for (int i = 0; i < n; i++) order[i] = i;
    for (int i = 1; i < n; i++)  // insertion sort: stable, and the list is short
        for (int j = i; j > 0 && event_sample(order[j - 1]) > event_sample(order[j]); j--) {
            int t = order[j];
            order[j] = order[j - 1];
            order[j - 1] = t;
        }
    FILE *f = fopen(path, "w");
    if (!f) return 0;
    fprintf(f, "# sample kind track index\n");
    for (int i = 0; i < n; i++) fprintf(f, "%s\n", song_event_line(order[i]));
    free(order);
    return fclose(f) == 0;
}

int main(int argc, char **argv)
{
    if (argc != 3) {
        fprintf(stderr, "usage: xmas2004-synth OUT.ogg OUT_events.txt\n");
        return 2;
    }
    _mm_setcsr(_mm_getcsr() | 0x8040);  // flush denormals: long reverb tails would crawl
    if (!synth_buses_alloc()) {
        fprintf(stderr, "xmas2004-synth: out of memory\n");
        return 1;
    }
    song_compose();
    float *pcm = mix_master();
    if (!peak_encode(pcm, SYNTH_FRAMES, argv[1])) {
        fprintf(stderr, "xmas2004-synth: cannot write %s with its peak under the ceiling\n", argv[1]);
        return 1;
    }
    if (!write_events(argv[2])) {
        fprintf(stderr, "xmas2004-synth: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
