// test_windows.cpp -- the Windows build under Wine: its frames against Linux's, the start question, full screen and Esc
#include "tests/support/desktop.h"
#include "tests/support/files.h"
#include "tests/support/frames.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <string>
#include <unistd.h>
#include <vector>

static const char *const question_caption = "xmas 2004 makes us gzrm44tokqlwe";
static const char *const window_title = "we are gzrm44tokqlwe";

// One private Wine prefix for the whole program: made once (about 15 s), used by every case,
// its server ended and its files removed at the end.
static std::string wine_prefix;

static std::string wine_environment(const std::string &display) {
  return "WINEPREFIX=" + wine_prefix + " WINEDEBUG=-all WINEDLLOVERRIDES='mscoree,mshtml=' DISPLAY=" + display +
         " PULSE_SERVER=unix:/nonexistent/pulse ";
}

// Without a window manager, Wine's own window handling gives its windows the keyboard.
static void wine_prefix_make(void) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  wine_prefix = temp_dir() + "/prefix";
  std::string wine = wine_environment(server.display);
  int code = -1;
  command_output(wine + "wine wineboot -i >/dev/null 2>&1 && " + wine +
                     "wine reg add 'HKCU\\Software\\Wine\\X11 Driver' /v Managed /d N /f >/dev/null 2>&1 && " +
                     wine + "wineserver -w",
                 &code);
  x_server_stop(&server);
  ASSERT_EQ(code, 0) << "no Wine prefix could be made";
}

// Wine's server keeps a prefix's desktop, its size included, for a while after the last program
// ends: each run on a display of its own starts with the server gone.
static void wine_server_end(void) { command_output("WINEPREFIX=" + wine_prefix + " wineserver -k 2>/dev/null; WINEPREFIX=" + wine_prefix + " wineserver -w"); }

class WindowsTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { wine_prefix_make(); }
  static void TearDownTestSuite() {
    command_output("WINEPREFIX=" + wine_prefix + " wineserver -k 2>/dev/null; rm -rf " +
                   wine_prefix.substr(0, wine_prefix.rfind('/')));
  }
};

// --- frames: the Windows capture program against the Linux one ---

// One moment inside each kind of entry, early enough to render quickly.
static const FrameCase frame_cases[] = {
    {"particle field, 16-layer halo", 0, 400},
    {"shell", 9737, 10137},
    {"city, 16-layer halo", 68792, 69192},
    {"city with kaleidoscope, 32-layer halo", 98028, 98428},
    {"pictures, 32-layer halo", 140523, 140923},
    {"orbit", 145515, 145915},
    {"end scroller", 169755, 170155},
};

// Through framebuffer objects, the render targets of the Linux build, the same Mesa draws the same
// bytes. Through WGL pbuffers, Wine copies each image into the texture when it is bound, and the
// halo's layers come out one to three levels apart on average; the test keeps it there.
TEST_F(WindowsTest, FramesMatchTheLinuxBuild) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  std::string dir = temp_dir();
  std::string windows = wine_environment(server.display) + "wine " XMAS_WINDOWS_DIR "/xmas2004-capture.exe";
  for (const FrameCase &frame : frame_cases) {
    SCOPED_TRACE(frame.kind);
    std::string at = std::to_string(frame.at_ms);
    std::vector<unsigned char> linux_rgb = frame_rendered("DISPLAY=" + server.display + " " XMAS_CAPTURE_EXE, frame,
                                                          dir + "/linux" + at, dir + "/linux" + at);
    std::vector<unsigned char> fbo_rgb = frame_rendered(windows + " --no-pbuffers", frame, dir + "/fbo" + at,
                                                        "'Z:" + dir + "/fbo" + at + "'");
    std::vector<unsigned char> pbuffer_rgb = frame_rendered(windows, frame, dir + "/pbuffer" + at,
                                                            "'Z:" + dir + "/pbuffer" + at + "'");
    ASSERT_EQ(linux_rgb.size(), (size_t)640 * 480 * 3);
    ASSERT_EQ(fbo_rgb.size(), linux_rgb.size());
    ASSERT_EQ(pbuffer_rgb.size(), linux_rgb.size());
    FrameDifference fbo = frame_difference(linux_rgb, fbo_rgb), pbuffer = frame_difference(linux_rgb, pbuffer_rgb);
    printf("%s at %ld ms: framebuffer objects %s; pbuffers %s\n", frame.kind, frame.at_ms,
           frame_difference_text(fbo).c_str(), frame_difference_text(pbuffer).c_str());
    EXPECT_LE(fbo.largest, 3) << frame_difference_text(fbo);
    EXPECT_LE(pbuffer.mean, 3.0) << frame_difference_text(pbuffer);
  }
  command_output("rm -rf " + dir);
  wine_server_end();
  x_server_stop(&server);
}

// --- the demo: the question, the window, full screen and Esc ---

