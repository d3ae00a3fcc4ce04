// qtenc.h -- the quadtree picture encoder: trees and corner values for 256x256 grey frames
#pragma once

enum {
  QTENC_SIDE = 256,
  QTENC_LEVELS = 4,        // leaf sizes 16, 8, 4 and 2 carry fitted corners
  QTENC_MAX_BYTES = 300000 // above the worst case of every 2x2 square split to pixels
};

// One candidate leaf: its corners top-left, top-right, bottom-right, bottom-left and
// the squared error of the exact decoder fill against the frame.
struct QtencLeaf {
  unsigned char corner[4];
  double error;
};

// Every candidate leaf of a frame, per leaf size, in row order of its squares.
struct QtencFit {
  QtencLeaf *level[QTENC_LEVELS];
};

// How the written tree is made up.
struct QtencCounts {
  int leaves[QTENC_LEVELS + 1]; // leaves of size 16, 8, 4, 2 and 1
  int tiny_nodes;               // size-2 nodes, each four single pixels
};

// Fits the best corners of every possible leaf of the frame. Returns 1, or 0 when out
// of memory. Free with qtenc_fit_free.
int qtenc_fit(const unsigned char *frame, QtencFit *fit);
void qtenc_fit_free(QtencFit *fit);

// Chooses the tree that minimises squared error + lambda x nibbles and writes the
// stream to out (QTENC_MAX_BYTES, zeroed by this call). predicted receives the picture
// that the decoder will make of the stream. Returns the stream length in bytes.
int qtenc_write(const unsigned char *frame, const QtencFit *fit, double lambda, unsigned char *out,
                unsigned char *predicted, QtencCounts *counts);

// The decoder's leaf fill, 8.8 fixed point with truncating divisions, into a picture
// of QTENC_SIDE bytes per row.
void qtenc_fill(unsigned char *picture, int x, int y, const unsigned char *corner, int n);
