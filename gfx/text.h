// text.h -- bitmap font textures and the two character grids text is drawn on
#pragma once

int font_build(void);
void text_draw_80x30(float x, float y, const char *text, int r, int g, int b, int a);
void text_draw_40x15(float x, float y, const char *text, int r, int g, int b, int a);
