// tiles.cpp -- images of any size cut into power-of-two textures and drawn back edge to edge
#include "gfx/tiles.h"

unsigned *tiles_create(const unsigned char *pixels, unsigned width, unsigned height, unsigned format) { return nullptr; }

void tiles_draw(const unsigned *tiles, unsigned width, unsigned height) {}
