// flashes.cpp -- counts general and red flashes per second in rendered frames, as broadcasters do
#include "capture/flashes.h"
#include <math.h>
#include <vector>

// The broadcasters' rule: a transition is a change of 0.1 or more in relative luminance (the
// darker state below 0.8), or for red a change of 20 or more in (R - G - B) x 320 among
// saturated reds; it counts only over more than a quarter of the screen. A flash is a pair of
// opposing transitions, so each transition is half a flash.
static const double FLASH_LUMINANCE_STEP = 0.1;
static const double FLASH_DARK_LIMIT = 0.8;
static const double FLASH_RED_STEP = 20.0;
static const double FLASH_RED_SATURATION = 0.8;
static const double FLASH_AREA = 0.25;
// A pixel whose value moves less than this has not changed (sRGB's lowest steps, dithering).
static const double FLASH_LUMINANCE_FLOOR = 0.004;
static const double FLASH_RED_FLOOR = 1.0;

// One kind of flash: the change that builds up frame after frame in one direction.
struct FlashTrack {
  double built;        // signed change since the direction last turned
  double darker;       // the darkest state seen since then (luminance only)
  int counted;         // this build-up has already made a transition
  std::vector<long> transitions_ms;
};

static double flash_linear[256];  // sRGB level to linear light
static int flash_width, flash_height;
static std::vector<float> flash_luma, flash_redness;  // the previous frame's, per pixel
static std::vector<float> flash_luma_now, flash_redness_now;
static std::vector<long> flash_frames_ms;
static FlashTrack flash_general, flash_red;

void flashes_start(int width, int height, long frames) {
  for (int level = 0; level < 256; level++) {
    double c = level / 255.0;
    flash_linear[level] = c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4);
  }
  flash_width = width, flash_height = height;
  size_t pixels = (size_t)width * height;
  flash_luma.assign(pixels, 0.0f), flash_redness.assign(pixels, 0.0f);
  flash_luma_now.assign(pixels, 0.0f), flash_redness_now.assign(pixels, 0.0f);
  flash_frames_ms.clear();
  flash_frames_ms.reserve((size_t)frames);
  flash_general = FlashTrack{}, flash_red = FlashTrack{};
  // A transition is at most one a frame in each track.
  flash_general.transitions_ms.reserve((size_t)frames), flash_red.transitions_ms.reserve((size_t)frames);
}

// Relative luminance, and the red measure: (R - G - B) x 320 where R / (R + G + B) >= 0.8, else 0.
static void flash_measure(const unsigned char *rgb, float *luma, float *redness) {
  double r = flash_linear[rgb[0]], g = flash_linear[rgb[1]], b = flash_linear[rgb[2]];
  *luma = (float)(0.2126 * r + 0.7152 * g + 0.0722 * b);
  double sum = r + g + b;
  *redness = sum > 0 && r / sum >= FLASH_RED_SATURATION ? (float)(fmax(0.0, r - g - b) * 320.0) : 0.0f;
}

// The mean signed change over the pixels that changed, when they cover more than a quarter of
// the screen, else 0; `darker` gets the darker of the two states' means over those pixels.
static double flash_change(const std::vector<float> &was, const std::vector<float> &now, double floor, double *darker) {
  double sum = 0, sum_was = 0, sum_now = 0;
  long changed = 0;
  for (size_t i = 0; i < now.size(); i++) {
    double step = now[i] - was[i];
    if (fabs(step) < floor) continue;
    sum += step, sum_was += was[i], sum_now += now[i];
    changed++;
  }
  *darker = 1.0;
  if (changed <= FLASH_AREA * (double)now.size()) return 0;
  *darker = fmin(sum_was, sum_now) / (double)changed;
  return sum / (double)changed;
}

