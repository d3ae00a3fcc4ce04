// scroller.cpp -- end scroller: credits and greetings rising over the photograph
#include "scenes/scroller.h"

int pictures_load(void) { return 1; }

void fx_scroller(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
