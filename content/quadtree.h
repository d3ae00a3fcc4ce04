// quadtree.h -- the quadtree picture codec: sixteen greyscale pictures decoded into one buffer
#pragma once

int quadtree_buffer_alloc(void);
void quadtree_min_size_set(int n);
unsigned char *quadtree_decode(int index);
