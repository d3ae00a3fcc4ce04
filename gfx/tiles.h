// tiles.h -- images of any size cut into power-of-two textures and drawn back edge to edge
#pragma once

// Number of set bits in v; 0 for 0. A side of length L is cut into bit_count(L) tiles.
unsigned bit_count(unsigned v);
// Length of tile k along a side of length L: its k-th largest set bit; 0 when k >= bit_count(L).
unsigned tile_extent(unsigned length, unsigned k);
// Where tile k starts along the side; length itself for k >= bit_count(length).
unsigned tile_origin(unsigned length, unsigned k);
// Bytes per pixel of a GL pixel format, 0 for formats the tiles do not take.
int format_bytes(unsigned format);

// Makes one texture per pair of set bits of width and height, read straight out of the
// image (rows packed, first stored row first). Returns the names, row-major, owned by the
// caller; null when they cannot be allocated or the format is not one format_bytes knows.
unsigned *tiles_create(const unsigned char *pixels, unsigned width, unsigned height, unsigned format);
// Draws the tiles over (0, 0)-(width, height) in the current coordinates, first stored row at y 0.
void tiles_draw(const unsigned *tiles, unsigned width, unsigned height);
