// video.h -- the video pipe: raw frames into ffmpeg, muxed with the soundtrack cut to the range
#pragma once

// Starts ffmpeg writing `path` (container by extension) under a temporary name; 1 when it runs.
int video_open(const char *path, int fps, long start_ms, long frame_total);
// Sends one 640x480 RGB frame, bottom row first; 0 once ffmpeg has stopped reading.
int video_write_frame(const unsigned char *rgb);
// Ends the stream; the file gets its name only when every frame was rendered and ffmpeg
// succeeded, else the temporary file is removed. 1 on success.
int video_close(int rendered);
