// web_live.h -- the live run in the page, from the loading screen to the end line
#pragma once

// Starts the run's frames in the browser's frame loop and returns; 0 when they started.
// The page is told of the first frame and of the end (XmasPage in web/page.js).
int web_live_main(void);
