// flash_count.cpp -- the flashes a frame makes, area by area, as broadcasters count them: shared by the capture's analysis and the gentle way to watch
#include "runtime/flash_count.h"
#include <math.h>
#include <string.h>

static const double FLASH_LUMINANCE_STEP = 0.1;
static const double FLASH_DARK_LIMIT = 0.8;
static const double FLASH_RED_STEP = 20.0;
static const double FLASH_RED_SATURATION = 0.8;
static const double FLASH_AREA = 0.25;
// A cell whose light moves less than this has not turned (sRGB's lowest steps, dithering).
static const double FLASH_LUMINANCE_FLOOR = 0.004;
static const double FLASH_RED_FLOOR = 1.0;
enum { FLASH_CELLS_ACROSS = 64 };

static float flash_linear[256];  // sRGB level to linear light

static void flash_track_start(FlashTrack *track, size_t cells, double step, double floor, int dark_matters) {
  track->cells.assign(cells, FlashCell{0, 0, 0, 0});
  track->now.assign(cells, 0.0f);
  memset(track->up, 0, sizeof track->up), memset(track->down, 0, sizeof track->down);
  track->step = step, track->floor = floor, track->dark_matters = dark_matters;
}

void flash_count_start(FlashCount *count, int width, int height) {
  for (int level = 0; level < 256; level++) {
    double c = level / 255.0;
    flash_linear[level] = (float)(c <= 0.04045 ? c / 12.92 : pow((c + 0.055) / 1.055, 2.4));
  }
  count->width = width, count->height = height;
  count->cell_size = width / FLASH_CELLS_ACROSS > 1 ? width / FLASH_CELLS_ACROSS : 1;
  count->across = (width + count->cell_size - 1) / count->cell_size;
  count->down = (height + count->cell_size - 1) / count->cell_size;
  count->cell_of_x.resize((size_t)width);
  for (int x = 0; x < width; x++) count->cell_of_x[(size_t)x] = x / count->cell_size;
  size_t cells = (size_t)count->across * count->down;
  count->sums.assign(cells * 4, 0.0);
  flash_track_start(&count->luma, cells, FLASH_LUMINANCE_STEP, FLASH_LUMINANCE_FLOOR, 1);
  flash_track_start(&count->red, cells, FLASH_RED_STEP, FLASH_RED_FLOOR, 0);
  count->frames = 0;
}

// Sums each cell's linear light, a row of pixels at a time, every `step`-th of them.
static void flash_sum_cells(FlashCount *count, const unsigned char *rgb, int step) {
  count->sums.assign(count->sums.size(), 0.0);
  for (int y = 0; y < count->height; y += step) {
    double *row_sums = &count->sums[(size_t)(y / count->cell_size) * count->across * 4];
    const unsigned char *p = rgb + (size_t)y * count->width * 3;
    for (int x = 0; x < count->width; x += step, p += 3 * step) {
      double *sum = row_sums + count->cell_of_x[(size_t)x] * 4;
      sum[0] += flash_linear[p[0]], sum[1] += flash_linear[p[1]], sum[2] += flash_linear[p[2]], sum[3] += 1;
    }
  }
}

// Relative luminance, and the red measure: (R - G - B) x 320 where R / (R + G + B) >= 0.8, else 0.
void flash_count_measure_sampled(FlashCount *count, const unsigned char *rgb, int step) {
  flash_sum_cells(count, rgb, step);
  for (size_t i = 0; i < count->luma.now.size(); i++) {
    const double *sum = &count->sums[i * 4];
    double r = sum[0] / sum[3], g = sum[1] / sum[3], b = sum[2] / sum[3], all = r + g + b;
    count->luma.now[i] = (float)(0.2126 * r + 0.7152 * g + 0.0722 * b);
    count->red.now[i] = all > 0 && r / all >= FLASH_RED_SATURATION ? (float)(fmax(0.0, r - g - b) * 320.0) : 0.0f;
  }
}

void flash_count_measure(FlashCount *count, const unsigned char *rgb) { flash_count_measure_sampled(count, rgb, 1); }

// Moves a cell to `now`: +1 or -1 when that makes its build-up's transition, else 0. A move
// below the floor neither turns the cell nor starts it.
static int flash_cell_move(const FlashTrack *track, FlashCell *cell, float now) {
  double moved = now - cell->was;
  int heading = moved >= track->floor ? 1 : moved <= -track->floor ? -1 : 0;
  if (heading != 0 && heading != cell->heading) {
    cell->origin = cell->was, cell->heading = (signed char)heading, cell->counted = 0;
  }
  cell->was = now;
  double built = now - cell->origin;
  int dark_enough = !track->dark_matters || fmin(now, cell->origin) < FLASH_DARK_LIMIT;
  if (cell->counted || cell->heading == 0 || fabs(built) < track->step || !dark_enough) return 0;
  if ((built > 0) != (cell->heading > 0)) return 0;
  cell->counted = 1;
  return cell->heading;
}

// The candidate's cells moved: their transitions each way this frame. The cells are changed
// only when `take`.
static void flash_track_moves(FlashTrack *track, int take, long *up, long *down) {
  *up = 0, *down = 0;
  for (size_t i = 0; i < track->cells.size(); i++) {
    FlashCell cell = track->cells[i];
    int made = flash_cell_move(track, &cell, track->now[i]);
    if (made > 0) ++*up;
    if (made < 0) ++*down;
    if (take) track->cells[i] = cell;
  }
}

// 1 when this frame's transitions with the last frames' untaken ones cover more than a quarter
// of the screen one way; when `take`, the frame joins the window, and a screen transition takes
// every transition in it.
static int flash_track_frame(FlashTrack *track, int take) {
  long up = 0, down = 0;
  flash_track_moves(track, take, &up, &down);
  long up_all = up, down_all = down;
  for (int k = 0; k < FLASH_WINDOW_FRAMES - 1; k++) up_all += track->up[k], down_all += track->down[k];
  double area = FLASH_AREA * (double)track->cells.size();
  int made = up_all > area || down_all > area;
  if (!take) return made;
  memmove(track->up + 1, track->up, sizeof track->up[0] * (FLASH_WINDOW_FRAMES - 2));
  memmove(track->down + 1, track->down, sizeof track->down[0] * (FLASH_WINDOW_FRAMES - 2));
  track->up[0] = up, track->down[0] = down;
  if (made) memset(track->up, 0, sizeof track->up), memset(track->down, 0, sizeof track->down);
  return made;
}

// The first frame only sets where each cell starts.
static void flash_first_frame(FlashTrack *track) {
  for (size_t i = 0; i < track->cells.size(); i++) track->cells[i] = FlashCell{track->now[i], track->now[i], 0, 0};
}

int flash_count_try(FlashCount *count) {
  if (count->frames == 0) return 0;
  return (flash_track_frame(&count->luma, 0) ? FLASH_GENERAL : 0) | (flash_track_frame(&count->red, 0) ? FLASH_RED : 0);
}

int flash_count_take(FlashCount *count) {
  if (count->frames++ == 0) {
    flash_first_frame(&count->luma), flash_first_frame(&count->red);
    return 0;
  }
  return (flash_track_frame(&count->luma, 1) ? FLASH_GENERAL : 0) | (flash_track_frame(&count->red, 1) ? FLASH_RED : 0);
}