struct WineDemo {
  pid_t pid;
  std::string errors;  // the file its stderr goes to
};

// The demo under Wine on `display`, its sound on no server: the silent clock.
static WineDemo wine_demo_start(const std::string &display) {
  WineDemo demo = {-1, temp_dir() + "/stderr.txt"};
  std::string command = wine_environment(display) + "exec wine " XMAS_WINDOWS_DIR "/xmas2004.exe 2>" + demo.errors;
  demo.pid = fork();
  if (demo.pid == 0) {
    execl("/bin/sh", "sh", "-c", command.c_str(), (char *)NULL);
    _exit(127);
  }
  return demo;
}

// Esc in the demo's window; its exit code, or -1 when it did not end.
static int wine_demo_escaped(const WineDemo &demo, const std::string &window) {
  EXPECT_TRUE(window_key(window, "Escape"));
  int status = -1;
  return child_wait(demo.pid, 60, &status) >= 0 ? exit_code_of(status) : -1;
}

// The question's box once it shows; it takes the key, and the window's id follows.
static std::string wine_demo_answer(const char *key) {
  std::string box = window_listening(question_caption, 60);
  EXPECT_NE(box, "") << "the question never showed";
  if (box.empty()) return "";
  EXPECT_TRUE(window_key(box, key));
  return window_listening(window_title, 60);
}

struct AnswerCase {
  const char *key;
  const char *screen;    // the Xvfb's screen
  int dpi;               // the desktop's DPI, Windows' own 96 or a scaled one
  const char *geometry;  // the demo window's "width height x y"; "" for a titled window, larger than 640x480
  int bar;               // full screen: the black bar on each side of the picture
  const char *said;      // part of its line on stderr, or ""
};

static const char *const desktop_scaled_to_fit =
    "full screen at the desktop's own 1280x720 with the picture scaled to fit, as the display offers no 640x480 mode";
static const AnswerCase answer_cases[] = {
    {"n", "1024x768x24", 96, "", 0, ""},                                 // No: a titled window
    {"Escape", "1024x768x24", 96, "", 0, ""},                            // Esc in the box: No, asked once
    {"Return", "640x480x24", 96, "640 480 0 0", 0, ""},                  // Yes: the display switched
    {"Return", "1280x720x24", 96, "1280 720 0 0", 160, desktop_scaled_to_fit},  // Yes without a 640x480 mode: 960x720
    // The same on a desktop scaled to 200%: the program is DPI aware, so the size it reads and the
    // window it makes are the display's own pixels, not half of them.
    {"Return", "1280x720x24", 192, "1280 720 0 0", 160, desktop_scaled_to_fit},
};

// Sets the prefix's desktop DPI, in both places Wine reads it from.
static void wine_dpi_set(const std::string &display, int dpi) {
  std::string wine = wine_environment(display) + "wine reg add ";
  std::string value = " /v LogPixels /t REG_DWORD /d " + std::to_string(dpi) + " /f >/dev/null 2>&1";
  int code = -1;
  command_output(wine + "'HKCU\\Control Panel\\Desktop'" + value + " && " + wine +
                     "'HKLM\\System\\CurrentControlSet\\Hardware Profiles\\Current\\Software\\Fonts'" + value,
                 &code);
  EXPECT_EQ(code, 0) << "the DPI could not be set";
}

static bool lit(const unsigned char *rgb) { return rgb[0] > 3 || rgb[1] > 3 || rgb[2] > 3; }

// Full screen: within a minute of loading and playing, a look at the window finds something
// shown in the picture and the bars beside it black. Looks before the first frame (the window's
// own background) or in the fade between loading and music (all black) are passed over.
static void expect_picture_between_bars(const std::string &display, const std::string &window, int bar) {
  Box shown = {0, 0, 0, 0};
  int peak_outside = -1;
  for (double until = now_seconds() + 60; now_seconds() < until; usleep(300000)) {
    Picture picture = picture_grab(display, window);
    if (picture.width <= 2 * bar) continue;
    Box inside = {bar, 0, picture.width - 2 * bar, picture.height};
    peak_outside = picture_peak_outside(picture, inside);
    shown = picture_box(picture, lit);
    if (peak_outside <= 3 && shown.width > 0) break;
  }
  EXPECT_LE(peak_outside, 3) << "the bars are black";
  EXPECT_GT(shown.width, 0) << "the picture shows";
  EXPECT_GE(shown.x, bar);
}

