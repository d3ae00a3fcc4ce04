// qtenc.cpp -- the quadtree picture encoder: trees and corner values for 256x256 grey frames
#include "qtenc.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// The stream holds sixteen 64x64 blocks whose four quadrants are always nodes; a
// node of size 2 is cheaper to the decoder than to the eye: flags plus four pixels.
enum { QTENC_BLOCK = 64, QTENC_LEAF_NIBBLES = 8, QTENC_TINY_NIBBLES = 33 };

static const int qtenc_sizes[QTENC_LEVELS] = {16, 8, 4, 2};

// Quadrant order of the grammar: top-left, top-right, bottom-right, bottom-left.
static const int qtenc_bit[4] = {8, 4, 2, 1};
static const int qtenc_dx[4] = {0, 1, 1, 0};
static const int qtenc_dy[4] = {0, 0, 1, 1};

struct QtencWriter {
  unsigned char *data;
  int nibbles;
};

// The tree being chosen: flags per node for node sizes 64, 32, 16, 8 and 4.
struct QtencTree {
  const unsigned char *frame;
  const QtencFit *fit;
  double lambda;
  unsigned char *flags[5];
};

static int qtenc_level(int size) {
  return size == 16 ? 0 : size == 8 ? 1 : size == 4 ? 2 : 3;
}

static int qtenc_index(int size, int x, int y) {
  return (y / size) * (QTENC_SIDE / size) + x / size;
}

// Same arithmetic as the decoder: signed 32-bit, divisions truncating towards zero.
static void qtenc_fill_rows(unsigned char *out, int stride, const int *c, int n) {
  int dl = ((c[3] - c[0]) * 65536) / (n * 256);
  int dr = ((c[2] - c[1]) * 65536) / (n * 256);
  int l = c[0] * 256, r = c[1] * 256;
  for (int row = 0; row < n; row++) {
    int step = ((r - l) * 256) / (n * 256);
    int v = l;
    for (int i = 0; i < n; i++) {
      out[row * stride + i] = (unsigned char)(v >> 8);
      v += step;
    }
    l += dl;
    r += dr;
  }
}

void qtenc_fill(unsigned char *picture, int x, int y, const unsigned char *corner, int n) {
  int c[4] = {corner[0], corner[1], corner[2], corner[3]};
  qtenc_fill_rows(picture + y * QTENC_SIDE + x, QTENC_SIDE, c, n);
}

// Returns the squared error of the exact fill with corners c against the frame.
static double qtenc_error(const unsigned char *frame, int x, int y, const int *c, int n) {
  unsigned char tile[16 * 16];
  qtenc_fill_rows(tile, n, c, n);
  double sum = 0;
  for (int row = 0; row < n; row++)
    for (int i = 0; i < n; i++) {
      double d = tile[row * n + i] - frame[(y + row) * QTENC_SIDE + x + i];
      sum += d * d;
    }
  return sum;
}

// Solves the 4x4 normal equations a x = a[.][4] in place by Gaussian elimination.
static void qtenc_solve4(double a[4][5], double *x) {
  for (int col = 0; col < 4; col++) {
    int pivot = col;
    for (int row = col + 1; row < 4; row++)
      if (fabs(a[row][col]) > fabs(a[pivot][col]))
        pivot = row;
    for (int k = 0; k < 5; k++) {
      double t = a[col][k];
      a[col][k] = a[pivot][k];
      a[pivot][k] = t;
    }
    for (int row = 0; row < 4; row++) {
      if (row == col)
        continue;
      double f = a[row][col] / a[col][col];
      for (int k = col; k < 5; k++)
        a[row][k] -= f * a[col][k];
    }
  }
  for (int i = 0; i < 4; i++)
    x[i] = a[i][4] / a[i][i];
}

