// whole_file.h -- the capture program's PNG outputs, each complete under its name or absent
#pragma once

// Writes the PNG (as png_write takes it) under a hidden name beside `path`, checking every write
// and the close, and gives it the name `path` only when whole; else removes it and says why in
// one line naming `path`. 1 when written.
int whole_png_write(const char *path, const unsigned char *pixels, int width, int height, int channels, int bottom_first);
