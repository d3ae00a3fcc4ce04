// rtt.h -- off-screen render targets whose images are bound as a texture without a copy
#pragma once

// Target 0 is the window; 1 and 2 are the 512x512 off-screen buffers.
extern unsigned rtt_texture;  // the texture showing the buffer image bound last
extern int rtt_current;       // the current render target

int rtt_init(void);  // 1 when both buffers exist; needs the window's context and leaves it current
int rtt_select(int target);  // 1 when the target is now current; 0 for a refused target
int rtt_bind(unsigned tex_target, int buffer);  // 1 when the arguments were accepted, 0 when refused
int rtt_image_bound(int buffer);  // 1 while that buffer's image is bound to rtt_texture

// What the effects say they drew, so that showing a buffer that holds only the black it was
// cleared to can be left out. An effect that may have drawn anything but black into the
// current target calls rtt_note_drawn once it has.
void rtt_note_drawn(void);
int rtt_drawn(int buffer);  // 1 when something was noted drawn in it since it was last selected
