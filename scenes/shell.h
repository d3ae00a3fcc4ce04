// shell.h -- shell scene: a room seen only through the translucent triangles that cut it
#pragma once

int shell_build(void);
void fx_shell(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);

float shell_room_angle(int elapsed_ms, int spin_offset_ms, int scene_start_ms);  // degrees about y
int shell_title_shown(int music_ms);  // 1 while the title line is written
int shell_spin(void);                 // ms the pulses have added to the room's turn so far
