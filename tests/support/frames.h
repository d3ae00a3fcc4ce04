// frames.h -- one frame of the capture program, rendered by a build for another system, and how far it is from this machine's
#pragma once
#include <string>
#include <vector>

struct FrameCase {
  const char *kind;
  long start_ms, at_ms;  // the entry's start, and the frame compared
};

// The capture program's frame at `at_ms`, entered at `start_ms`, into `dir`; its exit code.
int capture_frame(const std::string &command, const FrameCase &frame, const std::string &dir);

// The frame the capture program `command` renders, as pixels; empty when it failed. `dir` is where
// it lands, `dir_as_given` the same folder as the program is told it (a Windows path under Wine).
std::vector<unsigned char> frame_rendered(const std::string &command, const FrameCase &frame, const std::string &dir,
                                          const std::string &dir_as_given);

struct FrameDifference {
  double mean;     // levels per channel value
  int largest;
  long differing;  // channel values
  long pixels;     // pixels with any channel differing
  long place;      // the pixel of the largest
};

FrameDifference frame_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b);
std::string frame_difference_text(const FrameDifference &d);
