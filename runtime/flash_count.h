// flash_count.h -- the flashes a frame makes, area by area, as broadcasters count them: shared by the capture's analysis and the gentle way to watch
#pragma once
#include <vector>

// The screen is taken as a grid of cells a sixty-fourth of its width across (10 pixels of 640), each cell's light
// the mean of its pixels': finer detail than that blurs to its mean for the eye. A cell makes a
// transition when its light has moved 0.1 or more in relative luminance one way since it last
// turned (the darker state below 0.8), or 20 or more in (R - G - B) x 320 among saturated reds.
// The screen makes a transition when more than a quarter of its cells made one the same way
// within three frames, whatever the other cells do; a flash is two opposing transitions.
enum { FLASH_GENERAL = 1, FLASH_RED = 2 };
enum { FLASH_WINDOW_FRAMES = 3 };

// One cell's light in one measure since it last turned.
struct FlashCell {
  float origin;         // where it turned
  float was;            // the last frame's
  signed char heading;  // +1 brightening, -1 darkening, 0 not yet moved
  signed char counted;  // this build-up has made its transition
};

// One measure (luminance or red) over every cell, and the cells' transitions of the last
// frames that no screen transition has taken yet, each way.
struct FlashTrack {
  std::vector<FlashCell> cells;
  std::vector<float> now;  // the candidate's
  long up[FLASH_WINDOW_FRAMES - 1], down[FLASH_WINDOW_FRAMES - 1];
  double step, floor;
  int dark_matters;
};

// A count of its own for each user: the analysis and the gentle way may count at once.
struct FlashCount {
  int width, height, cell_size, across, down;
  long frames;
  std::vector<int> cell_of_x;
  std::vector<double> sums;  // linear R, G, B and pixel count per cell
  FlashTrack luma, red;
};

// Clears the count for frames of width x height pixels.
void flash_count_start(FlashCount *count, int width, int height);
// Measures a frame, RGB bytes in sRGB (rows in any order), as the next frame's candidate.
void flash_count_measure(FlashCount *count, const unsigned char *rgb);
// The same from every `step`-th pixel of every `step`-th row: a guess at the measure, for a search.
void flash_count_measure_sampled(FlashCount *count, const unsigned char *rgb, int step);
// The screen transitions the candidate would make after the frames taken (FLASH_GENERAL,
// FLASH_RED or both); the count is left as it was.
int flash_count_try(FlashCount *count);
// Takes the candidate as the frame shown; the screen transitions it made.
int flash_count_take(FlashCount *count);
