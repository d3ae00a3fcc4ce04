// letterbox.h -- the demo's frame shown in a window of any size, scaled to fit between black bars
#pragma once

// Where a frame lands when scaled to fit the drawable with its aspect kept, centred; x and y
// count from the bottom left, as GL's window coordinates do.
struct LetterboxRect {
  int x, y, width, height;
};
LetterboxRect letterbox_fit(int frame_width, int frame_height, int drawable_width, int drawable_height);

// The rest runs in the window's own context. Frames are drawn straight into the window while
// its drawable has the frame's size; otherwise into an image of the frame's size that
// letterbox_show lays over the window. The image is made the first time it is needed.
void letterbox_init(int frame_width, int frame_height);  // with a new context: frames go straight in
void letterbox_show(int drawable_width, int drawable_height);     // before the swap
void letterbox_prepare(int drawable_width, int drawable_height);  // after it: where the next frame goes
int letterbox_active(void);  // 1 while frames go into the image
