// no_video.cpp -- the video where the capture program cannot pipe its frames into ffmpeg (Windows)
#include "capture/video.h"
#include <stdio.h>

int video_available(void) {
  fprintf(stderr, "xmas2004-capture: --video is not in this build; render --png frames and join them with ffmpeg\n");
  return 0;
}

int video_open(const CaptureOptions *options) { return 0; }
int video_write_frame(const unsigned char *rgb) { return 0; }
int video_close(int rendered) { return 0; }
