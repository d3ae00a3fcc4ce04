// arm64.h -- the arm64 build's capture program run under qemu's user-mode emulator, its frame held against this machine's
#pragma once
#include "tests/support/frames.h"
#include <stddef.h>
#include <string>

#define ARM64_EMULATOR "qemu-aarch64-static"

// The most a frame of the arm64 build is off this machine's where the two Mesas round apart, in
// levels: in any channel, and on average (docs/linux.md has the measurements).
const int arm64_largest = 16;
const double arm64_mean = 1.5;

struct Arm64FrameCase {
  FrameCase frame;
  int largest;  // the most any channel of a pixel may be off, in levels
  double mean;  // the most the levels may be off on average
};

// Every case of the table on a private X server of its own, each as expect_arm64_frame.
void expect_arm64_frames(const Arm64FrameCase *cases, size_t count);
// Renders `c` with both capture programs on `display` (in folders under `dir`), prints how far
// apart they are and expects them within the case's bounds.
void expect_arm64_frame(const std::string &display, const Arm64FrameCase &c, const std::string &dir);
