// capture.cpp -- renders the demo offline on a virtual music clock, frame by frame, to PNG files
#include "capture/png_write.h"
#include "runtime/arena.h"
#include "runtime/driver.h"
#include "runtime/music.h"
#include "gfx/extensions.h"
#include "gfx/gl.h"
#include "gfx/rtt.h"
#include "gfx/text.h"
#include "platform/platform.h"
#include <algorithm>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

enum { CAPTURE_WIDTH = 640, CAPTURE_HEIGHT = 480, TIMELINE_END_MS = 222039 };

struct CaptureOptions {
  int fps;
  long start_ms;
  long end_ms;
  const char *png_dir;
  std::vector<long> at_ms;  // frames wanted; empty means every frame
};

static const char *const usage =
    "usage: xmas2004-capture [--fps N] [--start MS] [--end MS] [--png DIR [--at MS[,MS...]]]";

static int argument_error(const char *what, const char *value) {
  fprintf(stderr, "xmas2004-capture: %s%s%s\n%s\n", what, value ? ": " : "", value ? value : "", usage);
  return 2;
}

// A whole non-negative number that fits an int; -1 for anything else.
static long parse_count(const char *text) {
  if (text == NULL || *text < '0' || *text > '9') return -1;
  errno = 0;
  char *end = NULL;
  long value = strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value > INT_MAX) return -1;
  return value;
}

static int parse_at_list(const char *text, std::vector<long> *out) {
  char item[32];
  for (const char *start = text;;) {
    const char *comma = strchr(start, ',');
    size_t length = comma ? (size_t)(comma - start) : strlen(start);
    if (length == 0 || length >= sizeof item) return 0;
    memcpy(item, start, length);
    item[length] = '\0';
    long value = parse_count(item);
    if (value < 0) return 0;
    out->push_back(value);
    if (comma == NULL) break;
    start = comma + 1;
  }
  std::sort(out->begin(), out->end());
  return 1;
}

static int directory_writable(const char *path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

static int options_check(const CaptureOptions *options) {
  if (options->end_ms <= options->start_ms) return argument_error("--end must lie after --start", NULL);
  if (!options->at_ms.empty() && options->png_dir == NULL) return argument_error("--at needs --png", NULL);
  for (long at : options->at_ms)
    if (at < options->start_ms || at >= options->end_ms) return argument_error("--at time outside the captured range", NULL);
  if (options->png_dir != NULL && !directory_writable(options->png_dir))
    return argument_error("cannot write to directory", options->png_dir);
  return 0;
}

// 0 when the options are good, else the exit code for bad arguments.
static int options_parse(int argc, char **argv, CaptureOptions *options) {
  options->fps = 60;
  options->start_ms = 0;
  options->end_ms = TIMELINE_END_MS;
  options->png_dir = NULL;
  for (int i = 1; i < argc; i++) {
    const char *name = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : NULL;
    long number = parse_count(value);
    if (strcmp(name, "--fps") == 0) {
      if (number <= 0 || number > 1000) return argument_error("--fps needs a whole number from 1 to 1000", value);
      options->fps = (int)number;
    } else if (strcmp(name, "--start") == 0 || strcmp(name, "--end") == 0) {
      if (number < 0) return argument_error("times are whole non-negative milliseconds", value);
      if (name[2] == 's') options->start_ms = number; else options->end_ms = number;
    } else if (strcmp(name, "--png") == 0) {
      if (value == NULL) return argument_error("--png needs a directory", NULL);
      options->png_dir = value;
    } else if (strcmp(name, "--at") == 0) {
      if (value == NULL || !parse_at_list(value, &options->at_ms)) return argument_error("--at needs times in ms, separated by commas", value);
    } else {
      return argument_error("unknown option", name);
    }
    i++;
  }
  return options_check(options);
}

static int capture_failure(const char *what) {
  fprintf(stderr, "xmas2004-capture: %s\n", what);
  return 1;
}

// The same start-up as the demo's, without the prompt, on a hidden window; 0 when it all worked.
static int capture_start(void) {
  window_set_hidden(1);
  window_class_register();
  if (!window_create(CAPTURE_WIDTH, CAPTURE_HEIGHT, 32, 0, "we are gzrm44tokqlwe"))
    return capture_failure(platform_last_error());
  if (!rtt_init()) return capture_failure("raaaaa");
  if (!has_gl_extension("GL_ARB_texture_cube_map")) return capture_failure("extension missing -> abort (haha)");
  if (!arena_init() || !precalc_list_build() || !timeline_build() || !font_build())
    return capture_failure("start-up failed");
  for (uint32_t step = 0; step < precalc_list->count; step++)
    if (!precalc_list->steps[step]()) return capture_failure("a precalc step failed");
  music_play();
  return 0;
}

static int frame_write(const CaptureOptions *options, uint32_t music_ms, unsigned char *pixels) {
  char path[PATH_MAX];
  snprintf(path, sizeof path, "%s/%06u.png", options->png_dir, music_ms);
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadBuffer(GL_BACK);
  glReadPixels(0, 0, CAPTURE_WIDTH, CAPTURE_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels);
  if (png_write_rgb(path, pixels, CAPTURE_WIDTH, CAPTURE_HEIGHT)) return 1;
  fprintf(stderr, "xmas2004-capture: cannot write %s\n", path);
  return 0;
}

// Frame k plays at start + floor(k * 1000 / fps); frame_ms and elapsed_ms follow from those
// times exactly as the main loop derives them from its clock.
static int capture_frames(const CaptureOptions *options) {
  std::vector<unsigned char> pixels((size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3);
  const SceneEntry *entry = scene_at(timeline, (uint32_t)options->start_ms);
  size_t next_at = 0;
  uint32_t previous_ms = (uint32_t)options->start_ms;
  int elapsed_ms = (int)options->start_ms;
  for (long long k = 0;; k++) {
    uint32_t music_ms = (uint32_t)(options->start_ms + k * 1000 / options->fps);
    if (music_ms >= (uint32_t)options->end_ms || quit_flag) break;
    int frame_ms = (int)(music_ms - previous_ms);
    elapsed_ms += frame_ms;
    previous_ms = music_ms;
    if (k > 0) entry = scene_advance(entry, music_ms);
    if (entry->effect_count == 0) break;
    sound_virtual_set_ms(music_ms);
    scene_run(entry, (int)music_ms, elapsed_ms, frame_ms);
    int wanted = options->png_dir != NULL && (options->at_ms.empty() || music_ms >= (uint32_t)options->at_ms[next_at]);
    if (wanted && !frame_write(options, music_ms, pixels.data())) return 1;
    window_swap();
    if (wanted && !options->at_ms.empty()) {
      while (next_at < options->at_ms.size() && music_ms >= (uint32_t)options->at_ms[next_at]) next_at++;
      if (next_at == options->at_ms.size()) break;
    }
  }
  return 0;
}

int main(int argc, char **argv) {
  CaptureOptions options;
  int bad = options_parse(argc, argv, &options);
  if (bad) return bad;
  int failed = capture_start();
  if (!failed) failed = capture_frames(&options);
  music_close();
  arena_release();
  window_destroy();
  window_class_unregister();
  return failed;
}