// Adds one frame's change to a track; a build-up counts once, when it reaches `step`.
static void flash_track(FlashTrack *track, double change, double darker, double step, int dark_matters, long ms) {
  if (change == 0) return;
  if ((change > 0) != (track->built > 0) || track->built == 0) {
    track->built = 0, track->darker = 1.0, track->counted = 0;
  }
  track->built += change;
  track->darker = fmin(track->darker, darker);
  int dark_enough = !dark_matters || track->darker < FLASH_DARK_LIMIT;
  if (!track->counted && fabs(track->built) >= step && dark_enough) {
    track->transitions_ms.push_back(ms);
    track->counted = 1;
  }
}

void flashes_frame(const unsigned char *rgb, long ms) {
  size_t pixels = (size_t)flash_width * flash_height;
  for (size_t i = 0; i < pixels; i++) flash_measure(rgb + 3 * i, &flash_luma_now[i], &flash_redness_now[i]);
  if (!flash_frames_ms.empty()) {
    double darker = 1.0;
    double change = flash_change(flash_luma, flash_luma_now, FLASH_LUMINANCE_FLOOR, &darker);
    flash_track(&flash_general, change, darker, FLASH_LUMINANCE_STEP, 1, ms);
    change = flash_change(flash_redness, flash_redness_now, FLASH_RED_FLOOR, &darker);
    flash_track(&flash_red, change, darker, FLASH_RED_STEP, 0, ms);
  }
  flash_luma.swap(flash_luma_now), flash_redness.swap(flash_redness_now);
  flash_frames_ms.push_back(ms);
}

// Transitions in [from, from + 1000), as flashes; `first_ms` gets the earliest of them, if sooner.
static double flash_count(const std::vector<long> &times, long from, long *first_ms) {
  size_t first = 0, count = 0;
  while (first < times.size() && times[first] < from) first++;
  while (first + count < times.size() && times[first + count] < from + 1000) count++;
  if (count > 0 && (*first_ms < 0 || times[first] < *first_ms)) *first_ms = times[first];
  return count / 2.0;
}

// The second from the frame shown at `from`; it starts at its first transition, if it has one.
static FlashWindow flash_window(long from) {
  long first_ms = -1;
  double general = flash_count(flash_general.transitions_ms, from, &first_ms);
  double red = flash_count(flash_red.transitions_ms, from, &first_ms);
  return FlashWindow{general, red, first_ms >= 0 ? first_ms : from};
}

static int flash_worse(const FlashWindow &a, const FlashWindow &b) {
  return a.general > b.general || (a.general == b.general && a.red > b.red);
}

FlashWindow flashes_worst(void) {
  FlashWindow worst = {0, 0, flash_frames_ms.empty() ? 0 : flash_frames_ms[0]};
  for (long ms : flash_frames_ms) {
    FlashWindow window = flash_window(ms);
    if (flash_worse(window, worst)) worst = window;
  }
  return worst;
}

// The worst window starting within each whole second; prints each and the spans above three.
static void flash_seconds(FILE *out) {
  long span_from = -1;
  size_t i = 0;
  while (i < flash_frames_ms.size()) {
    long second = flash_frames_ms[i] / 1000;
    FlashWindow worst = flash_window(flash_frames_ms[i]);
    for (; i < flash_frames_ms.size() && flash_frames_ms[i] / 1000 == second; i++) {
      FlashWindow window = flash_window(flash_frames_ms[i]);
      if (flash_worse(window, worst)) worst = window;
    }
    int over = worst.general > 3 || worst.red > 3;
    fprintf(out, "%4ld s: %4.1f general, %4.1f red, from %ld ms%s\n", second, worst.general, worst.red,
            worst.start_ms, over ? "  above three" : "");
    if (over && span_from < 0) span_from = second;
    if (!over && span_from >= 0) fprintf(out, "span above three a second: %ld-%ld s\n", span_from, second), span_from = -1;
  }
  if (span_from >= 0) fprintf(out, "span above three a second: %ld-%ld s\n", span_from, flash_frames_ms.back() / 1000 + 1);
}

int flashes_report(FILE *out) {
  flash_seconds(out);
  FlashWindow worst = flashes_worst();
  fprintf(out, "worst second: %g general and %g red flashes, from %ld ms\n", worst.general, worst.red, worst.start_ms);
  return fflush(out) == 0 && !ferror(out);
}