// Least-squares corners of the bilinear surface that the fill approximates: pixel
// (i, r) of a leaf lies at u = i / n, v = r / n between its corners.
static void qtenc_corners_guess(const unsigned char *frame, int x, int y, int n, int *c) {
  double a[4][5] = {};
  for (int row = 0; row < n; row++)
    for (int i = 0; i < n; i++) {
      double u = (double)i / n, v = (double)row / n;
      double b[4] = {(1 - u) * (1 - v), u * (1 - v), u * v, (1 - u) * v};
      double p = frame[(y + row) * QTENC_SIDE + x + i];
      for (int j = 0; j < 4; j++) {
        for (int k = 0; k < 4; k++)
          a[j][k] += b[j] * b[k];
        a[j][4] += b[j] * p;
      }
    }
  for (int j = 0; j < 4; j++)
    a[j][j] += 1e-6; // keeps the system solvable for flat or tiny leaves
  double solution[4];
  qtenc_solve4(a, solution);
  for (int j = 0; j < 4; j++) {
    double v = floor(solution[j] + 0.5);
    c[j] = v < 0 ? 0 : v > 255 ? 255 : (int)v;
  }
}

// Nudges the corners one at a time while the exact fill's error falls: the fill
// truncates, and a clamped corner leaves room for the others to make up.
static double qtenc_corners_refine(const unsigned char *frame, int x, int y, int n, int *c) {
  static const int steps[] = {16, 8, 4, 2, 1};
  double best = qtenc_error(frame, x, y, c, n);
  for (int s = 0; s < 5; s++) {
    int improved = 1;
    for (int pass = 0; improved && pass < 8; pass++) {
      improved = 0;
      for (int k = 0; k < 4; k++)
        for (int sign = -1; sign <= 1; sign += 2) {
          int old = c[k], v = old + sign * steps[s];
          if (v < 0 || v > 255)
            continue;
          c[k] = v;
          double e = qtenc_error(frame, x, y, c, n);
          if (e < best) {
            best = e;
            improved = 1;
          } else {
            c[k] = old;
          }
        }
    }
  }
  return best;
}

int qtenc_fit(const unsigned char *frame, QtencFit *fit) {
  memset(fit, 0, sizeof *fit);
  for (int level = 0; level < QTENC_LEVELS; level++) {
    int n = qtenc_sizes[level], per_row = QTENC_SIDE / n;
    fit->level[level] = (QtencLeaf *)malloc(sizeof(QtencLeaf) * per_row * per_row);
    if (!fit->level[level]) {
      qtenc_fit_free(fit);
      return 0;
    }
    for (int y = 0; y < QTENC_SIDE; y += n)
      for (int x = 0; x < QTENC_SIDE; x += n) {
        QtencLeaf *leaf = &fit->level[level][qtenc_index(n, x, y)];
        int c[4];
        qtenc_corners_guess(frame, x, y, n, c);
        leaf->error = qtenc_corners_refine(frame, x, y, n, c);
        for (int k = 0; k < 4; k++)
          leaf->corner[k] = (unsigned char)c[k];
      }
  }
  return 1;
}

void qtenc_fit_free(QtencFit *fit) {
  for (int level = 0; level < QTENC_LEVELS; level++) {
    free(fit->level[level]);
    fit->level[level] = 0;
  }
}

// ---------------------------------------------------------------- choosing the tree

static int qtenc_node_slot(int size) {
  return size == 64 ? 0 : size == 32 ? 1 : size == 16 ? 2 : size == 8 ? 3 : 4;
}

static double qtenc_leaf_cost(const QtencTree *t, int size, int x, int y) {
  const QtencLeaf *leaf = &t->fit->level[qtenc_level(size)][qtenc_index(size, x, y)];
  return leaf->error + t->lambda * QTENC_LEAF_NIBBLES;
}

// Returns the cheapest cost of the node at (x, y) and records its flags: a quadrant
// becomes a node where that costs less than its best single leaf. The blocks of 64
// always split into four nodes.
static double qtenc_node_choose(QtencTree *t, int size, int x, int y) {
  if (size == 2)
    return t->lambda * QTENC_TINY_NIBBLES;
  int n = size / 2, flags = 0;
  double cost = t->lambda;
  for (int q = 0; q < 4; q++) {
    int qx = x + qtenc_dx[q] * n, qy = y + qtenc_dy[q] * n;
    double as_node = qtenc_node_choose(t, n, qx, qy);
    if (size == QTENC_BLOCK || as_node < qtenc_leaf_cost(t, n, qx, qy)) {
      flags |= qtenc_bit[q];
      cost += as_node;
    } else {
      cost += qtenc_leaf_cost(t, n, qx, qy);
    }
  }
  t->flags[qtenc_node_slot(size)][qtenc_index(size, x, y)] = (unsigned char)flags;
  return cost;
}

