// options.cpp -- parses and checks the capture program's command line
#include "capture/options.h"
#include "platform/platform.h"
#include <algorithm>
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

// The last entry with effects, the last a sheet can show: the one before the closing entry.
#define SHEET_LAST_ENTRY_TEXT TIMELINE_TEXT(TIMELINE_LAST_SCENE)
// Kept as a plain number because it is pasted into the help and error strings as text, where an
// expression would show up as written. The assert below stops the build when the timeline's length
// changes and this number does not.
#define TIMELINE_LAST_SCENE 19
static_assert(TIMELINE_LAST_SCENE == TIMELINE_SCENES - 1, "the last scene is the one before the closing entry");

// The synopsis, each line as the usage text and the manual page show it.
static const char *const synopsis[] = {
    "xmas2004-capture [--fps N] [--start MS] [--end MS] [--gentle] [--no-pbuffers]",
    "  [--png DIR [--at MS[,MS...]] | --bench | --flashes |",
    "   --video FILE.{mp4,mkv,webm,webp} [--scale N] [--lossless] |",
    "   --sheet FILE.png [--sheet-entries E[,E...]] [--sheet-offset MS]]",
};

// Every option, with its value and what it does: the usage text and the manual page's OPTIONS
// section (`--manual`) are both made from this table.
struct OptionHelp {
  // Must match the string that flag_take, output_take or option_take compares with. The parser
  // does not read this table, so a new row here changes the help alone.
  const char *name;
  const char *value;  // "" for an option that takes none
  // Written without a closing full stop, since options_manual adds one.
  const char *text;
};

static const OptionHelp option_help[] = {
    {"--fps", "N", "frames per second of music time, 1 to 1000 (default 60)"},
    {"--start", "MS", "the first moment rendered, in ms of music (default 0)"},
    {"--end", "MS", "the moment the rendering stops before, in ms (default " TIMELINE_TEXT(TIMELINE_END_MS) ", the closing entry)"},
    {"--png", "DIR", "writes each frame as DIR/MS.png, MS its moment; makes DIR and the folders above it when missing"},
    {"--at", "MS[,MS...]", "with --png, writes only the first frame at or after each moment, then stops; every frame from --start up to the last moment is still rendered, so that the effects that build on earlier frames look as in the demo"},
    {"--bench", "", "times every frame and each precalc step and prints the figures"},
    {"--flashes", "", "counts the general and red flashes in each one-second window (a pair of opposing changes of 0.1 or more in relative luminance with the darker below 0.8, or of saturated red, over more than a quarter of the screen; each change alone counts half a flash), prints the worst window of each second and the spans above three a second, and last 'worst second: G general and R red flashes, from MS ms'"},
    {"--video", "FILE", "pipes the frames and the soundtrack into ffmpeg; the extension chooses the container: .mp4 (H.264 and AAC at 48 kHz, 384 kb/s), .mkv (H.264 and Vorbis), .webm (VP9 and Vorbis) or .webp (an animated WebP, no sound); H.264 and VP9 are BT.709 in limited range and tagged so, and a .mkv or .webm from the start holds the soundtrack's own Vorbis stream"},
    {"--scale", "N", "with --video, enlarges the frames N times (1 to 6), nearest-neighbour"},
    {"--lossless", "", "with --video to a .mkv file, encodes FFV1 and FLAC"},
    {"--sheet", "FILE.png", "writes a contact sheet: one frame of each timeline entry, each rendered from its entry's start"},
    {"--sheet-entries", "E[,E...]", "with --sheet, only these entries (0 to " SHEET_LAST_ENTRY_TEXT "), in this order"},
    {"--sheet-offset", "MS", "with --sheet, each frame this many ms into its entry, in place of the sheet's own moments"},
    {"--gentle", "", "renders the demo as its gentle way to watch shows it: wherever a frame would make a flash beyond three general or three red in the last second (counted as --flashes counts), it is blended towards the frame shown before it; for every output, and a video's comment tag says so"},
    {"--no-pbuffers", "", "makes the render targets framebuffer objects, as where the window system has no pbuffers"},
};

static void usage_print(FILE *out) {
  // "usage: " is seven characters wide, and the later lines start with seven spaces to line up
  // under it.
  fprintf(out, "usage: %s\n", synopsis[0]);
  for (size_t i = 1; i < sizeof synopsis / sizeof synopsis[0]; i++) fprintf(out, "       %s\n", synopsis[i]);
  for (const OptionHelp &option : option_help) {
    // The longest pair, "--sheet-entries E[,E...]", takes 24 characters, so it fits both this
    // buffer and the 26-wide column below.
    char left[40];
    snprintf(left, sizeof left, "%s%s%s", option.name, option.value[0] ? " " : "", option.value);
    fprintf(out, "  %-26s %s\n", left, option.text);
  }
}

// mode_set looks names up by mode value, so the order has to follow the CAPTURE_ constants.
static const char *const mode_names[] = {"", "--png", "--video", "--bench", "--sheet", "--flashes"};

// output_check's error message spells this list out again by hand, so the two must change
// together.
static const char *const video_extensions[] = {".mp4", ".mkv", ".webm", ".webp"};

