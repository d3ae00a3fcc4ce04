// picture_tiles.h -- the embedded pictures as tile sets: the photograph the end scroller rises over, the face and the logo the flash effects show
#pragma once

// The tile sets made by pictures_load.
extern unsigned *photo_tiles, *picture_tiles, *logo_tiles;

// Precalc step: makes the three tile sets and puts the end scroller's column at its start;
// 0 when a tile set cannot be made.
int pictures_load(void);
