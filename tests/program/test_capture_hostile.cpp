// test_capture_hostile.cpp -- the capture program where things go wrong: full disks, closed streams, signals, odd names, times past the end
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <errno.h>
#include <regex>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

// What a run left: its exit code and its stderr without the progress lines.
struct CaptureSaid {
  int code;
  std::string said;
};

static const std::regex progress_line("xmas2004-capture: frame [0-9]+/[0-9]+ .*");

static std::string without_progress(const std::string &text) {
  std::string kept;
  for (const std::string &line : text_lines(text))
    if (!std::regex_match(line, progress_line)) kept += line + "\n";
  return kept;
}

// Every `@` of `text` made `dir`.
static std::string in_dir(const std::string &text, const std::string &dir) {
  std::string out;
  for (char c : text) out += c == '@' ? dir : std::string(1, c);
  return out;
}

// The capture run by the shell in `dir`, as `prefix CAPTURE arguments`, its stderr kept in a file
// of another folder unless the arguments close it; a hang is killed after a minute (exit -1).
static CaptureSaid capture_in(const std::string &dir, const std::string &prefix, const std::string &arguments) {
  std::string said = temp_dir() + "/stderr.txt";
  int code = -1;
  command_output("cd " + dir + " && " + prefix + " timeout -s KILL 60 " XMAS_CAPTURE_EXE " 2>" + said + " " + arguments,
                 &code);
  return {code, without_progress(file_bytes(said))};
}

static int png_whole(const std::string &bytes) {
  static const char end[] = "IEND\xae\x42\x60\x82";
  return bytes.size() > 8 && bytes.compare(bytes.size() - 8, 8, end, 8) == 0 && bytes.compare(1, 3, "PNG") == 0;
}

static std::string joined(const std::vector<std::string> &names) {
  std::string out;
  for (const std::string &name : names) out += (out.empty() ? "" : " ") + name;
  return out;
}

// The hostile case's files before the run.
enum Fixture { FIXTURE_NONE, FIXTURE_OLD_VIDEO, FIXTURE_USER_CELLS };
// What is checked of the files after it, beyond their names.
enum Check { CHECK_NAMES, CHECK_FRAMES_WHOLE, CHECK_OLD_VIDEO_KEPT, CHECK_USER_CELLS_KEPT, CHECK_VIDEO_FRAMES };

static const char *const old_video = "the user's video, which no failed capture may touch";
static const char *const user_cell = "the user's own picture";

struct HostileCase {
  const char *name;
  Fixture fixture;
  const char *prefix;     // before the program: a file-size limit
  const char *arguments;  // @ is the case's folder; may redirect the standard streams
  int code;
  const char *line;       // stderr without the progress lines, a pattern; @ is the folder
  const char *left;       // the folder's names afterwards, hidden ones included
  Check check;
  int frames;             // CHECK_VIDEO_FRAMES: the frames the video holds
};