// Which of --start, --end, --at, the video's and the sheet's own options were given.
struct OptionsSeen {
  // The values alone cannot tell: "--start 0" leaves the same start_ms as no --start at all, yet a
  // sheet refuses it.
  int start, end, at, scale, lossless, sheet_entries, sheet_offset;
};

// Returns 2, the exit code for a bad command line, so that a check can report and return in one
// statement. With a NULL value the colon and the value are left out.
static int argument_error(const char *what, const char *value) {
  fprintf(stderr, "xmas2004-capture: %s%s%s\n", what, value ? ": " : "", value ? value : "");
  usage_print(stderr);
  return 2;
}

// Writes `text` for roff: a backslash and each dash escaped, a line's leading dot or quote guarded.
static void manual_text(FILE *out, const char *text) {
  // In roff a dot or an apostrophe at the start of a line begins a request. The \& prints nothing
  // and merely moves the character off the line's start.
  if (text[0] == '.' || text[0] == '\'') fputs("\\&", out);
  for (const char *c = text; *c; c++) {
    // A bare dash may be typeset as a hyphen. The escaped one stays a minus sign, so option names
    // can be searched for and copied from the page.
    if (*c == '-') fputs("\\-", out);
    else if (*c == '\\') fputs("\\e", out);
    else fputc(*c, out);
  }
}

void options_manual(FILE *out) {
  // .nf turns line filling off, so the synopsis keeps its line breaks and indents until .fi.
  fputs(".SH SYNOPSIS\n.nf\n", out);
  for (const char *line : synopsis) manual_text(out, line), fputc('\n', out);
  fputs(".fi\n", out);
  fputs(".SH OPTIONS\n", out);
  for (const OptionHelp &option : option_help) {
    // .TP takes the whole next line as the tag of an indented paragraph. The name and its value
    // therefore share one line, and the newline after them starts the description.
    fputs(".TP\n.B ", out);
    manual_text(out, option.name);
    if (option.value[0]) fputs(" ", out), manual_text(out, option.value);
    fputs("\n", out);
    manual_text(out, option.text);
    fputs(".\n", out);
  }
}

// A whole non-negative number that fits an int; -1 for anything else.
static long parse_count(const char *text) {
  // strtol would accept leading spaces and a sign, so the first character has to be a digit: "-5",
  // "+5" and " 5" all give -1, as do an empty string and a missing value.
  if (text == NULL || *text < '0' || *text > '9') return -1;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise look like a new one.
  errno = 0;
  char *end = NULL;
  long value = strtol(text, &end, 10);
  // A rest such as the "x" of "60x" leaves `end` short of the terminator. The errno test catches
  // what overflows a long, the INT_MAX test what fits a 64-bit long but not an int.
  if (errno != 0 || *end != '\0' || value > INT_MAX) return -1;
  return value;
}

// Fills `out` with the comma-separated whole numbers of `text`; 0 when one is malformed.
static int parse_list(const char *text, std::vector<long> *out) {
  char item[32];
  for (const char *start = text;;) {
    const char *comma = strchr(start, ',');
    size_t length = comma ? (size_t)(comma - start) : strlen(start);
    // A length of 0 means an empty item, as in "", "1,,2" or the end of "1,". Items of 32
    // characters or more would not fit with their terminator.
    if (length == 0 || length >= sizeof item) return 0;
    memcpy(item, start, length);
    item[length] = '\0';
    long value = parse_count(item);
    if (value < 0) return 0;
    // Numbers are appended, so giving the option twice joins both lists. After a malformed item
    // the earlier ones stay in `out`, which does no harm because the callers then end the parse.
    out->push_back(value);
    if (comma == NULL) break;
    start = comma + 1;
  }
  return 1;
}

// Letter case is ignored, so "A.MP4" counts. The text must be longer than the suffix, so a bare
// ".mp4" does not.
static int ends_with(const char *text, const char *suffix) {
  size_t length = strlen(text), suffix_length = strlen(suffix);
  return length > suffix_length && strcasecmp(text + length - suffix_length, suffix) == 0;
}

static int directory_writable(const char *path) {
  // Making a file in a directory takes both write and search permission, hence W_OK with X_OK.
  struct stat info;
  return stat(path, &info) == 0 && S_ISDIR(info.st_mode) && access(path, W_OK | X_OK) == 0;
}

// 1 when `path` names a file (not a directory) that can be made in a writable directory.
static int file_creatable(const char *path) {
  struct stat info;
  // A failing stat is no error here: the file may not exist yet, and the directory test below
  // decides.
  if (stat(path, &info) == 0 && S_ISDIR(info.st_mode)) return 0;
  char directory[PATH_MAX];
  if (snprintf(directory, sizeof directory, "%s", path) >= (int)sizeof directory) return 0;
  char *slash = strrchr(directory, '/');
  if (slash == NULL) return directory_writable(".");
  // "out/a.png" is cut to "out". For "/a.png" the slash itself must stay, or the directory would
  // be an empty string instead of the root.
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
  // Giving the same output twice is allowed. output_take has already stored the newer name by
  // then, so the last one wins.
  if (options->mode != CAPTURE_NONE && options->mode != mode) {
    char what[64];
    snprintf(what, sizeof what, "%s cannot be combined with %s", mode_names[mode], mode_names[options->mode]);
    return argument_error(what, NULL);
  }
  options->mode = mode;
  return 0;
}

