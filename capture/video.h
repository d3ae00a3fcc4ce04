// video.h -- the video pipe: raw frames into ffmpeg, muxed with the soundtrack cut to the range
#pragma once
#include "capture/options.h"

// 1 when this build can write videos; else 0, after a one-line reason.
int video_available(void);
// Starts ffmpeg writing the options' video file (container by extension, enlarged by their scale)
// under a temporary name; 1 when it runs.
int video_open(const CaptureOptions *options);
// Sends one 640x480 RGB frame, bottom row first; 0 once ffmpeg has stopped reading.
int video_write_frame(const unsigned char *rgb);
// Ends the stream; the file gets its name only when every frame was rendered and ffmpeg
// succeeded, else ffmpeg's files are removed. When `stopped` (by a signal) or when the capture
// failed on its own side, ffmpeg is ended at once and nothing is said here. 1 on success.
int video_close(int rendered, int stopped);
