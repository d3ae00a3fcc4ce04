// pngout.h -- PNG previews for the picture generators

// Writes width x height 8-bit pixels with 1 (grey) or 3 (RGB) channels, rows top first.
// Returns 1 on success, 0 when the file cannot be written.
int pngout_write(const char *path, const unsigned char *pixels, int width, int height, int channels);

// Writes count bytes to path. Returns 1 on success, 0 on failure.
int pngout_write_raw(const char *path, const unsigned char *bytes, long count);
