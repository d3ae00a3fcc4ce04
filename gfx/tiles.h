// tiles.h -- images of any size cut into power-of-two textures and drawn back edge to edge
#pragma once

unsigned *tiles_create(const unsigned char *pixels, unsigned width, unsigned height, unsigned format);
void tiles_draw(const unsigned *tiles, unsigned width, unsigned height);
