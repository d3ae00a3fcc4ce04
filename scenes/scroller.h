// scroller.h -- end scroller: credits and greetings rising over the photograph
#pragma once

int pictures_load(void);
void fx_scroller(int music_ms, int reserved, int scene_start_ms, int elapsed_ms, int frame_ms);
