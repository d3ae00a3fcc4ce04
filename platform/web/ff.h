// ff.h -- the fixed-function layer over WebGL 2 as the web platform files see it
#pragma once

int ff_init(void);                 // 1 when the canvas's WebGL 2 context is current and the layer is ready
int ff_context_create(void);       // a further context sharing textures and lists; its index, or 0
int ff_context_make_current(int index);  // 0 is the canvas's own context
void *ff_proc_address(const char *name);  // the framebuffer entry points rtt and tests fetch by name
void ff_flush(void);               // sends every draw held back; the frame's end calls it
void ff_read_pixels_rgb(int width, int height, unsigned char *out);  // bottom row first, as GL reads
int ff_program_prepare_next(void);  // builds the next shader the demo draws with; 0 once all are built
// 1 while the layer runs without reaching WebGL, so the bench mode can time the layer on its own.
extern int ff_webgl_muted;
