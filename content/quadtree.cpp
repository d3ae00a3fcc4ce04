// quadtree.cpp -- the quadtree picture codec: sixteen greyscale pictures decoded into one buffer
#include "content/quadtree.h"

int quadtree_buffer_alloc(void) { return 1; }

void quadtree_min_size_set(int n) {}

unsigned char *quadtree_decode(int index) { return nullptr; }
