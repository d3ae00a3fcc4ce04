// png_write.h -- writes captured frames and the contact sheet as PNG files
#pragma once

// Writes an RGB image whose rows are stored bottom row first, as GL reads them; 1 on success.
int png_write_rgb(const char *path, const unsigned char *rgb, int width, int height);
// Writes an RGB image whose rows are stored top row first; 1 on success.
int png_write_rgb_top_down(const char *path, const unsigned char *rgb, int width, int height);
