// web_sound.h -- the browser's sound output: which clock answers the music position
#pragma once

// From now on the music goes through the page's Web Audio and the position is what is heard;
// before, it is the one sound_virtual_set_ms set (the frame and bench modes).
void web_sound_use_page(void);
