// png_write.h -- the one PNG writer of the capture program, its tests and the asset tools
#pragma once
#include <stdio.h>

// Writes width x height 8-bit pixels of `channels` channels (1 grey, 3 RGB, 4 RGBA), their rows
// stored top row first, or bottom row first as GL reads frames when `bottom_first`, as a PNG
// into `file`; 1 when every byte went out (the caller still closes the file and checks that).
int png_write_file(FILE *file, const unsigned char *pixels, int width, int height, int channels, int bottom_first);
// The same into a file named `path`, closed; 1 on success.
int png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first);
