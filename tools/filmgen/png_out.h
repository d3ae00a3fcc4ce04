// png_out.h -- writes 8-bit greyscale PNG previews for the asset tools
#pragma once

// Writes a width x height greyscale image. Returns 1 on success, 0 on failure.
int png_grey_write(const char *path, const unsigned char *pixels, int width, int height);

// Lays out count 256x256 frames as a contact sheet of columns x rows cells with a
// black gutter. Returns 1 on success, 0 on failure.
int png_contact_sheet_write(const char *path, const unsigned char *frames, int count, int columns);
