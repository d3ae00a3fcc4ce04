// quadtree.cpp -- the quadtree picture codec: nibble reader, gradient leaves and block decoder
#include "content/quadtree.h"

#include "assets/assets.h"
#include "runtime/arena.h"
#include <limits.h>

enum { QUADTREE_PICTURES = 16, QUADTREE_SIDE = 256, QUADTREE_BLOCK = 64 };

// The reader is valid only during one decode; a byte read at phase 4 takes the low
// nibble of one file byte and the high nibble of the next, and keeps phase 4.
struct QuadtreeReader {
  int position; // index of the current stream byte
  int phase;    // 0: next nibble is the high one, 4: the low one
  int length;   // bytes in the stream; reads past them give 0 and set `overrun`
  int overrun;
};

unsigned char *quadtree_buffer;
static int quadtree_min_size = 4;
static QuadtreeReader quadtree_reader;
static const unsigned char *quadtree_pictures[QUADTREE_PICTURES];

// Quadrant order of the grammar: top-left, top-right, bottom-right, bottom-left.
static const int quadrant_bit[4] = {8, 4, 2, 1};
static const int quadrant_dx[4] = {0, 1, 1, 0};
static const int quadrant_dy[4] = {0, 0, 1, 1};

static int quadtree_byte(const unsigned char *data, int at) {
  if (at < quadtree_reader.length)
    return data[at];
  quadtree_reader.overrun = 1;
  return 0;
}

// Returns the next byte (mode 0) or nibble (any other mode); mode -1 resets and returns 0.
static int quadtree_read(const unsigned char *data, int mode) {
  QuadtreeReader *r = &quadtree_reader;
  if (mode == -1) {
    r->position = 0;
    r->phase = 0;
    r->overrun = 0;
    return 0;
  }
  int current = quadtree_byte(data, r->position);
  if (mode == 0) {
    if (r->phase == 0)
      return quadtree_byte(data, r->position++);
    r->position++;
    return (current & 15) << 4 | quadtree_byte(data, r->position) >> 4;
  }
  if (r->phase == 0) {
    r->phase = 4;
    return current >> 4;
  }
  r->phase = 0;
  r->position++;
  return current & 15;
}

// Fills an n x n leaf at (x, y) with the 8.8 fixed-point gradient between its corners;
// the last row and column stop one step short of the far corners.
static void quadtree_fill(unsigned char *buffer, int x, int y, int c0, int c1, int c2, int c3, int n) {
  if (n < 1)
    return;
  int dl = ((c3 - c0) * 65536) / (n * 256);
  int dr = ((c2 - c1) * 65536) / (n * 256);
  int l = c0 * 256;
  int r = c1 * 256;
  for (int row = 0; row < n; row++) {
    unsigned char *out = buffer + (y + row) * QUADTREE_SIDE + x;
    int step = ((r - l) * 256) / (n * 256);
    int v = l;
    for (int i = 0; i < n; i++) {
      out[i] = (unsigned char)(v >> 8);
      v += step;
    }
    l += dl;
    r += dr;
  }
}

static void quadtree_leaf(const unsigned char *data, unsigned char *buffer, int x, int y, int n) {
  int c0 = quadtree_read(data, 0);
  int c1 = quadtree_read(data, 0);
  int c2 = quadtree_read(data, 0);
  int c3 = quadtree_read(data, 0);
  quadtree_fill(buffer, x, y, c0, c1, c2, c3, n);
}

// Decodes one node: the leaves of its clear bits first, then its child nodes; the
// bottom-left child continues the loop instead of recursing.
static void quadtree_block(const unsigned char *data, int size, int x, int y, unsigned char *buffer) {
  for (;;) {
    int flags = quadtree_read(data, 1);
    int n = size / 2;
    if (size < quadtree_min_size) {
      for (int q = 0; q < 4; q++)
        quadtree_leaf(data, buffer, x + quadrant_dx[q] * n, y + quadrant_dy[q] * n, n);
      return;
    }
    for (int q = 0; q < 4; q++)
      if (!(flags & quadrant_bit[q]))
        quadtree_leaf(data, buffer, x + quadrant_dx[q] * n, y + quadrant_dy[q] * n, n);
    for (int q = 0; q < 3; q++)
      if (flags & quadrant_bit[q])
        quadtree_block(data, n, x + quadrant_dx[q] * n, y + quadrant_dy[q] * n, buffer);
    if (!(flags & quadrant_bit[3]))
      return;
    size = n;
    y += n;
  }
}

static int quadtree_nibbles_read(void) {
  return quadtree_reader.position * 2 + quadtree_reader.phase / 4;
}

int quadtree_node_decode(const unsigned char *data, int size, int x, int y, unsigned char *buffer) {
  quadtree_read(data, -1);
  quadtree_reader.length = INT_MAX;
  quadtree_block(data, size, x, y, buffer);
  return quadtree_nibbles_read();
}

int quadtree_stream_decode_bounded(const unsigned char *stream, int length, unsigned char *buffer) {
  quadtree_read(stream, -1);
  quadtree_reader.length = length;
  for (int by = 0; by < QUADTREE_SIDE; by += QUADTREE_BLOCK)
    for (int bx = 0; bx < QUADTREE_SIDE; bx += QUADTREE_BLOCK)
      quadtree_block(stream, QUADTREE_BLOCK, bx, by, buffer);
  return quadtree_reader.overrun ? -1 : (quadtree_nibbles_read() + 1) / 2;
}

int quadtree_stream_decode(const unsigned char *stream, unsigned char *buffer) {
  return quadtree_stream_decode_bounded(stream, INT_MAX, buffer);
}

void quadtree_min_size_set(int n) {
  quadtree_min_size = n < 2 ? 2 : n;
}

static unsigned int quadtree_offset(int i) {
  const unsigned char *p = quadtree_offsets + i * 4;
  return p[0] | p[1] << 8 | p[2] << 16 | (unsigned int)p[3] << 24;
}

// Points the picture table into the embedded streams. Returns 0 when the offset table
// does not describe sixteen streams lying in order inside the embedded data.
static int quadtree_pictures_find(void) {
  if (quadtree_offsets_size != (QUADTREE_PICTURES + 1) * 4)
    return 0;
  if (quadtree_offset(QUADTREE_PICTURES) != quadtree_streams_size)
    return 0;
  for (int i = 0; i < QUADTREE_PICTURES; i++) {
    if (quadtree_offset(i) >= quadtree_offset(i + 1))
      return 0;
    quadtree_pictures[i] = quadtree_streams + quadtree_offset(i);
  }
  return 1;
}

int quadtree_buffer_alloc(void) {
  quadtree_buffer = (unsigned char *)arena_alloc(QUADTREE_SIDE * QUADTREE_SIDE);
  quadtree_min_size_set(4);
  return quadtree_buffer != 0 && quadtree_pictures_find();
}

unsigned char *quadtree_decode(int index) {
  if (index < 0 || index >= QUADTREE_PICTURES || !quadtree_buffer || !quadtree_pictures[index])
    return 0;
  int length = (int)(quadtree_offset(index + 1) - quadtree_offset(index));
  quadtree_stream_decode_bounded(quadtree_pictures[index], length, quadtree_buffer);
  return quadtree_buffer;
}