// ---------------------------------------------------------------- writing the stream

static void qtenc_put_nibble(QtencWriter *w, int v) {
  if (w->nibbles & 1)
    w->data[w->nibbles >> 1] |= (unsigned char)v;
  else
    w->data[w->nibbles >> 1] = (unsigned char)(v << 4);
  w->nibbles++;
}

static void qtenc_put_leaf(QtencWriter *w, const unsigned char *corner) {
  for (int k = 0; k < 4; k++) {
    qtenc_put_nibble(w, corner[k] >> 4);
    qtenc_put_nibble(w, corner[k] & 15);
  }
}

// A size-2 node: flags 0, then its four pixels as leaves of size 1 whose unused
// corners repeat the pixel.
static void qtenc_write_tiny(const QtencTree *t, QtencWriter *w, int x, int y, unsigned char *predicted,
                             QtencCounts *counts) {
  qtenc_put_nibble(w, 0);
  for (int q = 0; q < 4; q++) {
    int px = x + qtenc_dx[q], py = y + qtenc_dy[q];
    unsigned char v = t->frame[py * QTENC_SIDE + px];
    unsigned char corner[4] = {v, v, v, v};
    qtenc_put_leaf(w, corner);
    qtenc_fill(predicted, px, py, corner, 1);
  }
  counts->tiny_nodes++;
  counts->leaves[QTENC_LEVELS] += 4;
}

// Writes the node in decoding order: flags, the leaves of clear bits, then the
// nodes of set bits, each list top-left, top-right, bottom-right, bottom-left.
static void qtenc_write_node(const QtencTree *t, QtencWriter *w, int size, int x, int y,
                             unsigned char *predicted, QtencCounts *counts) {
  if (size == 2) {
    qtenc_write_tiny(t, w, x, y, predicted, counts);
    return;
  }
  int n = size / 2;
  int flags = t->flags[qtenc_node_slot(size)][qtenc_index(size, x, y)];
  qtenc_put_nibble(w, flags);
  for (int q = 0; q < 4; q++) {
    if (flags & qtenc_bit[q])
      continue;
    int qx = x + qtenc_dx[q] * n, qy = y + qtenc_dy[q] * n;
    const QtencLeaf *leaf = &t->fit->level[qtenc_level(n)][qtenc_index(n, qx, qy)];
    qtenc_put_leaf(w, leaf->corner);
    qtenc_fill(predicted, qx, qy, leaf->corner, n);
    counts->leaves[qtenc_level(n)]++;
  }
  for (int q = 0; q < 4; q++)
    if (flags & qtenc_bit[q])
      qtenc_write_node(t, w, n, x + qtenc_dx[q] * n, y + qtenc_dy[q] * n, predicted, counts);
}

int qtenc_write(const unsigned char *frame, const QtencFit *fit, double lambda, unsigned char *out,
                unsigned char *predicted, QtencCounts *counts) {
  static unsigned char flags[5][(QTENC_SIDE / 4) * (QTENC_SIDE / 4)];
  QtencTree tree = {frame, fit, lambda, {flags[0], flags[1], flags[2], flags[3], flags[4]}};
  QtencWriter writer = {out, 0};
  memset(out, 0, QTENC_MAX_BYTES);
  memset(counts, 0, sizeof *counts);
  for (int y = 0; y < QTENC_SIDE; y += QTENC_BLOCK)
    for (int x = 0; x < QTENC_SIDE; x += QTENC_BLOCK) {
      qtenc_node_choose(&tree, QTENC_BLOCK, x, y);
      qtenc_write_node(&tree, &writer, QTENC_BLOCK, x, y, predicted, counts);
    }
  return (writer.nibbles + 1) / 2;
}
