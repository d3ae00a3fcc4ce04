// test_arm64_long.cpp -- the arm64 build's frames under qemu's user-mode emulator at more moments, seconds into each kind of entry
#include "tests/arm64.h"
#include "tests/files.h"
#include "tests/processes.h"
#include <gtest/gtest.h>
#include <string>

// Each kind of entry 400 ms and 2 s in, where the feedback has built on many frames. Bounds from
// measurements (docs/linux.md): arm64's llvmpipe rounds the halo's and the orbit's blending a
// level or so apart from x86-64's, and the feedback carries it on; the end scroller stays the same
// bytes.
static const Arm64FrameCase frame_cases[] = {
    {{"particle field, 16-layer halo", 0, 400}, 10, 1.5},
    {{"city, 16-layer halo", 68792, 69192}, 10, 1.5},
    {{"city with kaleidoscope, 32-layer halo", 98028, 98428}, 10, 1.5},
    {{"pictures, 32-layer halo", 140523, 140923}, 10, 1.5},
    {{"orbit", 145515, 145915}, 10, 1.5},
    {{"particle field, 16-layer halo", 0, 2000}, 12, 1.5},
    {{"shell", 9737, 11737}, 12, 1.5},
    {{"city, 16-layer halo", 68792, 70792}, 12, 1.5},
    {{"city with kaleidoscope, 32-layer halo", 98028, 100028}, 12, 1.5},
    {{"pictures, 32-layer halo", 140523, 142523}, 12, 1.5},
    {{"orbit", 145515, 147515}, 12, 1.5},
    {{"end scroller", 169755, 171755}, 0, 0.0},
};

TEST(Arm64, FramesSecondsIntoEachKindOfEntryMatchThisMachinesWithinTheMeasuredBounds) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  ASSERT_FALSE(server.display.empty());
  std::string dir = temp_dir();
  for (const Arm64FrameCase &c : frame_cases) expect_arm64_frame(server.display, c, dir);
  command_output("rm -rf " + dir);
  x_server_stop(&server);
}
