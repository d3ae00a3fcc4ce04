// film.h -- the sixteen frames of the battlefield film clip that the quadtree pictures hold
#pragma once

enum { FILM_FRAMES = 16, FILM_SIDE = 256 };

// Draws frame index (0 to 15) as FILM_SIDE x FILM_SIDE grey bytes, row 0 at the top.
// The same index always gives the same bytes; frames 5 and 6 are the same picture.
void film_frame_draw(int index, unsigned char *out);
