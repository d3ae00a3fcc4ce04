// screen.h -- the flat 2D set-up shared by the overlays, the text grids and the loading screen
#pragma once
#include "gfx/gl.h"

// Pushes every attribute (the caller pops them), then: the given shading, no culling or depth
// test, colour material on, and a projection of width x height units from the top-left
// corner, y downward, with an identity modelview.
void screen_begin_2d(GLenum shade, double width, double height);