static const HostileCase hostile_cases[] = {
    {"frames past a file-size limit", FIXTURE_NONE, "prlimit --fsize=100000", "--png @/p --start 0 --end 2000 --fps 10", 1,
     "xmas2004-capture: cannot write @/p/[0-9]{6}\\.png: File too large\n", "p", CHECK_FRAMES_WHOLE, 0},
    {"a sheet's cell past a file-size limit", FIXTURE_NONE, "prlimit --fsize=100000",
     "--sheet @/s.png --sheet-entries 0 --fps 20", 1,
     "xmas2004-capture: rendering entry 0 for the sheet failed: cannot write "
     "@/\\.s\\.png\\.[A-Za-z0-9]{6}/006000\\.png: File too large\n", "", CHECK_NAMES, 0},
    {"the soundtrack past a file-size limit", FIXTURE_OLD_VIDEO, "prlimit --fsize=1000000",
     "--video @/v.mkv --start 9000 --end 9500", 1,
     "xmas2004-capture: cannot hold the soundtrack for ffmpeg beside the video: File too large\n", "v.mkv",
     CHECK_OLD_VIDEO_KEPT, 0},
    {"the video past a file-size limit", FIXTURE_OLD_VIDEO, "prlimit --fsize=2500000",
     "--video @/v.mkv --lossless --start 9000 --end 12000 --fps 25", 1,
     "(.*\n)*xmas2004-capture: ffmpeg failed \\(exit status [0-9]+\\); no video written\n", "v.mkv",
     CHECK_OLD_VIDEO_KEPT, 0},
    {"a start past the closing entry", FIXTURE_NONE, "", "--png @/d --start 300000 --end 300001", 2,
     "xmas2004-capture: --start 300000 lies at or past the demo's end, 222039 ms\n(usage: .*\n)(.*\n)*", "", CHECK_NAMES, 0},
    {"a moment past the closing entry", FIXTURE_NONE, "", "--png @/d --start 221000 --at 221500,223000 --end 224000", 2,
     "xmas2004-capture: --at 223000 lies at or past the demo's end, 222039 ms\n(usage: .*\n)(.*\n)*", "", CHECK_NAMES, 0},
    {"an end past the closing entry", FIXTURE_NONE, "", "--video @/x.mkv --start 222000 --end 222100", 0,
     "xmas2004-capture: --end 222100 lies past the demo's end; stopping there, at 222039 ms\n", "x.mkv",
     CHECK_VIDEO_FRAMES, 3},
    {"a colon in the video's name", FIXTURE_NONE, "", "--video 12:30.mkv --start 9000 --end 9200 --fps 25", 0, "",
     "12:30.mkv", CHECK_VIDEO_FRAMES, 5},
    {"a user's folder named as the sheet's cells were", FIXTURE_USER_CELLS, "",
     "--sheet @/b.png --sheet-entries 0 --fps 20", 0, "", "b.png b.png.cells", CHECK_USER_CELLS_KEPT, 0},
    {"stderr closed", FIXTURE_NONE, "", "--video @/a.mkv --start 9000 --end 10000 --fps 25 2>&-", 0, "", "a.mkv",
     CHECK_VIDEO_FRAMES, 25},
    {"stdout and stderr closed", FIXTURE_NONE, "", "--video @/a.mkv --start 9000 --end 10000 --fps 25 >&- 2>&-", 0, "",
     "a.mkv", CHECK_VIDEO_FRAMES, 25},
    {"all three streams closed", FIXTURE_NONE, "", "--video @/a.mkv --start 9000 --end 10000 --fps 25 <&- >&- 2>&-", 0,
     "", "a.mkv", CHECK_VIDEO_FRAMES, 25},
    {"the figures to a full device", FIXTURE_NONE, "", "--bench --start 9000 --end 9100 >/dev/full", 1,
     "xmas2004-capture: cannot write the figures to the standard output: No space left on device\n", "", CHECK_NAMES, 0},
    {"the flash count to a full device", FIXTURE_NONE, "", "--flashes --start 9000 --end 9100 >/dev/full", 1,
     "xmas2004-capture: cannot write the flash count to the standard output: No space left on device\n", "", CHECK_NAMES,
     0},
    {"the manual to a full device", FIXTURE_NONE, "", "--manual >/dev/full", 1,
     "xmas2004-capture: cannot write the manual to the standard output: No space left on device\n", "", CHECK_NAMES, 0},
};

static void fixture_make(Fixture fixture, const std::string &dir) {
  if (fixture == FIXTURE_OLD_VIDEO) {
    FILE *file = fopen((dir + "/v.mkv").c_str(), "wb");
    if (file != NULL) fputs(old_video, file), fclose(file);
  }
  if (fixture == FIXTURE_USER_CELLS) {
    mkdir((dir + "/b.png.cells").c_str(), 0755);
    FILE *file = fopen((dir + "/b.png.cells/006000.png").c_str(), "wb");
    if (file != NULL) fputs(user_cell, file), fclose(file);
  }
}

// Every frame left is a whole PNG, and the one the line names is not there.
static void frames_check(const HostileCase &c, const std::string &dir, const std::string &said) {
  std::smatch named;
  std::regex_search(said, named, std::regex("[0-9]{6}\\.png"));
  for (const std::string &name : dir_files(dir + "/p")) {
    EXPECT_TRUE(png_whole(file_bytes(dir + "/p/" + name))) << c.name << ": " << name;
    EXPECT_NE(name, named.str()) << c.name << ": the frame that failed is there";
    EXPECT_NE(name[0], '.') << c.name << ": " << name;
  }
}

