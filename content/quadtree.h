// quadtree.h -- the quadtree picture codec: sixteen embedded 256x256 greyscale pictures
#pragma once

// The shared picture buffer: 256 rows of 256 grey bytes, row 0 at the top.
extern unsigned char *quadtree_buffer;

// Precalc step: takes the 64 KiB picture buffer from the scratch arena and sets the
// minimum block size to 4. Returns 1 on success, 0 when the arena or the picture
// table cannot be used.
int quadtree_buffer_alloc(void);

// Nodes smaller than n are split into four leaves without looking at their flags.
// Values below 2 are raised to 2, which keeps every split above a leaf of size 0.
void quadtree_min_size_set(int n);

// Decodes picture index (0 to 15) into quadtree_buffer. Returns the buffer, or null
// for an index out of range or before quadtree_buffer_alloc has run.
unsigned char *quadtree_decode(int index);

// Decodes the sixteen 64x64 blocks of one picture stream into buffer (65536 bytes).
// Returns the number of stream bytes consumed, a final high nibble counting as a byte.
int quadtree_stream_decode(const unsigned char *stream, unsigned char *buffer);
// The same, reading no byte at or past `length`: the bytes used, or -1 when the stream ran
// out before the picture was complete (the missing bytes were taken as 0).
int quadtree_stream_decode_bounded(const unsigned char *stream, int length, unsigned char *buffer);

// Decodes one node of the given size at (x, y) from the start of data into buffer
// (256 bytes per row). Returns the number of nibbles consumed.
int quadtree_node_decode(const unsigned char *data, int size, int x, int y, unsigned char *buffer);
