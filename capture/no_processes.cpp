// no_processes.cpp -- the sheet and the video where the capture program cannot fork itself or pipe into ffmpeg (Windows)
#include "capture/capture.h"
#include "capture/video.h"
#include <stdio.h>

int capture_sheet(const CaptureOptions *options) {
  fprintf(stderr, "xmas2004-capture: --sheet is not in this build; render each entry with --png and --at instead\n");
  return 2;
}

int video_available(void) {
  fprintf(stderr, "xmas2004-capture: --video is not in this build; render --png frames and join them with ffmpeg\n");
  return 0;
}

int video_open(const CaptureOptions *options) { return 0; }
int video_write_frame(const unsigned char *rgb) { return 0; }
int video_close(int rendered) { return 0; }