TEST_F(WindowsTest, TheAnswerDecidesTheWindowAndEscEndsTheDemo) {
  for (const AnswerCase &answer : answer_cases) {
    SCOPED_TRACE(std::string(answer.key) + " on " + answer.screen + " at " + std::to_string(answer.dpi) + " DPI");
    XServer server = x_server_start(std::string("-screen 0 ") + answer.screen);
    DisplayScope scope(server.display);
    wine_dpi_set(server.display, answer.dpi);
    WineDemo demo = wine_demo_start(server.display);
    std::string window = wine_demo_answer(answer.key);
    ASSERT_NE(window, "") << "no window came up";
    EXPECT_EQ(window_listening(question_caption, 1), "") << "the question was asked again";
    std::string geometry = window_geometry(window);
    if (answer.geometry[0] != '\0') {
      EXPECT_EQ(geometry, answer.geometry);
      expect_picture_between_bars(server.display, window, answer.bar);
    } else {
      int width = 0, height = 0;
      sscanf(geometry.c_str(), "%d %d", &width, &height);
      EXPECT_TRUE(width >= 640 && height > 480) << "a titled window is larger than its 640x480 picture: " << geometry;
    }
    EXPECT_EQ(wine_demo_escaped(demo, window), 0);
    EXPECT_NE(file_bytes(demo.errors).find(answer.said), std::string::npos) << file_bytes(demo.errors);
    std::string screen = answer.screen;
    EXPECT_EQ(screen_size(), screen.substr(0, screen.find('x')) + " " +
                                 screen.substr(screen.find('x') + 1, screen.rfind('x') - screen.find('x') - 1))
        << "the display's own mode is back";
    wine_server_end();
    x_server_stop(&server);
  }
}

// --- the contact sheet: its cells rendered by the Windows program run again ---

TEST_F(WindowsTest, TheSheetMatchesTheLinuxBuild) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  std::string dir = temp_dir();
  const char *sheet = " --sheet-entries 0,13 --sheet-offset 300 --no-pbuffers";
  int code = -1;
  command_output("DISPLAY=" + server.display + " " XMAS_CAPTURE_EXE " --sheet " + dir + "/linux.png" + sheet +
                     " >/dev/null 2>&1", &code);
  ASSERT_EQ(code, 0);
  command_output(wine_environment(server.display) + "wine " XMAS_WINDOWS_DIR "/xmas2004-capture.exe --sheet 'Z:" +
                     dir + "/windows.png'" + sheet + " >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 0);
  std::vector<unsigned char> linux_rgb = png_pixels(dir + "/linux.png"), windows_rgb = png_pixels(dir + "/windows.png");
  ASSERT_GT(linux_rgb.size(), 0u);
  ASSERT_EQ(windows_rgb.size(), linux_rgb.size());
  FrameDifference difference = frame_difference(linux_rgb, windows_rgb);
  EXPECT_LE(difference.largest, 3) << frame_difference_text(difference);
  EXPECT_EQ(dir_files(dir).size(), 2u) << "the cells' folder is gone";
  command_output("rm -rf " + dir);
  wine_server_end();
  x_server_stop(&server);
}

// --- the video: the frames piped into the ffmpeg on the PATH, the soundtrack in a file beside ---

// An ffmpeg of the tests' own takes the place of the real one, which Windows does not have here;
// without one on the PATH the capture says so and ends before rendering.
TEST_F(WindowsTest, TheVideoPipesItsFramesIntoTheFfmpegOnThePath) {
  XServer server = x_server_start("-screen 0 1024x768x24");
  std::string dir = temp_dir();
  std::string capture = wine_environment(server.display) + "wine " XMAS_WINDOWS_DIR "/xmas2004-capture.exe --video 'Z:" +
                        dir + "/out.mkv' --start 9000 --end 9500 --fps 10";
  int code = -1;
  std::string said = command_output(capture + " 2>&1 >/dev/null", &code);
  EXPECT_EQ(code, 2);
  EXPECT_NE(said.find("xmas2004-capture: --video needs ffmpeg, and there is none on the PATH"), std::string::npos) << said;
  EXPECT_TRUE(dir_files(dir).empty());
  command_output("WINEPATH='Z:" XMAS_WINDOWS_DIR "/stand-in' " + capture + " >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 0);
  const long frame_bytes = 640 * 480 * 3;
  EXPECT_EQ(file_bytes(dir + "/out.mkv"), "frames " + std::to_string(5 * frame_bytes) + " music " +
                                              std::to_string(file_bytes(XMAS_ASSET_DIR "/music.ogg").size()) + "\n");
  EXPECT_EQ(dir_files(dir).size(), 1u) << "the soundtrack's file beside the video is gone";
  // Windows renames no file over another of its own accord: the finished video replaces the old one.
  std::string first = file_bytes(dir + "/out.mkv");
  FILE *old = fopen((dir + "/out.mkv").c_str(), "wb");
  if (old != NULL) fputs("an older video", old), fclose(old);
  command_output("WINEPATH='Z:" XMAS_WINDOWS_DIR "/stand-in' " + capture + " >/dev/null 2>&1", &code);
  EXPECT_EQ(code, 0);
  EXPECT_EQ(file_bytes(dir + "/out.mkv"), first);
  EXPECT_EQ(dir_files(dir).size(), 1u);
  command_output("rm -rf " + dir);
  wine_server_end();
  x_server_stop(&server);
}
