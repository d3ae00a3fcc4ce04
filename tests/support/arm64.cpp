// arm64.cpp -- the arm64 build's capture program run under qemu's user-mode emulator, its frame held against this machine's
#include "tests/support/arm64.h"
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <stdio.h>
#include <vector>

// Each case is rendered twice on one display, first by this machine's program and then by the
// arm64 one under the emulator, and the two pixel arrays are held against the case's bounds.
// expect_arm64_frames owns the X server and the temporary directory for the whole table and lends
// both to expect_arm64_frame case by case. Folder names carry the start and frame times, so cases
// with different times stay apart.
void expect_arm64_frame(const std::string &display, const Arm64FrameCase &c, const std::string &dir) {
  SCOPED_TRACE(c.frame.kind);
  std::string at = std::to_string(c.frame.start_ms) + "-" + std::to_string(c.frame.at_ms);
  std::string here = "DISPLAY=" + display + " " XMAS_CAPTURE_EXE;
  std::string arm64 = "DISPLAY=" + display + " " ARM64_EMULATOR " " XMAS_ARM64_DIR "/xmas2004-capture";
  std::vector<unsigned char> here_rgb = frame_rendered(here, c.frame, dir + "/here" + at, dir + "/here" + at);
  double started = now_seconds();
  std::vector<unsigned char> arm64_rgb = frame_rendered(arm64, c.frame, dir + "/arm64" + at, dir + "/arm64" + at);
  double took = now_seconds() - started;
  // The sizes must match before frame_difference runs, since it indexes the second array by the
  // first one's length. A failed render is empty and stops here.
  ASSERT_EQ(here_rgb.size(), (size_t)640 * 480 * 3);
  ASSERT_EQ(arm64_rgb.size(), here_rgb.size()) << "the arm64 capture program wrote no frame";
  FrameDifference d = frame_difference(here_rgb, arm64_rgb);
  printf("%s, %ld ms: %s; %.1f s under the emulator\n", c.frame.kind, c.frame.at_ms, frame_difference_text(d).c_str(),
         took);
  fflush(stdout);  // each moment as it is measured, under ctest's pipe too
  EXPECT_LE(d.largest, c.largest) << frame_difference_text(d);
  EXPECT_LE(d.mean, c.mean) << frame_difference_text(d);
}

void expect_arm64_frames(const Arm64FrameCase *cases, size_t count) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  ASSERT_FALSE(server.display.empty());
  std::string dir = temp_dir();
  // A failed ASSERT in the callee returns only from there, so the remaining cases and the cleanup
  // still run.
  for (size_t i = 0; i < count; i++) expect_arm64_frame(server.display, cases[i], dir);
  command_output("rm -rf " + dir);
  x_server_stop(&server);
}
