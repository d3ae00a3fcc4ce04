// png_write.h -- the one PNG writer of the capture program, its tests and the asset tools
#pragma once

// Writes width x height 8-bit pixels of `channels` channels (1 grey, 3 RGB, 4 RGBA), their rows
// stored top row first, or bottom row first as GL reads frames when `bottom_first`; 1 on success.
int png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first);
