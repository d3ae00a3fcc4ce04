// video.cpp -- the video pipe: raw frames into ffmpeg, muxed with the soundtrack cut to the range
#include "capture/video.h"
#include "runtime/clock.h"
#include "capture/progress.h"
#include "assets/assets.h"
#include "platform/platform.h"
#include <errno.h>
#include <limits.h>
#include <stdio.h>
#include <string.h>
#include <strings.h>
#include <unistd.h>

enum { VIDEO_MAX_ARGS = 96 };

// How each container is filled. The Vorbis soundtrack goes in as it is when the cut starts at
// the beginning; a cut elsewhere is decoded once, resampled to 48 kHz and encoded once (a copied
// stream can only start on a packet boundary and would drift off the picture by up to a block):
// AAC at the 384 kb/s video sites ask for, or Vorbis at its top quality, which keeps the
// waveform closer than Opus does. The lossless master keeps the frames in RGB (bgr0), so that
// they decode to exactly the pixels rendered. The lossy videos are converted to YUV by the
// BT.709 matrix in limited range and say so in the stream and the container, as players and
// video sites assume for HD; the animated WebP is converted by libwebp itself, by the BT.601
// matrix its format fixes. The Matroska H.264 has no B-frames: from a Matroska file that
// reorders its frames Firefox shows an earlier frame than the one sought.
struct VideoContainer {
  const char *extension;
  int lossless;              // 1: the row for --lossless
  const char *format;        // ffmpeg's muxer
  const char *pixels;        // the last filter: how the upright RGB frames become the stream's pixels
  const char *video[24];     // encoder arguments, null-terminated
  const char *audio[12];     // encoder arguments for a re-encoded soundtrack; empty: no sound
  int vorbis;                // 1: the container takes the Vorbis stream as it is
};

// RGB to YUV 4:2:0 by the BT.709 matrix, limited range, rounded exactly.
#define VIDEO_BT709_PIXELS "scale=out_color_matrix=bt709:out_range=tv:flags=bicubic+accurate_rnd,format=yuv420p"
// The same stated to the encoder, which writes it into the stream, and to the muxer.
#define VIDEO_BT709_TAGS "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv"
// The soundtrack at 48 kHz, by ffmpeg's own resampler, which every build has.
#define VIDEO_SOUND_48K "-ar", "48000"

static const VideoContainer video_containers[] = {
  {".mp4", 0, "mp4", VIDEO_BT709_PIXELS,
   {"-c:v", "libx264", "-preset", "medium", "-crf", "18", VIDEO_BT709_TAGS, "-movflags", "+faststart", NULL},
   {VIDEO_SOUND_48K, "-c:a", "aac", "-b:a", "384k", NULL}, 0},
  {".mkv", 0, "matroska", VIDEO_BT709_PIXELS,
   {"-c:v", "libx264", "-preset", "medium", "-crf", "18", "-bf", "0", VIDEO_BT709_TAGS, NULL},
   {VIDEO_SOUND_48K, "-c:a", "libvorbis", "-q:a", "10", NULL}, 1},
  {".mkv", 1, "matroska", "format=bgr0",
   {"-c:v", "ffv1", "-level", "3", "-g", "1", "-slicecrc", "1", NULL},
   {"-c:a", "flac", NULL}, 0},
  {".webm", 0, "webm", VIDEO_BT709_PIXELS,
   {"-c:v", "libvpx-vp9", "-crf", "30", "-b:v", "0", "-deadline", "good", "-cpu-used", "4", "-row-mt", "1",
    VIDEO_BT709_TAGS, NULL},
   {VIDEO_SOUND_48K, "-c:a", "libvorbis", "-q:a", "10", NULL}, 1},
  {".webp", 0, "webp", "format=bgra",
   {"-c:v", "libwebp_anim", "-lossless", "0", "-quality", "60", "-compression_level", "6", "-loop", "0", NULL},
   {NULL}, 0},
};

// Written into each container's comment tag, for a viewer who meets the video before its flashes.
// The times are the demo's (the --flashes figures), whatever range the video holds.
static const char *const video_warning =
    "comment=Warning: this demo flashes. From about 68 to 98 s and 128 to 138 s of the demo the screen flashes "
    "up to 25 times a second, through most of the first 42 s up to 14 times, and near 60 s and from 140 to 167 s "
    "up to 8 times a second. Its gentle way (xmas2004 --gentle) holds it to three.";

// In its place, for a video made the gentle way (--gentle).
static const char *const video_gentle_note =
    "comment=Made the gentle way to watch: no second holds more than three general or three red flashes, "
    "counted as broadcasters count them (ITU-R BT.1702); where the demo flashes faster, the picture is softened.";

static ProcessPipe *video_pipe;    // ffmpeg's standard input
static int video_broken;           // ffmpeg stopped reading
static char video_temp[PATH_MAX];  // the video until it is complete
static char video_music[PATH_MAX]; // the soundtrack, as a file ffmpeg can seek in, beside the video
static const char *video_path;
static long video_done;

static const VideoContainer *video_container_for(const char *path, int lossless) {
  size_t length = strlen(path);
  for (const VideoContainer &container : video_containers) {
    size_t extension_length = strlen(container.extension);
    if (container.lossless == lossless && length > extension_length &&
        strcasecmp(path + length - extension_length, container.extension) == 0)
      return &container;
  }
  return NULL;
}

// The argument list being built for ffmpeg, with room for the numbers it quotes.
struct VideoArgs {
  const char *argv[VIDEO_MAX_ARGS];
  int count;
  char fps[16], seek[32], length[32], filter[256];
};

