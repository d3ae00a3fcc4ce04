// shell.cpp -- shell scene: a room seen only through the translucent triangles that cut it
#include "scenes/shell.h"

int shell_build(void) { return 1; }

void fx_shell(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms) {}
