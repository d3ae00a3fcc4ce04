// qtenc_main.cpp -- encodes the sixteen film frames into the embedded quadtree picture set
#include "qtenc.h"
#include "png_out.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Reads sixteen square grey frames, fits a quadtree to each, and bisects for one lambda, shared by
// the set, that brings the streams together in at a byte budget. The result goes out as joined
// streams with an offset index, plus a preview of the decoded pictures. QtencSet carries the data
// between the steps: the fits are made once before the search, while each trial overwrites the
// streams, lengths, predictions and counts. The set must therefore be encoded at the chosen lambda
// before the report and the asset writer read it.
enum { QTENC_PICTURES = 16, QTENC_FRAME_BYTES = QTENC_SIDE * QTENC_SIDE };

static const char qtenc_usage[] =
    "usage: xmas2004-qtenc FRAMES_IN ASSET_DIR [TARGET_BYTES]\n"
    "  FRAMES_IN     16 frames of 256x256 grey bytes (xmas2004-filmgen makes them)\n"
    "  ASSET_DIR     receives pictures.qt, pictures.idx, their notes and\n"
    "                pictures_decoded_preview.png\n"
    "  TARGET_BYTES  total length of the sixteen streams to aim at (default 136503)\n";

// frames and predicted each hold the pictures back to back, so picture i starts at i *
// QTENC_FRAME_BYTES. The stream pointers must be set to buffers of QTENC_MAX_BYTES before the
// first qtenc_set_write.
struct QtencSet {
  unsigned char *frames;
  QtencFit fits[QTENC_PICTURES];
  unsigned char *streams[QTENC_PICTURES];
  int lengths[QTENC_PICTURES];
  unsigned char *predicted;
  QtencCounts counts[QTENC_PICTURES];
};

// Encodes every frame at lambda. Returns the total stream length.
static long qtenc_set_write(QtencSet *set, double lambda) {
  long total = 0;
  for (int i = 0; i < QTENC_PICTURES; i++) {
    set->lengths[i] = qtenc_write(set->frames + i * QTENC_FRAME_BYTES, &set->fits[i], lambda, set->streams[i],
                                  set->predicted + i * QTENC_FRAME_BYTES, &set->counts[i]);
    total += set->lengths[i];
  }
  return total;
}

// Returns the lambda whose set comes closest to the target length; a larger
// lambda prices nibbles higher and so makes the streams shorter.
static double qtenc_lambda_search(QtencSet *set, long target) {
  // The bracket covers nine decades, so the halving works on logarithms: the first trial is about
  // 316 rather than five million. Forty halvings shrink the log width from about 20.7 to 2e-11.
  double lo = log(0.01), hi = log(1e7);
  for (int i = 0; i < 40; i++) {
    double mid = (lo + hi) * 0.5;
    if (qtenc_set_write(set, exp(mid)) > target)
      lo = mid;
    else
      hi = mid;
  }
  // hi moves only to trials at or under the target, so this end keeps to the budget; if no trial
  // met it, hi is still log(1e7). The last trial may have been on the lo side, so the set's
  // buffers need not match the value returned.
  return exp(hi);
}

static int qtenc_file_write(const char *dir, const char *name, const void *data, size_t size) {
  char path[4096];
  snprintf(path, sizeof path, "%s/%s", dir, name);
  FILE *file = fopen(path, "wb");
  if (!file)
    return 0;
  size_t written = fwrite(data, 1, size, file);
  // fclose can fail while flushing the buffered tail, so its result counts as much as the byte
  // count.
  return (fclose(file) == 0) & (written == size);
}

static int qtenc_note_write(const char *dir, const char *name, const char *text) {
  char note[4096];
  snprintf(note, sizeof note, "%s.txt", name);
  return qtenc_file_write(dir, note, text, strlen(text));
}

static const char qtenc_command[] =
    "xmas2004-filmgen film.grey assets/pictures_preview.png && xmas2004-qtenc film.grey assets";

