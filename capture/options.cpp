// options.cpp -- parses and checks the capture program's command line
#include "capture/options.h"
#include <algorithm>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

static const char *const usage =
    "usage: xmas2004-capture [--fps N] [--start MS] [--end MS]\n"
    "         [--png DIR [--at MS[,MS...]] | --bench | --flashes |\n"
    "          --video FILE.{mp4,mkv,webm,webp} [--scale N] [--lossless] |\n"
    "          --sheet FILE.png [--sheet-entries E[,E...]] [--sheet-offset MS]] [--no-pbuffers]";

static const char *const mode_names[] = {"", "--png", "--video", "--bench", "--sheet", "--flashes"};

static const char *const video_extensions[] = {".mp4", ".mkv", ".webm", ".webp"};

// Which of --start, --end, --at, the video's and the sheet's own options were given.
struct OptionsSeen {
  int start, end, at, scale, lossless, sheet_entries, sheet_offset;
};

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

// Fills `out` with the comma-separated whole numbers of `text`; 0 when one is malformed.
static int parse_list(const char *text, std::vector<long> *out) {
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
  return 1;
}

static int ends_with(const char *text, const char *suffix) {
  size_t length = strlen(text), suffix_length = strlen(suffix);
  return length > suffix_length && strcasecmp(text + length - suffix_length, suffix) == 0;
}

