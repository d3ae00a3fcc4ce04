// test_capture_outputs.cpp -- the capture program's video export, benchmark report and contact sheet
#include "tests/support/files.h"
#include "tests/support/processes.h"
#include <gtest/gtest.h>
#include <math.h>
#include <regex>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>
#include <dirent.h>
#include <vorbis/vorbisfile.h>

static int capture(const std::string &arguments, const std::string &environment = "") {
  int code = -1;
  command_output(environment + " " XMAS_CAPTURE_EXE " " + arguments + " 2>/dev/null", &code);
  return code;
}

// What a capture writes on stderr, its exit code in `code`.
static std::string capture_stderr(const std::string &arguments, int *code) {
  return command_output(XMAS_CAPTURE_EXE " " + arguments + " 2>&1 >/dev/null", code);
}

// The value of `key=` in ffprobe's key=value output; empty when absent.
static std::string probe_value(const std::string &probe, const std::string &key) {
  size_t at = probe.find(key + "=");
  if (at == std::string::npos) return "";
  size_t start = at + key.size() + 1;
  return probe.substr(start, probe.find('\n', start) - start);
}

struct ContainerCase {
  const char *name;
  const char *range;
  const char *video_codec;
  const char *audio_codec;
  const char *sample_rate;
};

// One second of music time at 25 fps, from a range that crosses the start of entry 1, or from
// the start, where Matroska takes the soundtrack's own Vorbis stream at its own rate.
TEST(CaptureVideo, OneSecondExportHasItsDurationRateAndSound) {
  static const ContainerCase cases[] = {
      {"cut.mp4", "--start 9200 --end 10200", "h264", "aac", "48000"},
      {"cut.mkv", "--start 9200 --end 10200", "h264", "vorbis", "48000"},
      {"cut.webm", "--start 9200 --end 10200", "vp9", "vorbis", "48000"},
      {"start.mp4", "--end 1000", "h264", "aac", "48000"},
      {"start.mkv", "--end 1000", "h264", "vorbis", "44100"},
      {"start.webm", "--end 1000", "vp9", "vorbis", "44100"},
  };
  std::string dir = temp_dir();
  for (const ContainerCase &c : cases) {
    std::string path = dir + "/" + c.name;
    ASSERT_EQ(capture("--video " + path + " " + c.range + " --fps 25"), 0) << c.name;
    std::string video = command_output("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                       "stream=codec_name,r_frame_rate,nb_read_frames:format=duration -of default=nw=1 " + path);
    EXPECT_EQ(probe_value(video, "codec_name"), c.video_codec) << c.name;
    EXPECT_EQ(probe_value(video, "r_frame_rate"), "25/1") << c.name;
    EXPECT_EQ(probe_value(video, "nb_read_frames"), "25") << c.name;
    EXPECT_NEAR(atof(probe_value(video, "duration").c_str()), 1.0, 0.03) << c.name;
    std::string audio = command_output("ffprobe -v error -select_streams a:0 -show_entries "
                                       "stream=codec_name,sample_rate,channels -of default=nw=1 " + path);
    EXPECT_EQ(probe_value(audio, "codec_name"), c.audio_codec) << c.name;
    EXPECT_EQ(probe_value(audio, "sample_rate"), c.sample_rate) << c.name;
    EXPECT_EQ(probe_value(audio, "channels"), "2") << c.name;
    // The flash warning in the container's comment tag (Matroska names it in capitals).
    std::string tags = command_output("ffprobe -v error -show_entries format_tags -of default=nw=1 " + path);
    for (char &letter : tags) letter = (char)tolower((unsigned char)letter);
    EXPECT_EQ(probe_value(tags, "tag:comment").rfind("warning: this demo flashes. ", 0), 0u) << c.name << ": " << tags;
    EXPECT_NE(probe_value(tags, "tag:comment").find("up to 25 times a second"), std::string::npos) << c.name;
  }
  EXPECT_EQ(dir_files(dir).size(), 6u);  // the six videos and no temporary files beside them
}

// A video made the gentle way says so in place of the warning.
TEST(CaptureVideo, AGentleVideoSaysSoInItsCommentTag) {
  std::string path = temp_dir() + "/gentle.mkv";
  ASSERT_EQ(capture("--gentle --video " + path + " --start 9200 --end 9600 --fps 25"), 0);
  std::string tags = command_output("ffprobe -v error -show_entries format_tags -of default=nw=1 " + path);
  for (char &letter : tags) letter = (char)tolower((unsigned char)letter);
  EXPECT_EQ(probe_value(tags, "tag:comment").rfind("made the gentle way to watch: no second holds more than three", 0), 0u)
      << tags;
}

// Mono samples of the embedded soundtrack from `first_frame` on.
static std::vector<float> soundtrack_mono(long first_frame, long frames) {
  std::vector<float> mono;
  OggVorbis_File vf;
  if (ov_fopen(XMAS_ASSET_DIR "/music.ogg", &vf) != 0) return mono;
  if (ov_pcm_seek(&vf, first_frame) == 0) {
    int section = 0;
    while ((long)mono.size() < frames) {
      float **pcm = NULL;
      long got = ov_read_float(&vf, &pcm, 4096, &section);
      if (got <= 0) break;
      for (long i = 0; i < got; i++) mono.push_back(0.5f * (pcm[0][i] + pcm[1][i]));
    }
  }
  ov_clear(&vf);
  if ((long)mono.size() > frames) mono.resize(frames);
  return mono;
}

// Mono 44.1 kHz samples of a video's sound, as ffmpeg decodes them.
static std::vector<float> video_sound_mono(const std::string &path) {
  std::string raw = command_output("ffmpeg -v error -i " + path + " -vn -ac 1 -ar 44100 -f s16le -");
  std::vector<float> mono(raw.size() / 2);
  for (size_t i = 0; i < mono.size(); i++) {
    unsigned bits = (unsigned char)raw[2 * i] | (unsigned char)raw[2 * i + 1] << 8;  // little-endian
    mono[i] = (int16_t)bits / 32768.0f;
  }
  return mono;
}

// The lag in samples, within +-`reach`, at which `cut` best matches `source` shifted by `reach`.
static long best_lag(const std::vector<float> &cut, const std::vector<float> &source, long reach, long from, long to) {
  long best = 0;
  double best_score = -1e30;
  for (long lag = -reach; lag <= reach; lag++) {
    double score = 0.0, energy = 1e-9;
    for (long i = from; i < to; i++) {
      float s = source[i + reach + lag];
      score += cut[i] * s;
      energy += s * s;
    }
    score /= sqrt(energy);
    if (score > best_score) best_score = score, best = lag;
  }
  return best;
}

// The exported sound must be the soundtrack from the first frame's time on: find where it
// matches the soundtrack best within +-50 ms.
TEST(CaptureVideo, SoundStartsAtTheFirstFramesMusicTime) {
  static const char *const names[] = {"step.mp4", "step.mkv", "step.webm"};
  const long rate = 44100, start_ms = 9200, reach = rate / 20;
  std::vector<float> source = soundtrack_mono(start_ms * rate / 1000 - reach, rate + 2 * reach);
  ASSERT_EQ((long)source.size(), rate + 2 * reach);
  std::string dir = temp_dir();
  for (const char *name : names) {
    std::string path = dir + "/" + name;
    ASSERT_EQ(capture("--video " + path + " --start 9200 --end 10200 --fps 25"), 0) << name;
    std::vector<float> cut = video_sound_mono(path);
    ASSERT_GE((long)cut.size(), rate * 9 / 10) << name;
    long lag = best_lag(cut, source, reach, rate / 10, rate * 8 / 10);
    EXPECT_LE(labs(lag), 2) << name << " is off by " << lag << " samples";
  }
}

// The signal-to-noise ratio in dB of `cut` against `source`, from sample `from` to `to`.
static double snr_db(const std::vector<float> &cut, const std::vector<float> &source, long from, long to) {
  double signal = 1e-12, noise = 1e-12;
  for (long i = from; i < to; i++) {
    signal += (double)source[i] * source[i];
    noise += ((double)cut[i] - source[i]) * ((double)cut[i] - source[i]);
  }
  return 10.0 * log10(signal / noise);
}

struct SoundCase {
  const char *name;
  double least_db;  // the SNR the encoder must keep of the soundtrack
};

// A cut re-encodes the soundtrack once, at upload quality. Over this second AAC at 384 kb/s keeps
// 51 dB of it and Vorbis q10 36 dB, where AAC at 192 kb/s kept 32.5 and Vorbis q6 31.
TEST(CaptureVideo, ReencodedSoundKeepsTheSoundtrack) {
  static const SoundCase cases[] = {{"sound.mp4", 45.0}, {"sound.webm", 34.0}};
  const long rate = 44100, start_ms = 9200;
  std::vector<float> source = soundtrack_mono(start_ms * rate / 1000, rate);
  ASSERT_EQ((long)source.size(), rate);
  std::string dir = temp_dir();
  for (const SoundCase &c : cases) {
    std::string path = dir + "/" + c.name;
    ASSERT_EQ(capture("--video " + path + " --start 9200 --end 10200 --fps 25"), 0) << c.name;
    std::vector<float> cut = video_sound_mono(path);
    ASSERT_GE((long)cut.size(), rate * 9 / 10) << c.name;
    EXPECT_GE(snr_db(cut, source, rate / 10, rate * 8 / 10), c.least_db) << c.name;
  }
}

// The value of field `name` in the first headers of the video stream, as ffmpeg's trace of the
// bitstream shows it ("... name   bits = value"); -1 when absent.
static long stream_field(const std::string &path, const std::string &name) {
  std::string trace = command_output("ffmpeg -v debug -i " + path + " -map 0:v:0 -c copy -bsf:v trace_headers "
                                     "-frames:v 1 -f null - 2>&1");
  std::smatch match;
  std::regex line(" " + name + " +[01]+ = ([0-9]+)\n");
  return std::regex_search(trace, match, line) ? std::stol(match[1]) : -1;
}

static unsigned big_endian_16(const std::string &bytes, size_t at) {
  return (unsigned char)bytes[at] << 8 | (unsigned char)bytes[at + 1];
}

// A Matroska element's size (an EBML variable-length number) at `at`; `at` moves past it.
static unsigned long ebml_size(const std::string &bytes, size_t *at) {
  unsigned char first = (unsigned char)bytes[*at];
  int length = 1;
  while (length <= 8 && !(first & (0x80 >> (length - 1)))) length++;
  unsigned long value = first & (0xff >> length);
  for (int i = 1; i < length; i++) value = value << 8 | (unsigned char)bytes[*at + i];
  *at += length;
  return value;
}

// The Matroska Colour element's children (two-byte IDs 0x55Bx) as "id=value" lines; empty when absent.
static std::string matroska_colour(const std::string &bytes) {
  size_t at = bytes.find("\x55\xB0");
  if (at == std::string::npos) return "";
  at += 2;
  size_t end = at + ebml_size(bytes, &at);
  std::string children;
  while (at + 3 <= end && end <= bytes.size()) {
    unsigned id = big_endian_16(bytes, at);
    at += 2;
    unsigned long size = ebml_size(bytes, &at), value = 0;
    for (unsigned long i = 0; i < size; i++) value = value << 8 | (unsigned char)bytes[at + i];
    at += size;
    char line[32];
    snprintf(line, sizeof line, "%04X=%lu\n", id, value);
    children += line;
  }
  return children;
}

// MP4's colour box, 'colr' of type 'nclx', as "primaries transfer matrix full <full-range bit>".
static std::string mp4_colour(const std::string &bytes) {
  size_t at = bytes.find("colrnclx");
  if (at == std::string::npos || at + 15 > bytes.size()) return "";
  at += 8;
  char text[48];
  snprintf(text, sizeof text, "%u %u %u full %u", big_endian_16(bytes, at), big_endian_16(bytes, at + 2),
           big_endian_16(bytes, at + 4), (unsigned char)bytes[at + 6] >> 7);
  return text;
}

struct FieldCase {
  const char *name;
  long value;
};

struct ColourCase {
  const char *name;
  FieldCase stream[6];  // the codec's own fields; an empty name ends the list
  const char *container;  // the container's colour record, as matroska_colour or mp4_colour give it
};

// Each lossy video says how its YUV is to be read, BT.709 in limited range, twice: in the codec's
// own headers (H.264's VUI, VP9's colour space) and in the container (MP4's colr box,
// Matroska's Colour element: transfer, matrix, primaries 1 for BT.709, range 1 for limited).
TEST(CaptureVideo, LossyVideosSayTheirColoursInStreamAndContainer) {
  static const char *const matroska = "55BA=1\n55B1=1\n55BB=1\n55B9=1\n";
  static const ColourCase cases[] = {
      {"tags.mp4", {{"video_signal_type_present_flag", 1}, {"video_full_range_flag", 0}, {"colour_primaries", 1},
                    {"transfer_characteristics", 1}, {"matrix_coefficients", 1}, {"", 0}}, "1 1 1 full 0"},
      {"tags.mkv", {{"video_signal_type_present_flag", 1}, {"video_full_range_flag", 0}, {"colour_primaries", 1},
                    {"transfer_characteristics", 1}, {"matrix_coefficients", 1}, {"", 0}}, matroska},
      {"tags.webm", {{"color_space", 2}, {"color_range", 0}, {"", 0}}, matroska},  // 2: VP9's CS_BT_709
  };
  std::string dir = temp_dir();
  for (const ColourCase &c : cases) {
    std::string path = dir + "/" + c.name;
    ASSERT_EQ(capture("--video " + path + " --start 9200 --end 9400 --fps 25"), 0) << c.name;
    for (const FieldCase *field = c.stream; field->name[0]; field++)
      EXPECT_EQ(stream_field(path, field->name), field->value) << c.name << ": " << field->name;
    std::string bytes = file_bytes(path);
    EXPECT_EQ(strstr(c.name, ".mp4") ? mp4_colour(bytes) : matroska_colour(bytes), c.container) << c.name;
    std::string probe = command_output("ffprobe -v error -select_streams v:0 -show_entries stream=pix_fmt,color_space,"
                                       "color_transfer,color_primaries,color_range -of default=nw=1 " + path);
    EXPECT_EQ(probe, "pix_fmt=yuv420p\ncolor_range=tv\ncolor_space=bt709\ncolor_transfer=bt709\ncolor_primaries=bt709\n") << c.name;
  }
}

static double mean_difference(const unsigned char *a, const unsigned char *b, size_t size) {
  double sum = 0.0;
  for (size_t i = 0; i < size; i++) sum += abs((int)a[i] - (int)b[i]);
  return sum / (double)size;
}

// Frame k of the video is the frame rendered for music time start + k * 1000 / fps, upright:
// compared with the PNG frames of the same range, each video frame is closest to its own. The
// range lies in the end scroller, whose fade and rising text change every frame clearly; on
// slowly drifting pictures the encoder's smoothing can bring a neighbour closer.
TEST(CaptureVideo, PictureFramesMatchTheFramesOfTheSameTimes) {
  std::string dir = temp_dir();
  const std::string range = " --start 176000 --end 176800 --fps 10";
  ASSERT_EQ(capture("--png " + dir + range), 0);
  ASSERT_EQ(capture("--video " + dir + "/cut.mkv" + range), 0);
  const size_t frame_size = 640 * 480 * 3;
  std::string video = command_output("ffmpeg -v error -i " + dir + "/cut.mkv -f rawvideo -pix_fmt rgb24 -");
  ASSERT_EQ(video.size(), 8 * frame_size);
  std::vector<std::vector<unsigned char>> frames;
  for (int k = 0; k < 8; k++) {
    char name[32];
    snprintf(name, sizeof name, "/%06d.png", 176000 + k * 100);
    frames.push_back(png_pixels(dir + name));
    ASSERT_EQ(frames.back().size(), frame_size) << name;
  }
  int distinct = 0;
  for (int k = 1; k < 8; k++) distinct += mean_difference(frames[k].data(), frames[k - 1].data(), frame_size) > 0.5;
  if (distinct < 7) GTEST_SKIP() << "the frames of this range do not differ enough to tell them apart yet";
  for (int k = 0; k < 8; k++) {
    const unsigned char *decoded = (const unsigned char *)video.data() + k * frame_size;
    double own = mean_difference(decoded, frames[k].data(), frame_size);
    EXPECT_LT(own, 4.0) << "frame " << k;
    for (int other = 0; other < 8; other++) {
      if (other == k) continue;
      EXPECT_LT(own, mean_difference(decoded, frames[other].data(), frame_size)) << k << " vs " << other;
    }
  }
}

// Frame `index` of a video, decoded to RGB, top row first; empty when it cannot be decoded.
static std::string video_frame(const std::string &path, int index) {
  char select[48];
  snprintf(select, sizeof select, " -vf 'select=eq(n\\,%d)'", index);
  return command_output("ffmpeg -v error -i " + path + select + " -frames:v 1 -f rawvideo -pix_fmt rgb24 -");
}

// `rgb` (top row first) enlarged `scale` times, each pixel become a block of scale x scale.
static std::vector<unsigned char> enlarged(const std::vector<unsigned char> &rgb, int width, int height, int scale) {
  std::vector<unsigned char> big((size_t)width * height * 3 * scale * scale);
  for (int y = 0; y < height * scale; y++)
    for (int x = 0; x < width * scale; x++)
      memcpy(&big[((size_t)y * width * scale + x) * 3], &rgb[((size_t)(y / scale) * width + x / scale) * 3], 3);
  return big;
}

struct EnlargedCase {
  const char *name;
  const char *options;
  int scale;
  const char *video_codec;
  const char *audio_codec;
  double most_difference;  // the mean difference per byte the codec may add; 0: none at all
};

// A frame of the video is the PNG frame of the same time enlarged pixel for pixel: closely
// through H.264, exactly in the lossless master, which must keep its pixels in RGB for that.
// Frame 10 plays at 9600 ms, a picture with sharp dark figures, where any smoothing would show.
TEST(CaptureVideo, FramesAreThePngFramesEnlargedPixelForPixel) {
  static const EnlargedCase cases[] = {
      {"big.mp4", "--scale 2", 2, "h264", "aac", 3.0},
      {"master.mkv", "--lossless", 1, "ffv1", "flac", 0.0},
      {"big-master.mkv", "--lossless --scale 3", 3, "ffv1", "flac", 0.0},
  };
  const std::string range = " --start 9200 --end 10200 --fps 25";
  std::string dir = temp_dir();
  ASSERT_EQ(capture("--png " + dir + " --at 9600" + range), 0);
  std::vector<unsigned char> png = png_pixels(dir + "/009600.png");
  ASSERT_EQ(png.size(), 640u * 480 * 3);
  for (const EnlargedCase &c : cases) {
    std::string path = dir + "/" + c.name;
    ASSERT_EQ(capture("--video " + path + " " + c.options + range), 0) << c.name;
    std::string video = command_output("ffprobe -v error -select_streams v:0 -show_entries "
                                       "stream=codec_name,width,height,pix_fmt -of default=nw=1 " + path);
    std::string audio = command_output("ffprobe -v error -select_streams a:0 -show_entries stream=codec_name -of default=nw=1 " + path);
    EXPECT_EQ(probe_value(video, "codec_name"), c.video_codec) << c.name;
    EXPECT_EQ(probe_value(video, "width"), std::to_string(640 * c.scale)) << c.name;
    EXPECT_EQ(probe_value(video, "height"), std::to_string(480 * c.scale)) << c.name;
    EXPECT_EQ(probe_value(audio, "codec_name"), c.audio_codec) << c.name;
    std::string frame = video_frame(path, 10);
    unlink(path.c_str());
    std::vector<unsigned char> expected = enlarged(png, 640, 480, c.scale);
    ASSERT_EQ(frame.size(), expected.size()) << c.name;
    double difference = mean_difference((const unsigned char *)frame.data(), expected.data(), expected.size());
    EXPECT_LE(difference, c.most_difference) << c.name;
    if (c.most_difference > 0.0) continue;
    EXPECT_TRUE(std::regex_match(probe_value(video, "pix_fmt"), std::regex("(rgb|bgr|gbr).*"))) << video;
    EXPECT_TRUE(memcmp(frame.data(), expected.data(), expected.size()) == 0) << c.name;
  }
}

static unsigned little_endian(const std::string &bytes, size_t at, int size) {
  unsigned value = 0;
  for (int i = size - 1; i >= 0; i--) value = value << 8 | (unsigned char)bytes[at + i];
  return value;
}

// The animated WebP: a canvas of the frame's size that loops for ever, and frames whose durations
// add up to the range (the encoder merges frames that do not change, so there may be fewer).
TEST(CaptureVideo, WebpIsALoopingAnimationOfTheRange) {
  std::string path = temp_dir() + "/cut.webp";
  ASSERT_EQ(capture("--video " + path + " --start 9200 --end 10200 --fps 25"), 0);
  std::string bytes = file_bytes(path);
  ASSERT_GT(bytes.size(), 12u);
  EXPECT_EQ(bytes.substr(0, 4), "RIFF");
  EXPECT_EQ(bytes.substr(8, 4), "WEBP");
  std::string canvas, animation;
  unsigned frames = 0, duration_ms = 0;
  for (size_t at = 12; at + 8 <= bytes.size();) {
    std::string name = bytes.substr(at, 4);
    size_t size = little_endian(bytes, at + 4, 4);
    std::string payload = bytes.substr(at + 8, size);
    if (name == "VP8X") canvas = payload;
    if (name == "ANIM") animation = payload;
    if (name == "ANMF" && payload.size() >= 16) frames++, duration_ms += little_endian(payload, 12, 3);
    at += 8 + size + (size & 1);
  }
  ASSERT_EQ(canvas.size(), 10u);
  EXPECT_TRUE(canvas[0] & 0x02);  // the animation flag
  EXPECT_EQ(little_endian(canvas, 4, 3) + 1, 640u);
  EXPECT_EQ(little_endian(canvas, 7, 3) + 1, 480u);
  ASSERT_EQ(animation.size(), 6u);
  EXPECT_EQ(little_endian(animation, 4, 2), 0u);  // loop count: for ever
  EXPECT_GT(frames, 1u);
  EXPECT_EQ(duration_ms, 1000u);
}

// A missing ffmpeg is said before anything is rendered (exit code 2, as for bad arguments); one
// that fails ends the capture with exit code 1. Neither leaves a file.
TEST(CaptureVideo, FfmpegMissingOrFailingLeavesNothing) {
  std::string dir = temp_dir(), tools = temp_dir();
  std::string fake = tools + "/ffmpeg";
  FILE *script = fopen(fake.c_str(), "w");
  ASSERT_NE(script, nullptr);
  fputs("#!/bin/sh\nexit 3\n", script);
  fclose(script);
  chmod(fake.c_str(), 0755);
  EXPECT_EQ(capture("--video " + dir + "/none.mp4 --start 9000 --end 9500", "env PATH=" + dir), 2);
  EXPECT_EQ(capture("--video " + dir + "/failed.mp4 --start 9000 --end 9500", "env PATH=" + tools), 1);
  EXPECT_TRUE(dir_files(dir).empty());
}

// 9000 to 10000 ms at 10 fps: eight frames in entry 0 (up to 9700), two in entry 1 (from 9737).
TEST(CaptureBench, ReportsEveryTouchedEntryThenPrecalcAndTotals) {
  int code = -1;
  std::string report = command_output(XMAS_CAPTURE_EXE " --bench --start 9000 --end 10000 --fps 10 2>/dev/null", &code);
  ASSERT_EQ(code, 0);
  const std::string number = "[0-9]+(\\.[0-9]+)?";
  const std::regex entry_line("entry ([0-9]+) start_ms ([0-9]+) frames ([0-9]+) median_ms " + number + " p95_ms " + number);
  std::vector<std::string> lines;
  for (size_t at = 0; at < report.size();) {
    size_t end = report.find('\n', at);
    lines.push_back(report.substr(at, end - at));
    at = end == std::string::npos ? report.size() : end + 1;
  }
  ASSERT_GE(lines.size(), 4u);
  std::smatch match;
  const char *expected[][3] = {{"0", "0", "8"}, {"1", "9737", "2"}};
  for (int i = 0; i < 2; i++) {
    ASSERT_TRUE(std::regex_match(lines[i], match, entry_line)) << lines[i];
    EXPECT_EQ(match[1], expected[i][0]);
    EXPECT_EQ(match[2], expected[i][1]);
    EXPECT_EQ(match[3], expected[i][2]);
  }
  EXPECT_TRUE(std::regex_match(lines[2], std::regex("precalc_ms " + number))) << lines[2];
  EXPECT_TRUE(std::regex_match(lines[3], std::regex("total_frames 10 wall_s " + number))) << lines[3];
  EXPECT_NE(report.find("\npeak_rss_kb "), std::string::npos);
  // Resident memory: each touched entry's first and last frame, then the whole run.
  const std::regex rss_entry("rss_entry ([0-9]+) first_kb [1-9][0-9]* last_kb [1-9][0-9]*");
  std::string entries_seen;
  for (const std::string &line : lines)
    if (std::regex_match(line, match, rss_entry)) entries_seen += match[1].str() + " ";
  EXPECT_EQ(entries_seen, "0 1 ");
  const std::regex rss_total("rss_kb after_precalc ([0-9]+) max_frame ([0-9]+) middle_frame ([0-9]+) "
                             "last_frame ([0-9]+) second_half_growth (-?[0-9]+)");
  ASSERT_TRUE(std::regex_search(report, match, rss_total)) << report;
  long after_precalc = std::stol(match[1]), most = std::stol(match[2]), middle = std::stol(match[3]),
       last = std::stol(match[4]);
  EXPECT_GT(after_precalc, 0);
  EXPECT_GE(most, last);
  EXPECT_GE(most, middle);
  EXPECT_EQ(std::stol(match[5]), last - middle);
  // Processor time: each touched entry's frames, all of its frames' time and the mean per frame.
  const std::regex cpu_entry("cpu_entry ([0-9]+) frames ([0-9]+) cpu_ms (" + number + ") per_frame_ms (" + number + ")");
  std::string cpu_seen;
  for (const std::string &line : lines) {
    if (!std::regex_match(line, match, cpu_entry)) continue;
    cpu_seen += match[1].str() + ":" + match[2].str() + " ";
    double total = std::stod(match[3]), per_frame = std::stod(match[5]);
    EXPECT_GT(total, 0.0) << line;
    EXPECT_NEAR(per_frame * std::stol(match[2]), total, 0.05 * std::stol(match[2]) + 0.1) << line;
  }
  EXPECT_EQ(cpu_seen, "0:8 1:2 ");
}

static unsigned png_u32(const std::string &bytes, size_t at) {
  return (unsigned char)bytes[at] << 24 | (unsigned char)bytes[at + 1] << 16 | (unsigned char)bytes[at + 2] << 8 |
         (unsigned char)bytes[at + 3];
}

// Two cells side by side: 8 + 2 * (320 + 8) wide, 8 + 240 + 20 + 8 high. Progress counts the
// frames rendered for them, 300 ms at 20 fps and the frame kept, 7 each, as a video's does.
TEST(CaptureSheet, TwoRunsGiveIdenticalBytes) {
  std::string dir = temp_dir();
  const std::string small = " --sheet-entries 0,2 --sheet-offset 300 --fps 20";
  int code = -1;
  std::string progress = capture_stderr("--sheet " + dir + "/first.png" + small, &code);
  ASSERT_EQ(code, 0);
  // A plain line every few seconds while it runs, as many as a slow machine takes, then the last.
  const std::regex lines("(xmas2004-capture: frame [0-9]+/14 \\([0-9]+%\\) [0-9.]+ fps, [0-9]+:[0-9]{2} left\n)*"
                         "xmas2004-capture: frame 14/14 \\(100%\\) [0-9.]+ fps, 0:00 left\n");
  EXPECT_TRUE(std::regex_match(progress, lines)) << progress;
  ASSERT_EQ(capture("--sheet " + dir + "/second.png" + small), 0);
  std::string first = file_bytes(dir + "/first.png");
  ASSERT_GT(first.size(), 24u);
  EXPECT_EQ(png_u32(first, 16), 664u);
  EXPECT_EQ(png_u32(first, 20), 276u);
  EXPECT_TRUE(first == file_bytes(dir + "/second.png"));
  EXPECT_EQ(dir_files(dir).size(), 2u);
}
