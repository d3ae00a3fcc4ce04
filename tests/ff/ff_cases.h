// ff_cases.h -- small drawings through the GL 1.x calls the demo makes, each in a cell of its own
#pragma once

enum { FF_CASE_SIDE = 160, FF_CASE_COLUMNS = 4, FF_CASE_WIDTH = 640, FF_CASE_HEIGHT = 480 };

int ff_case_count(void);
const char *ff_case_name(int index);
void ff_cases_build(void);  // textures and display lists, once, before the first draw
void ff_cases_draw(void);   // every case into its cell, on a cleared frame