// Writes pictures.qt, pictures.idx, the decoded preview and a note for each.
static int qtenc_assets_write(const QtencSet *set, const char *dir, double lambda) {
  static unsigned char joined[QTENC_PICTURES * QTENC_MAX_BYTES];
  unsigned char index[(QTENC_PICTURES + 1) * 4];
  unsigned int offset = 0;
  // One pass more than there are pictures: the last entry is the total, so stream i runs from
  // entry i up to entry i + 1. Lengths 5000 and 7000 start the index 0, 5000, 12000.
  for (int i = 0; i <= QTENC_PICTURES; i++) {
    // Low byte first whatever the host's byte order: 300 is stored as 44, 1, 0, 0.
    for (int b = 0; b < 4; b++)
      index[i * 4 + b] = (unsigned char)(offset >> (8 * b));
    if (i < QTENC_PICTURES) {
      memcpy(joined + offset, set->streams[i], set->lengths[i]);
      offset += set->lengths[i];
    }
  }
  char text[1024];
  snprintf(text, sizeof text,
           "Made by xmas2004-qtenc (tools/qtenc): `%s`; sixteen quadtree "
           "picture streams back to back, %u bytes, lambda %.3f.\n",
           qtenc_command, offset, lambda);
  // & does not short-circuit, so the note is still attempted when the data file fails.
  int ok = qtenc_file_write(dir, "pictures.qt", joined, offset) & qtenc_note_write(dir, "pictures.qt", text);
  snprintf(text, sizeof text,
           "Made by xmas2004-qtenc (tools/qtenc) with pictures.qt: `%s`; "
           "17 little-endian u32, the start of each stream and the total length.\n",
           qtenc_command);
  ok &= qtenc_file_write(dir, "pictures.idx", index, sizeof index) &
        qtenc_note_write(dir, "pictures.idx", text);
  snprintf(text, sizeof text,
           "Made by xmas2004-qtenc (tools/qtenc) with pictures.qt: `%s`; "
           "the sixteen pictures as the program decodes them (not embedded).\n",
           qtenc_command);
  char path[4096];
  snprintf(path, sizeof path, "%s/pictures_decoded_preview.png", dir);
  ok &= png_contact_sheet_write(path, set->predicted, QTENC_PICTURES, 4) &
        qtenc_note_write(dir, "pictures_decoded_preview.png", text);
  return ok;
}

static void qtenc_report(const QtencSet *set) {
  double total_error = 0;
  printf("picture  bytes  leaves 16/8/4/2/1  tiny nodes  mean abs error\n");
  for (int i = 0; i < QTENC_PICTURES; i++) {
    const unsigned char *a = set->frames + i * QTENC_FRAME_BYTES;
    const unsigned char *b = set->predicted + i * QTENC_FRAME_BYTES;
    long sum = 0;
    for (int j = 0; j < QTENC_FRAME_BYTES; j++)
      sum += abs(a[j] - b[j]);
    const QtencCounts *c = &set->counts[i];
    printf("%7d %6d  %4d/%4d/%4d/%4d/%4d %6d %12.2f\n", i, set->lengths[i], c->leaves[0], c->leaves[1],
           c->leaves[2], c->leaves[3], c->leaves[4], c->tiny_nodes, (double)sum / QTENC_FRAME_BYTES);
    total_error += (double)sum / QTENC_FRAME_BYTES;
  }
  printf("mean abs error over the set: %.2f\n", total_error / QTENC_PICTURES);
}

static int qtenc_frames_read(const char *path, unsigned char *frames) {
  FILE *file = fopen(path, "rb");
  if (!file)
    return 0;
  // Items are whole frames, so a file that ends inside a frame counts short; the fgetc must then
  // meet the end, which rejects a longer file as well.
  size_t got = fread(frames, QTENC_FRAME_BYTES, QTENC_PICTURES, file);
  int extra = fgetc(file);
  fclose(file);
  return got == QTENC_PICTURES && extra == EOF;
}

int main(int argc, char **argv) {
  if (argc < 3 || argc > 4) {
    fputs(qtenc_usage, stderr);
    return 2;
  }
  long target = argc == 4 ? atol(argv[3]) : 136503;
  static QtencSet set;
  static unsigned char streams[QTENC_PICTURES][QTENC_MAX_BYTES];
  set.frames = (unsigned char *)malloc(QTENC_PICTURES * QTENC_FRAME_BYTES);
  set.predicted = (unsigned char *)malloc(QTENC_PICTURES * QTENC_FRAME_BYTES);
  if (!set.frames || !set.predicted || !qtenc_frames_read(argv[1], set.frames)) {
    fprintf(stderr, "xmas2004-qtenc: cannot read 16 frames from %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < QTENC_PICTURES; i++) {
    set.streams[i] = streams[i];
    if (!qtenc_fit(set.frames + i * QTENC_FRAME_BYTES, &set.fits[i]))
      return 1;
  }
  double lambda = qtenc_lambda_search(&set, target);
  long total = qtenc_set_write(&set, lambda);
  qtenc_report(&set);
  printf("lambda %.3f, %ld bytes (target %ld)\n", lambda, total, target);
  if (!qtenc_assets_write(&set, argv[2], lambda)) {
    fprintf(stderr, "xmas2004-qtenc: cannot write the assets to %s\n", argv[2]);
    return 1;
  }
  return 0;
}