// The frames a video holds as ffmpeg decodes it, and the decoder's complaints.
static void video_check(const HostileCase &c, const std::string &path) {
  int code = -1;
  std::string errors = command_output("ffmpeg -v error -i '" + path + "' -f null - 2>&1", &code);
  EXPECT_EQ(code, 0) << c.name;
  EXPECT_EQ(errors, "") << c.name;
  std::string frames = command_text("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                    "stream=nb_read_frames -of csv=p=0 '" + path + "'");
  EXPECT_EQ(frames, std::to_string(c.frames)) << c.name;
}

static void left_check(const HostileCase &c, const std::string &dir, const std::string &said) {
  EXPECT_EQ(joined(dir_files(dir)), c.left) << c.name;
  if (c.check == CHECK_FRAMES_WHOLE) frames_check(c, dir, said);
  if (c.check == CHECK_OLD_VIDEO_KEPT) {
    EXPECT_TRUE(file_bytes(dir + "/v.mkv") == old_video) << c.name;
  }
  if (c.check == CHECK_USER_CELLS_KEPT) {
    EXPECT_EQ(joined(dir_files(dir + "/b.png.cells")), "006000.png") << c.name;
    EXPECT_TRUE(file_bytes(dir + "/b.png.cells/006000.png") == user_cell) << c.name;
    EXPECT_TRUE(png_whole(file_bytes(dir + "/b.png"))) << c.name;
  }
  if (c.check == CHECK_VIDEO_FRAMES) video_check(c, dir + "/" + c.left);
}

TEST(CaptureHostile, EachFailureIsOneLineAndLeavesNothingHalfMade) {
  for (const HostileCase &c : hostile_cases) {
    std::string dir = temp_dir();
    fixture_make(c.fixture, dir);
    CaptureSaid run = capture_in(dir, c.prefix, in_dir(c.arguments, dir));
    EXPECT_EQ(run.code, c.code) << c.name << ": " << run.said;
    EXPECT_TRUE(std::regex_match(run.said, std::regex(in_dir(c.line, dir)))) << c.name << ": " << run.said;
    left_check(c, dir, run.said);
  }
}

// A folder name that, with a frame's name after it, no longer fits a path: refused before anything is made.
TEST(CaptureHostile, ANameThatDoesNotFitIsRefused) {
  std::string dir = temp_dir(), deep = dir;
  while (deep.size() < 4091) deep += "/" + std::string(std::min<size_t>(200, 4091 - deep.size() - 1), 'd');
  CaptureSaid run = capture_in(dir, "", "--png " + deep + " --start 9000 --end 9100");
  EXPECT_EQ(run.code, 2);
  EXPECT_EQ(run.said.rfind("xmas2004-capture: the name is too long for the files made in or beside it: " + deep + "\n", 0), 0u)
      << run.said.substr(0, 200);
  EXPECT_EQ(joined(dir_files(dir)), "");
}

// --- a signal in the middle of each output ---

struct StopCase {
  const char *name;
  const char *arguments;  // @ is the case's folder
  const char *ready;      // what the hidden folder holds once the output is under way; "" for frames
  int stall;              // 1: ffmpeg is stopped first, so the capture waits in a write to it
  int signal_number;
  const char *signal_name;
};

static const char *const video_range = "--video @/v.mkv --start 9000 --end 60000";
static const char *const sheet_range = "--sheet @/s.png --sheet-entries 0,2,4";

static const StopCase stop_cases[] = {
    {"a closed terminal mid-export", video_range, "video.mkv", 0, SIGHUP, "SIGHUP"},
    {"Ctrl-C mid-export", video_range, "video.mkv", 0, SIGINT, "SIGINT"},
    {"a kill mid-export", video_range, "video.mkv", 0, SIGTERM, "SIGTERM"},
    {"Ctrl-C with ffmpeg stalled", video_range, "video.mkv", 1, SIGINT, "SIGINT"},
    {"a kill with ffmpeg stalled", video_range, "video.mkv", 1, SIGTERM, "SIGTERM"},
    {"a closed terminal mid-sheet", sheet_range, "stderr.txt", 0, SIGHUP, "SIGHUP"},
    {"Ctrl-C mid-sheet", sheet_range, "stderr.txt", 0, SIGINT, "SIGINT"},
    {"a kill mid-sheet", sheet_range, "stderr.txt", 0, SIGTERM, "SIGTERM"},
    {"a kill mid-frames", "--png @/p --start 9000 --end 60000", "", 0, SIGTERM, "SIGTERM"},
};

// The name of the first hidden entry of `dir`, or "".
static std::string hidden_in(const std::string &dir) {
  for (const std::string &name : dir_files(dir))
    if (name[0] == '.') return name;
  return "";
}

// 1 when `path` is there, and for ffmpeg's output, has its header: frames are flowing.
static int ready_there(const std::string &path) {
  struct stat info;
  if (stat(path.c_str(), &info) != 0) return 0;
  return path.find("video.") == std::string::npos || info.st_size > 0;
}

// Waits until the run is under way: its hidden folder holds `ready`, or a frame is written.
static int stop_ready(const StopCase &c, const std::string &dir, pid_t pid) {
  int status = 0;
  for (double start = now_seconds(); now_seconds() - start < 60; usleep(20000)) {
    if (child_ended(pid, &status)) return 0;
    if (c.ready[0] == '\0' && !dir_files(dir + "/p").empty()) return 1;
    std::string hidden = hidden_in(dir);
    if (c.ready[0] != '\0' && !hidden.empty() && ready_there(dir + "/" + hidden + "/" + c.ready)) return 1;
  }
  return 0;
}

// The first child of `pid` (ffmpeg), or -1.
static pid_t child_of(pid_t pid) {
  std::string children = file_bytes("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children");
  return children.empty() ? -1 : (pid_t)atol(children.c_str());
}

TEST(CaptureHostile, EachStopSignalEndsEveryOutputInOneLineWithNothingLeft) {
  for (const StopCase &c : stop_cases) {
    std::string dir = temp_dir(), said = temp_dir() + "/stderr.txt";
    std::string command = "exec " XMAS_CAPTURE_EXE " " + in_dir(c.arguments, dir);
    pid_t pid = child_fork(said);
    if (pid == 0) {
      execl("/bin/sh", "sh", "-c", command.c_str(), (char *)NULL);
      _exit(127);
    }
    ASSERT_TRUE(stop_ready(c, dir, pid)) << c.name;
    pid_t ffmpeg = c.stall ? child_of(pid) : -1;
    if (c.stall) {
      ASSERT_GT(ffmpeg, 0) << c.name;
    }
    if (c.stall) kill(ffmpeg, SIGSTOP), usleep(200000);  // long enough to fill the pipe
    kill(pid, c.signal_number);
    int status = 0;
    double took = child_wait(pid, 30, &status);
    printf("%s: exit %d in %.3f s\n", c.name, exit_code_of(status), took);
    EXPECT_GE(took, 0) << c.name;
    EXPECT_EQ(exit_code_of(status), 1) << c.name;
    EXPECT_EQ(without_progress(file_bytes(said)),
              std::string("xmas2004-capture: stopped by ") + c.signal_name + "; nothing half-made is kept\n") << c.name;
    EXPECT_TRUE(kill(-pid, 0) != 0 && errno == ESRCH) << c.name << ": a program it started is left";
    if (c.ready[0] != '\0') {
      EXPECT_EQ(joined(dir_files(dir)), "") << c.name;
    }
    for (const std::string &name : dir_files(dir + "/p")) EXPECT_TRUE(png_whole(file_bytes(dir + "/p/" + name))) << name;
    if (ffmpeg > 0) kill(ffmpeg, SIGKILL);  // should it have been left: never a stopped process behind
  }
}

// --- the sheet on a disk that fills up as it is written ---

static const char *const sheet_cells = "--sheet-entries 0,0,0,0,0,0,0,0,0,0,0,0,0,0,0,0 --sheet-offset 300 --fps 20";

static long file_size(const std::string &path) {
  struct stat info;
  return stat(path.c_str(), &info) == 0 ? (long)info.st_size : -1;
}

// A small tmpfs in a mount namespace of the test's own (a user namespace too, so no root is
// needed) has room for one cell's frame, but not for the sheet of sixteen: the good sheet already
// under the name must stay as it was, and nothing hidden is left beside it.
TEST(CaptureHostile, ASheetThatDoesNotFitKeepsTheSheetThatWasThere) {
  std::string dir = temp_dir(), disk = dir + "/disk", good = dir + "/good.png";
  ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
  int code = -1;
  command_output("unshare -rm true 2>/dev/null", &code);
  if (code != 0) GTEST_SKIP() << "this machine lets no user make a mount namespace (unshare -rm), so no small disk of the test's own";
  ASSERT_EQ(capture_in(dir, "", "--png " + dir + "/cell --start 0 --at 300 --end 400 --fps 20").code, 0);
  ASSERT_EQ(capture_in(dir, "", "--sheet " + good + " " + sheet_cells).code, 0);
  long cell = file_size(dir + "/cell/000300.png"), sheet = file_size(good);
  ASSERT_GT(sheet, cell + 64 * 1024) << "the sheet of sixteen no longer outweighs a cell's frame";
  long page = 4096, room = ((cell + 16 * 1024 + sheet) / 2 + page - 1) / page * page;
  long size = (sheet + page - 1) / page * page + room;
  std::string script = "mount -t tmpfs -o size=" + std::to_string(size) + " none " + disk + " && cp " + good + " " +
                       disk + "/s.png && { timeout -s KILL 120 " XMAS_CAPTURE_EXE " --sheet " + disk + "/s.png " +
                       sheet_cells + " 2>" + dir + "/said; echo $? >" + dir + "/code; ls -A " + disk + " >" + dir +
                       "/left; cmp -s " + good + " " + disk + "/s.png && echo same >" + dir + "/same; true; }";
  command_output("unshare -rm sh -c '" + script + "'", &code);
  ASSERT_EQ(code, 0);
  EXPECT_EQ(file_bytes(dir + "/code"), "1\n");
  EXPECT_EQ(without_progress(file_bytes(dir + "/said")),
            "xmas2004-capture: cannot write " + disk + "/s.png: No space left on device\n");
  EXPECT_EQ(file_bytes(dir + "/left"), "s.png\n");
  EXPECT_EQ(file_bytes(dir + "/same"), "same\n") << "the good sheet was changed";
}
