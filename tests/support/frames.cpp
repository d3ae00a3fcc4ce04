// frames.cpp -- one frame of the capture program, rendered by a build for another system, and how far it is from this machine's
#include "tests/support/frames.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <stdio.h>
#include <stdlib.h>

// Runs a capture program through the shell, loads the PNG it leaves and measures how far two such
// frames are apart. frame_rendered makes the folder, calls capture_frame and reads the file back
// only if the exit code was 0. Its pixel arrays go to frame_difference, whose result
// frame_difference_text puts into words for 640-pixel-wide frames.
int capture_frame(const std::string &command, const FrameCase &frame, const std::string &dir) {
  int code = -1;
  command_output(command + " --start " + std::to_string(frame.start_ms) + " --end " + std::to_string(frame.at_ms + 17) +
                     " --at " + std::to_string(frame.at_ms) + " --png " + dir + " >/dev/null 2>&1",
                 &code);
  return code;
}

std::vector<unsigned char> frame_rendered(const std::string &command, const FrameCase &frame, const std::string &dir,
                                          const std::string &dir_as_given) {
  command_output("mkdir -p " + dir);
  if (capture_frame(command, frame, dir_as_given) != 0) return {};
  std::string at = std::to_string(frame.at_ms);
  // File names are the time padded to six digits, 1500 giving 001500.png. The time may have no
  // more than six, as the subtraction is unsigned.
  return png_pixels(dir + "/" + std::string(6 - at.size(), '0') + at + ".png");
}

FrameDifference frame_difference(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  FrameDifference difference = {0.0, 0, 0, 0, 0};
  double sum = 0.0;
  // Only a's length bounds the loop, so b must be at least as long.
  for (size_t pixel = 0; pixel + 3 <= a.size(); pixel += 3) {
    int pixel_largest = 0;
    for (size_t i = pixel; i < pixel + 3; i++) {
      int d = abs((int)a[i] - (int)b[i]);
      sum += d;
      difference.differing += d != 0;
      if (d > pixel_largest) pixel_largest = d;
    }
    difference.pixels += pixel_largest != 0;
    // The strict comparison keeps the first of equally large pixels. Byte offset 1923 becomes
    // place 641, which the text shows as x 1, y 1.
    if (pixel_largest > difference.largest) difference.largest = pixel_largest, difference.place = (long)pixel / 3;
  }
  difference.mean = sum / (double)a.size();
  return difference;
}

std::string frame_difference_text(const FrameDifference &d) {
  char text[200];
  snprintf(text, sizeof text, "mean %.4f levels, %ld pixels (%ld channel values) differ, the most (%d) at x %ld y %ld",
           d.mean, d.pixels, d.differing, d.largest, d.place % 640, d.place / 640);
  return text;
}