static void args_add(VideoArgs *args, const char *const *list) {
  for (; *list != NULL && args->count < VIDEO_MAX_ARGS - 1; list++) args->argv[args->count++] = *list;
  args->argv[args->count] = NULL;
}

// Upright frames, enlarged by whole pixels: a video site's own soft scaling of a small frame
// blurs it, a nearest-neighbour enlargement keeps every pixel sharp. The enlargement stays in
// RGB, so that the container's own conversion alone decides the colours.
static void video_filter(VideoArgs *args, const VideoContainer *container, int scale) {
  if (scale == 1) snprintf(args->filter, sizeof args->filter, "vflip,%s", container->pixels);
  else snprintf(args->filter, sizeof args->filter, "vflip,scale=iw*%d:ih*%d:flags=neighbor,format=rgb24,%s", scale, scale, container->pixels);
}

// The soundtrack from `music`, cut to the range, beside the picture; nothing for a silent format.
static void video_args_sound(VideoArgs *args, const VideoContainer *container, long start_ms) {
  const char *input[] = {"-ss", args->seek, "-t", args->length, "-i", video_music, "-map", "0:v:0", "-map", "1:a:0", NULL};
  const char *copy[] = {"-c:a", "copy", NULL};
  const char *picture_only[] = {"-map", "0:v:0", NULL};
  if (container->audio[0] == NULL) {
    args_add(args, picture_only);
    return;
  }
  args_add(args, input);
  args_add(args, container->vorbis && start_ms == 0 ? copy : container->audio);
}

// Raw frames on standard input, bottom row first; the soundtrack from `music` cut to the range.
static void video_args_build(VideoArgs *args, const VideoContainer *container, const CaptureOptions *options) {
  long start_ms = options->start_ms, frame_total = options_frame_total(options);
  snprintf(args->fps, sizeof args->fps, "%d", options->fps);
  snprintf(args->seek, sizeof args->seek, "%ld.%03ld", start_ms / 1000, start_ms % 1000);
  snprintf(args->length, sizeof args->length, "%.6f", (double)frame_total / options->fps);
  video_filter(args, container, options->video_scale);
  const char *input[] = {"ffmpeg", "-hide_banner", "-nostats", "-loglevel", "error", "-y",
                         "-f", "rawvideo", "-pix_fmt", "rgb24", "-video_size", "640x480",
                         "-framerate", args->fps, "-i", "pipe:0", NULL};
  const char *filter[] = {"-vf", args->filter, NULL};
  const char *output[] = {"-map_metadata", "-1", "-metadata", options->gentle ? video_gentle_note : video_warning, "-fflags", "+bitexact",
                          "-f", container->format, video_temp, NULL};
  args->count = 0;
  args_add(args, input);
  video_args_sound(args, container, start_ms);
  args_add(args, filter);
  args_add(args, container->video);
  args_add(args, output);
}

// A hidden file beside the video holding the embedded soundtrack, for ffmpeg; 1 when written.
static int video_music_file(const char *path) {
  if (!file_temp_beside(path, video_music, sizeof video_music)) return 0;
  FILE *file = fopen(video_music, "wb");
  size_t wrote = file != NULL ? fwrite(music_data, 1, music_data_size, file) : 0;
  if (file != NULL && fclose(file) == 0 && wrote == music_data_size) return 1;
  remove(video_music);
  return 0;
}

static int video_fail(const char *what, int error) {
  fprintf(stderr, "xmas2004-capture: %s%s%s\n", what, error ? ": " : "", error ? strerror(error) : "");
  return 0;
}

int video_available(void) {
  if (process_found("ffmpeg")) return 1;
  fprintf(stderr, "xmas2004-capture: --video needs ffmpeg, and there is none on the PATH\n");
  return 0;
}

int video_open(const CaptureOptions *options) {
  const char *path = options->video_path;
  const VideoContainer *container = video_container_for(path, options->video_lossless);
  if (container == NULL) return video_fail("no container for this file name", 0);
  video_path = path;
  video_done = 0;
  video_broken = 0;
  if (!video_music_file(path)) return video_fail("cannot hold the soundtrack for ffmpeg beside the video", errno);
  if (!file_temp_beside(path, video_temp, sizeof video_temp)) {
    remove(video_music);
    return video_fail("cannot make a temporary file beside the video", errno);
  }
  VideoArgs args;
  video_args_build(&args, container, options);
  video_pipe = process_pipe_open(args.argv);
  if (video_pipe == NULL) {
    remove(video_temp);
    remove(video_music);
    return video_fail("cannot run ffmpeg", 0);
  }
  progress_start(options_frame_total(options));
  return 1;
}

int video_write_frame(const unsigned char *rgb) {
  if (!video_broken && !process_pipe_write(video_pipe, rgb, (size_t)CAPTURE_WIDTH * CAPTURE_HEIGHT * 3)) video_broken = 1;
  if (video_broken) return 0;
  progress_update(++video_done);
  return 1;
}

int video_close(int rendered) {
  int status = video_pipe != NULL ? process_pipe_close(video_pipe) : -1;
  video_pipe = NULL;
  remove(video_music);
  if (rendered && status == 0 && file_rename_over(video_temp, video_path)) {
    progress_finish(video_done);
    return 1;
  }
  int error = errno;
  remove(video_temp);
  if (rendered && status == 0) return video_fail("cannot name the video", error);
  if (status != 0) {
    char what[96];
    snprintf(what, sizeof what, "ffmpeg failed (exit status %d); no video written", status);
    return video_fail(what, 0);
  }
  return video_fail("capture stopped; no video written", 0);
}