static int directory_writable(const char *path) {
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

// 1 when `path` names a file (not a directory) that can be made in a writable directory.
static int file_creatable(const char *path) {
  struct stat info;
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  char directory[PATH_MAX];
  if (snprintf(directory, sizeof directory, "%s", path) >= (int)sizeof directory) return 0;
  char *slash = strrchr(directory, '/');
  if (slash == NULL) return directory_writable(".");
  if (slash == directory) slash[1] = '\0'; else slash[0] = '\0';
  return directory_writable(directory);
}

static int video_extension_known(const char *path) {
  for (const char *extension : video_extensions)
    if (ends_with(path, extension)) return 1;
  return 0;
}

// 0, or the exit code when another output was already chosen.
static int mode_set(CaptureOptions *options, int mode) {
  if (options->mode != CAPTURE_NONE && options->mode != mode) {
    char what[64];
    snprintf(what, sizeof what, "%s cannot be combined with %s", mode_names[mode], mode_names[options->mode]);
    return argument_error(what, NULL);
  }
  options->mode = mode;
  return 0;
}

static int range_check(const CaptureOptions *options, const OptionsSeen *seen) {
  if (options->end_ms <= options->start_ms) return argument_error("--end must lie after --start", NULL);
  if (seen->at && options->mode != CAPTURE_PNG) return argument_error("--at needs --png", NULL);
  for (long at : options->at_ms)
    if (at < options->start_ms || at >= options->end_ms) return argument_error("--at time outside the captured range", NULL);
  return 0;
}

static int sheet_check(const CaptureOptions *options, const OptionsSeen *seen) {
  if (options->mode != CAPTURE_SHEET) {
    if (seen->sheet_entries || seen->sheet_offset) return argument_error("--sheet-entries and --sheet-offset need --sheet", NULL);
    return 0;
  }
  if (seen->start || seen->end) return argument_error("--sheet chooses its own times; drop --start and --end", NULL);
  for (long entry : options->sheet_entries)
    if (entry >= SHEET_ENTRY_COUNT) return argument_error("--sheet-entries takes entries 0 to 19", NULL);
  if (!ends_with(options->sheet_path, ".png")) return argument_error("--sheet needs a file name ending in .png", options->sheet_path);
  if (!file_creatable(options->sheet_path)) return argument_error("cannot write", options->sheet_path);
  return 0;
}

static int video_check(const CaptureOptions *options, const OptionsSeen *seen) {
  if (options->mode == CAPTURE_VIDEO) return 0;
  if (seen->scale) return argument_error("--scale needs --video", NULL);
  if (seen->lossless) return argument_error("--lossless needs --video", NULL);
  return 0;
}

static int output_check(const CaptureOptions *options) {
  if (options->mode == CAPTURE_PNG && !directory_writable(options->png_dir))
    return argument_error("cannot write to directory", options->png_dir);
  if (options->mode != CAPTURE_VIDEO) return 0;
  if (!video_extension_known(options->video_path))
    return argument_error("--video needs a file name ending in .mp4, .mkv, .webm or .webp", options->video_path);
  if (options->video_lossless && !ends_with(options->video_path, ".mkv"))
    return argument_error("--lossless needs a file name ending in .mkv", options->video_path);
  if (!file_creatable(options->video_path)) return argument_error("cannot write", options->video_path);
  return 0;
}

// Takes one option with its value; 0, or the exit code for a bad one.
static int option_take(const char *name, const char *value, CaptureOptions *options, OptionsSeen *seen) {
  long number = parse_count(value);
  if (strcmp(name, "--fps") == 0) {
    if (number <= 0 || number > 1000) return argument_error("--fps needs a whole number from 1 to 1000", value);
    options->fps = (int)number;
  } else if (strcmp(name, "--start") == 0 || strcmp(name, "--end") == 0) {
    if (number < 0) return argument_error("times are whole non-negative milliseconds", value);
    if (name[2] == 's') options->start_ms = number, seen->start = 1; else options->end_ms = number, seen->end = 1;
  } else if (strcmp(name, "--at") == 0) {
    if (value == NULL || !parse_list(value, &options->at_ms)) return argument_error("--at needs times in ms, separated by commas", value);
    std::sort(options->at_ms.begin(), options->at_ms.end());
    seen->at = 1;
  } else if (strcmp(name, "--scale") == 0) {
    if (number < 1 || number > 6) return argument_error("--scale needs a whole number from 1 to 6", value);
    options->video_scale = (int)number;
    seen->scale = 1;
  } else if (strcmp(name, "--sheet-entries") == 0) {
    if (value == NULL || !parse_list(value, &options->sheet_entries)) return argument_error("--sheet-entries needs entry numbers, separated by commas", value);
    seen->sheet_entries = 1;
  } else if (strcmp(name, "--sheet-offset") == 0) {
    if (number < 0) return argument_error("--sheet-offset needs whole non-negative milliseconds", value);
    options->sheet_offset_ms = number;
    seen->sheet_offset = 1;
  } else {
    return argument_error("unknown option", name);
  }
  return 0;
}

// Takes an option that chooses the output; -1 when `name` is not one of them.
static int output_take(const char *name, const char *value, CaptureOptions *options) {
  const char **target = NULL;
  int mode = CAPTURE_NONE;
  if (strcmp(name, "--png") == 0) target = &options->png_dir, mode = CAPTURE_PNG;
  else if (strcmp(name, "--video") == 0) target = &options->video_path, mode = CAPTURE_VIDEO;
  else if (strcmp(name, "--sheet") == 0) target = &options->sheet_path, mode = CAPTURE_SHEET;
  else return -1;
  if (value == NULL || value[0] == '\0') return argument_error("a file or directory name must follow", name);
  *target = value;
  return mode_set(options, mode);
}

static void options_defaults(CaptureOptions *options) {
  options->fps = 60;
  options->start_ms = 0;
  options->end_ms = TIMELINE_END_MS;
  options->mode = CAPTURE_NONE;
  options->png_dir = options->video_path = options->sheet_path = NULL;
  options->video_scale = 1;
  options->video_lossless = 0;
  options->at_ms.clear();
  options->sheet_entries.clear();
  options->sheet_offset_ms = -1;
  options->no_pbuffers = 0;
}

// Takes an option that stands alone, without a value; -1 when `name` is not one of them.
static int flag_take(const char *name, CaptureOptions *options, OptionsSeen *seen) {
  if (strcmp(name, "--bench") == 0) return mode_set(options, CAPTURE_BENCH);
  if (strcmp(name, "--flashes") == 0) return mode_set(options, CAPTURE_FLASHES);
  if (strcmp(name, "--no-pbuffers") == 0) {
    options->no_pbuffers = 1;
    return 0;
  }
  if (strcmp(name, "--lossless") != 0) return -1;
  options->video_lossless = 1;
  seen->lossless = 1;
  return 0;
}

int options_parse(int argc, char **argv, CaptureOptions *options) {
  OptionsSeen seen = {};
  options_defaults(options);
  for (int i = 1; i < argc; i++) {
    const char *name = argv[i];
    const char *value = i + 1 < argc ? argv[i + 1] : NULL;
    int bad = flag_take(name, options, &seen);
    if (bad >= 0) {
      if (bad) return bad;
      continue;
    }
    bad = output_take(name, value, options);
    if (bad < 0) bad = option_take(name, value, options, &seen);
    if (bad) return bad;
    i++;
  }
  if (options->mode == CAPTURE_SHEET && !seen.sheet_entries)
    for (long entry = 0; entry < SHEET_ENTRY_COUNT; entry++) options->sheet_entries.push_back(entry);
  int bad = range_check(options, &seen);
  if (!bad) bad = sheet_check(options, &seen);
  if (!bad) bad = video_check(options, &seen);
  if (!bad) bad = output_check(options);
  return bad;
}

long options_frame_total(const CaptureOptions *options) {
  long long span = (long long)(options->end_ms - options->start_ms) * options->fps;
  return (long)((span + 999) / 1000);
}
