// test_capture.cpp -- the capture program's arguments, its frame selection and its repeatability
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <algorithm>
#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

static int capture_exit_code(const std::string &arguments) {
  std::string command = std::string(XMAS_CAPTURE_EXE) + " " + arguments + " >/dev/null 2>&1";
  int status = system(command.c_str());
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

static unsigned png_u32(const std::string &bytes, size_t at) {
  return (unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
         (unsigned char)bytes[at + 3];
}

TEST(CaptureArguments, BadArgumentsExitWithTwo) {
  const char *cases[] = {
      "--bogus",           "--fps",           "--fps 0",         "--fps ten",       "--start -5",
      "--start 1e3",       "--end 100 --start 200", "--start 500 --end 500", "--png /dev/null/dir",
      "--png /tmp --at 999999", "--png /tmp --at 1,,2", "--at 1000",   "--png",
      // outputs that exclude each other, and the outputs' own checks
      "--video /tmp/x.mp4 --png /tmp", "--png /tmp --video /tmp/x.mp4", "--bench --png /tmp",
      "--bench --video /tmp/x.mp4", "--sheet /tmp/x.png --bench", "--video /tmp/x.mp4 --sheet /tmp/x.png",
      "--video", "--video /tmp/x.avi", "--video /nonexistent/dir/x.mp4", "--video /tmp",
      "--video /tmp/x.mp4 --end 100 --start 200", "--bench --at 1000", "--bench --end 0",
      "--sheet /tmp/x.jpg", "--sheet /tmp/x.png --start 100", "--sheet /tmp/x.png --end 5000",
      "--sheet /tmp/x.png --sheet-entries 20", "--sheet /tmp/x.png --sheet-entries 1,x",
      "--sheet /tmp/x.png --sheet-offset 5000", "--sheet-entries 0", "--bench --sheet-offset 10",
      // the video's enlargement and lossless master
      "--video /tmp/x.mp4 --scale 0", "--video /tmp/x.mp4 --scale 7", "--video /tmp/x.mp4 --scale x",
      "--video /tmp/x.mp4 --scale", "--scale 2", "--png /tmp --scale 2", "--sheet /tmp/x.png --scale 2",
      "--lossless", "--bench --lossless", "--video /tmp/x.mp4 --lossless", "--video /tmp/x.webm --lossless",
  };
  for (const char *arguments : cases) EXPECT_EQ(capture_exit_code(arguments), 2) << arguments;
}

TEST(CaptureFrames, AtWritesTheFirstFrameAtOrAfterEachTime) {
  std::string dir = temp_dir();
  ASSERT_EQ(capture_exit_code("--png " + dir + " --at 5000,1000 --end 6000"), 0);
  std::vector<std::string> files = dir_files(dir);
  ASSERT_EQ(files, (std::vector<std::string>{"001000.png", "005000.png"}));
  std::string png = file_bytes(dir + "/001000.png");
  ASSERT_GT(png.size(), 24u);
  EXPECT_EQ(png_u32(png, 16), 640u);
  EXPECT_EQ(png_u32(png, 20), 480u);
  ASSERT_EQ(capture_exit_code("--png " + dir + " --fps 7 --start 100 --at 150 --end 1000"), 0);
  EXPECT_EQ(dir_files(dir).size(), 3u);
  EXPECT_FALSE(file_bytes(dir + "/000242.png").empty());  // 100 + 1000/7, the first frame after 150
}

// --png makes its folder and the folders above it, as mkdir -p does; one it cannot make is refused
// with the reason, then the usage text.
TEST(CaptureFrames, PngMakesItsFolderOrSaysWhyNot) {
  std::string dir = temp_dir() + "/made/here";
  ASSERT_EQ(capture_exit_code("--png " + dir + " --at 100 --end 200"), 0);
  EXPECT_EQ(dir_files(dir), (std::vector<std::string>{"000100.png"}));
  std::string said = command_output(std::string(XMAS_CAPTURE_EXE) + " --png /dev/null/dir 2>&1");
  EXPECT_EQ(said.rfind("xmas2004-capture: cannot make directory (Not a directory): /dev/null/dir\nusage: ", 0), 0u) << said;
}

TEST(CaptureFrames, TwoCapturesOfOneRangeAreIdentical) {
  std::string first = temp_dir(), second = temp_dir();
  const std::string range = " --start 9000 --end 10200 --fps 5";
  ASSERT_EQ(capture_exit_code("--png " + first + range), 0);
  ASSERT_EQ(capture_exit_code("--png " + second + range), 0);
  std::vector<std::string> files = dir_files(first);
  ASSERT_EQ(files.size(), 6u);
  ASSERT_EQ(files, dir_files(second));
  for (const std::string &name : files)
    EXPECT_EQ(file_bytes(first + "/" + name), file_bytes(second + "/" + name)) << name;
}

// The figures of the report's last line, "worst second: G general and R red flashes, from MS ms".
static int capture_worst_second(const std::string &arguments, double *general, double *red) {
  std::string report = command_output(std::string(XMAS_CAPTURE_EXE) + " " + arguments + " 2>/dev/null");
  size_t at = report.rfind("worst second: ");
  return at != std::string::npos && sscanf(report.c_str() + at, "worst second: %lf general and %lf red", general, red) == 2;
}

// The gentle way leaves the frames of a calm span as the default run draws them, byte for byte,
// and changes frames of the city's strobe; the frames it shows there make no more than three
// flashes a second, as --flashes counts them.
TEST(CaptureFrames, GentleLeavesACalmSpanAsItIsAndSoftensTheStrobe) {
  static const struct { const char *range, *at; int same; } spans[] = {
      {" --start 9737 --end 11800", "11000,11700", 1},
      {" --start 71000 --end 72800", "72200,72700", 0},
  };
  for (const auto &span : spans) {
    std::string plain = temp_dir(), gentle = temp_dir();
    ASSERT_EQ(capture_exit_code("--png " + plain + span.range + " --at " + span.at), 0) << span.range;
    ASSERT_EQ(capture_exit_code("--gentle --png " + gentle + span.range + " --at " + span.at), 0) << span.range;
    std::vector<std::string> files = dir_files(plain);
    ASSERT_EQ(files, dir_files(gentle)) << span.range;
    int same = 1;
    for (const std::string &name : files) same = same && file_bytes(plain + "/" + name) == file_bytes(gentle + "/" + name);
    EXPECT_EQ(same, span.same) << span.range;
  }
  double plain_general = 0, plain_red = 0, general = 0, red = 0;
  ASSERT_TRUE(capture_worst_second("--flashes --start 71000 --end 72800", &plain_general, &plain_red));
  ASSERT_TRUE(capture_worst_second("--gentle --flashes --start 71000 --end 72800", &general, &red));
  EXPECT_GT(plain_general, 3);
  EXPECT_LE(general, 3);
  EXPECT_LE(red, 3);
}