static int range_check(const CaptureOptions *options, const OptionsSeen *seen) {
  // Equal times are refused too, so the range is never empty and options_frame_total gives at
  // least 1.
  if (options->end_ms <= options->start_ms) return argument_error("--end must lie after --start", NULL);
  if (seen->at && options->mode != CAPTURE_PNG) return argument_error("--at needs --png", NULL);
  // A time equal to end_ms is refused because capture_frames stops before rendering that moment.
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
  // Only the upper bound needs a test, as parse_list has already refused negative numbers.
  for (long entry : options->sheet_entries)
    if (entry >= TIMELINE_SCENES) return argument_error("--sheet-entries takes entries 0 to " SHEET_LAST_ENTRY_TEXT, NULL);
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

// Makes the PNG folder and the folders above it, as mkdir -p does; 0, or the exit code after the reason.
static int png_dir_make(const char *path) {
  // Cleared so that an earlier error is not given as the reason. If it is still 0 after a failure,
  // the message says "not a directory" instead.
  errno = 0;
  if (!directory_make(path)) {
    char what[64];
    snprintf(what, sizeof what, "cannot make directory (%s)", errno ? strerror(errno) : "not a directory");
    return argument_error(what, path);
  }
  return directory_writable(path) ? 0 : argument_error("cannot write to directory", path);
}

static int output_check(const CaptureOptions *options) {
  // This creates folders on disk, unlike the other checks.
  if (options->mode == CAPTURE_PNG) return png_dir_make(options->png_dir);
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
  // Parsed before the name is known. It is -1 for a missing value or for text such as "10,20"; the
  // branches that use it refuse -1, and the list options read `value` themselves.
  long number = parse_count(value);
  if (strcmp(name, "--fps") == 0) {
    if (number <= 0 || number > 1000) return argument_error("--fps needs a whole number from 1 to 1000", value);
    options->fps = (int)number;
  } else if (strcmp(name, "--start") == 0 || strcmp(name, "--end") == 0) {
    if (number < 0) return argument_error("times are whole non-negative milliseconds", value);
    // The third character tells the two names apart: 's' in "--start", 'e' in "--end".
    if (name[2] == 's') options->start_ms = number, seen->start = 1; else options->end_ms = number, seen->end = 1;
  } else if (strcmp(name, "--at") == 0) {
    if (value == NULL || !parse_list(value, &options->at_ms)) return argument_error("--at needs times in ms, separated by commas", value);
    // The PNG output walks these times with one index that moves forward, so they must ascend
    // whatever order they were typed in.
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
  // Points at the options field that gets the name, so the three outputs share one check and one
  // assignment.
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
  // -1 stands for "not given", because 0 is a valid offset.
  options->sheet_offset_ms = -1;
  options->no_pbuffers = 0;
  options->gentle = 0;
}

// Takes an option that stands alone, without a value; -1 when `name` is not one of them.
static int flag_take(const char *name, CaptureOptions *options, OptionsSeen *seen) {
  // mode_set returns 0 or 2, which leaves -1 free to mean that the name is not a flag.
  if (strcmp(name, "--bench") == 0) return mode_set(options, CAPTURE_BENCH);
  if (strcmp(name, "--flashes") == 0) return mode_set(options, CAPTURE_FLASHES);
  if (strcmp(name, "--gentle") == 0) {
    options->gentle = 1;
    return 0;
  }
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
    // NULL after the last argument; the takers that need a value report it as missing.
    const char *value = i + 1 < argc ? argv[i + 1] : NULL;
    // The takers are tried in turn, and option_take comes last because it reports an unknown name.
    // With "--bench --fps 30", the flag moves on by one argument, while --fps also skips its "30"
    // through the i++ at the end.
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
  // Filled in after the loop, since --sheet-entries may come before or after --sheet.
  if (options->mode == CAPTURE_SHEET && !seen.sheet_entries)
    for (long entry = 0; entry < TIMELINE_SCENES; entry++) options->sheet_entries.push_back(entry);
  // The first failing check ends the run with its message. output_check goes last so that a
  // command line refused for another reason leaves no new folders behind.
  int bad = range_check(options, &seen);
  if (!bad) bad = sheet_check(options, &seen);
  if (!bad) bad = video_check(options, &seen);
  if (!bad) bad = output_check(options);
  return bad;
}

long options_frame_total(const CaptureOptions *options) {
  // Widened before multiplying, because a long has 32 bits on Windows and a long range at 1000 fps
  // would overflow it.
  long long span = (long long)(options->end_ms - options->start_ms) * options->fps;
  // Rounds up, so a part of a frame at the end counts as one: at 60 fps, 1000 ms gives 60999 /
  // 1000 = 60 and 1001 ms gives 61059 / 1000 = 61. The benchmark and the flash count size their
  // buffers by this.
  return (long)((span + 999) / 1000);
}
