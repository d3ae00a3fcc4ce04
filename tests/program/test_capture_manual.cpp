// test_capture_manual.cpp -- the capture program's manual page: its options as the program lists them, its examples as written
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <regex>
#include <string>
#include <vector>

static const std::string manual_path = std::string(XMAS_ASSET_DIR) + "/../packaging/xmas2004-capture.6";

// The lines between `from` and the next line starting `to`, as they stand in the page.
static std::string page_part(const std::string &page, const std::string &from, const std::string &to) {
  size_t start = page.find(from);
  if (start == std::string::npos) return "";
  size_t end = page.find("\n" + to, start);
  return page.substr(start, end == std::string::npos ? std::string::npos : end + 1 - start);
}

// The page as roff writes it for a reader: "\-" is a dash.
static std::string unescaped(std::string text) {
  for (size_t at; (at = text.find("\\-")) != std::string::npos;) text.replace(at, 2, "-");
  return text;
}

TEST(CaptureManual, TheSynopsisAndOptionsAreWhatTheProgramsTableMakes) {
  int code = -1;
  std::string made = command_output(std::string(XMAS_CAPTURE_EXE) + " --manual", &code);
  ASSERT_EQ(code, 0);
  std::string page = file_bytes(manual_path);
  ASSERT_FALSE(page.empty()) << manual_path;
  std::string synopsis = page_part(made, ".SH SYNOPSIS", ".SH"), options = page_part(made, ".SH OPTIONS", ".SH");
  ASSERT_FALSE(synopsis.empty());
  ASSERT_FALSE(options.empty());
  std::string fix = "; to update the page: xmas2004-capture --manual, in place of its SYNOPSIS and OPTIONS";
  EXPECT_EQ(page_part(page, ".SH SYNOPSIS", ".SH"), synopsis) << fix;
  EXPECT_EQ(page_part(page, ".SH OPTIONS", ".SH"), options) << fix;
}

// Each option the page lists is one the program takes: none is refused as unknown. "--end 0"
// after it makes every command line a bad one, so that nothing is rendered.
TEST(CaptureManual, EveryOptionListedIsKnown) {
  std::string options = unescaped(page_part(file_bytes(manual_path), ".SH OPTIONS", ".SH"));
  std::regex item("\n\\.B (--[a-z-]+)");
  int listed = 0;
  for (std::sregex_iterator at(options.begin(), options.end(), item), end; at != end; ++at, listed++) {
    std::string name = (*at)[1];
    int code = -1;
    std::string said = command_output(std::string(XMAS_CAPTURE_EXE) + " " + name + " --end 0 2>&1 >/dev/null", &code);
    EXPECT_EQ(code, 2) << name;
    EXPECT_EQ(said.find("unknown option: " + name + "\n"), std::string::npos) << said;
  }
  EXPECT_GE(listed, 14);
}

// What an example writes: the folder after --png, the file after --video or --sheet.
static std::string example_output(const std::string &command) {
  std::smatch found;
  if (std::regex_search(command, found, std::regex("--(png|video|sheet) ([^ ]+)"))) return found[2];
  return "";
}

// Every example runs as written, in a folder of its own, with the built program first on the PATH.
TEST(CaptureManual, EachExampleRunsAsWritten) {
  std::string examples = unescaped(page_part(file_bytes(manual_path), ".SH EXAMPLES", ".SH"));
  std::string program_dir = std::string(XMAS_CAPTURE_EXE).substr(0, std::string(XMAS_CAPTURE_EXE).rfind('/'));
  std::regex line("\n(xvfb-run [^\n]+)");
  int ran = 0;
  for (std::sregex_iterator at(examples.begin(), examples.end(), line), end; at != end; ++at, ran++) {
    std::string command = (*at)[1], dir = temp_dir();
    int code = -1;
    std::string out = command_output("cd " + dir + " && PATH=" + program_dir + ":$PATH " + command, &code);
    EXPECT_EQ(code, 0) << command;
    std::string output = example_output(command);
    if (!output.empty()) {
      std::string path = dir + "/" + output;
      EXPECT_FALSE(dir_files(path).empty() && file_bytes(path).empty()) << command << ": nothing in " << output;
    }
    if (command.find("--flashes") != std::string::npos) {
      std::regex last("\nworst second: [0-9.]+ general and [0-9.]+ red flashes, from [0-9]+ ms\n$");
      EXPECT_TRUE(std::regex_search(out, last)) << out;
    }
  }
  EXPECT_GE(ran, 4);
}
