// shell.h -- shell scene: a room seen only through the translucent triangles that cut it
#pragma once

int shell_build(void);
void fx_shell(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
