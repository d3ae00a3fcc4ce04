// screen.h -- the flat 2D set-up shared by the overlays, text grids, loading screen and feedback layers
#pragma once
#include "gfx/gl.h"

// Pushes every attribute (the caller pops them), then: the given shading, no culling or depth
// test, colour material on, an orthographic projection of the given box and an identity modelview.
void screen_begin(GLenum shade, double left, double right, double bottom, double top);
// screen_begin with width x height units from the top-left corner, y downward.
void screen_begin_2d(GLenum shade, double width, double height);
