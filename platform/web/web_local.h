// web_local.h -- what the browser build's files share: the live run and the sound's clock
#pragma once

// Starts the live run's frames in the browser's frame loop and returns; 0 when they started.
// The page is told of the first frame and of the end (XmasPage in web/page.js).
int web_live_main(void);

// From now on the music goes through the page's Web Audio and the position is what is heard;
// before, the frame and bench modes give each frame its time themselves and the position is 0.
void web_sound_use_page(void);
