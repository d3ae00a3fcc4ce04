// facegen.cpp -- makes the 128x128 picture: a grotesque bearded face in a Santa hat on black
//
// Usage: xmas2004-facegen OUT.rgb [PREVIEW.png]
// The figure is painted back to front from soft-edged shapes (hair, face, beard, features,
// hat, brim, bobble), each with its own shading, at 4x4 samples per pixel. Fur edges are
// roughened with value noise so that hair, beard and trim look fluffy. Deterministic: no
// clock, no library random numbers.

#include "capture/png_write.h"
#include "tool_file.h"

#include <math.h>
#include <stdio.h>

// Computes the picture from formulas alone. face_render averages 16 samples per pixel; each goes
// through face_frame_sample, which shrinks the figure, to face_sample, which hands one Paint
// through the layers so that later shapes cover earlier ones. A layer works out how far the sample
// lies inside its shape, shades it and gives both to paint, where that distance becomes coverage.
// main then writes the raw RGB bytes and, if asked, a PNG. Nothing is kept between samples, so
// coordinates and the fixed seeds decide the result.
enum { FACE_SIZE = 128, FACE_SAMPLES = 4 };

// Nominally 0 to 1, though shading can exceed 1; nothing limits the components before face_byte.
struct Rgb {
  float r, g, b;
};

// Paint state for one sample: colour so far and whether anything covers it.
struct Paint {
  Rgb c;
  // Combined cover, 0 to 1.
  float a;
};

static Rgb rgb(float r, float g, float b) {
  Rgb c = {r, g, b};
  return c;
}
static Rgb scale(Rgb c, float k) { return rgb(c.r * k, c.g * k, c.b * k); }
// t is not clamped here, so callers keep it within 0 to 1.
static Rgb mix(Rgb a, Rgb b, float t) {
  return rgb(a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t);
}
static float clamp01(float v) { return v < 0 ? 0 : v > 1 ? 1 : v; }
// e0 may be the larger, which reverses the ramp: smooth(6, 0, v) is 1 at v = 0, 0.5 at 3 and 0
// from 6 on. The two must differ, as their difference is a divisor.
static float smooth(float e0, float e1, float v) {
  float t = clamp01((v - e0) / (e1 - e0));
  return t * t * (3 - 2 * t);
}

// Integer hash to [0, 1).
static float face_hash(int x, int y, int seed) {
  // Negative coordinates wrap to large unsigned values, which is well defined, so the hash works
  // on both sides of 0.
  unsigned h = (unsigned)x * 374761393u + (unsigned)y * 668265263u + (unsigned)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  // 24 bits fit a float exactly, so the result stays below 1.
  return (float)((h ^ (h >> 16)) & 0xFFFFFF) / 16777216.0f;
}

static float face_noise(float x, float y, int seed) {
  // floorf rounds down where a cast would round towards 0: -0.3 gives cell -1 and fraction 0.7,
  // keeping the pattern continuous across 0.
  int ix = (int)floorf(x), iy = (int)floorf(y);
  float fx = x - ix, fy = y - iy;
  // Easing the fractions flattens the slope at cell borders, which would otherwise show as
  // creases.
  fx = fx * fx * (3 - 2 * fx);
  fy = fy * fy * (3 - 2 * fy);
  float a = face_hash(ix, iy, seed), b = face_hash(ix + 1, iy, seed);
  float c = face_hash(ix, iy + 1, seed), d = face_hash(ix + 1, iy + 1, seed);
  return a + (b - a) * fx + (c - a) * fy + (a - b - c + d) * fx * fy;
}

// Three octaves of value noise, about 0..1.
static float face_fbm(float x, float y, int seed) {
  // The weights add up to 1. The uneven frequencies and separate seeds keep the octaves' grids
  // from lining up.
  return 0.5f * face_noise(x, y, seed) + 0.3f * face_noise(x * 2.1f, y * 2.1f, seed + 1) +
         0.2f * face_noise(x * 4.3f, y * 4.3f, seed + 2);
}

// Signed "inside-ness" of an ellipse: positive inside, in pixels near the edge.
static float ellipse_in(float x, float y, float cx, float cy, float rx, float ry) {
  float dx = (x - cx) / rx, dy = (y - cy) / ry;
  float d = sqrtf(dx * dx + dy * dy);
  // This is a true distance only for a circle. With radii 8 and 4, a point 1 inside the end of the
  // long axis gives 0.5, so the edge fades over a wider strip there.
  return (1 - d) * (rx < ry ? rx : ry);
}

// Takes a raw inside value: 0 or less changes nothing, 1 or more replaces the colour. Callers
// multiply it to sharpen an edge, so times 2 halves the fade. Two covers of 0.5 leave a at 0.75.
static void paint(Paint *p, Rgb c, float cover) {
  cover = clamp01(cover);
  p->c = mix(p->c, c, cover);
  p->a = p->a + (1 - p->a) * cover;
}

// White fur with curls; shade darkens the edges of a tuft.
static Rgb fur(float x, float y, float shade, int seed) {
  float curl = face_fbm(x * 0.35f, y * 0.35f, seed);
  float strand = 0.5f + 0.5f * sinf((x * 0.9f + y * 0.6f) + curl * 9.0f);
  // v runs from 0.72 to about 1.02, and a shade of 0 still keeps 0.55 of it, so fur never turns
  // black.
  float v = 0.72f + 0.2f * strand + 0.1f * face_noise(x * 1.3f, y * 1.3f, seed + 7);
  return scale(rgb(0.97f, 0.96f, 0.93f), v * (0.55f + 0.45f * shade));
}

// Fluffy ellipse: the edge wobbles with noise so the outline looks like fur.
static float fluffy(float x, float y, float cx, float cy, float rx, float ry, int seed) {
  // Centring the noise on 0 moves the edge by up to 2.5 either way.
  float wobble = (face_fbm(x * 0.45f, y * 0.45f, seed) - 0.5f) * 5.0f;
  return ellipse_in(x, y, cx, cy, rx, ry) + wobble;
}

// Ellipse turned by angle a (radians, clockwise on screen).
static float ellipse_rot(float x, float y, float cx, float cy, float rx, float ry, float a) {
  float dx = x - cx, dy = y - cy;
  // Turns the point back into the ellipse's own axes, so the plain test can be used about the
  // origin.
  float lx = dx * cosf(a) + dy * sinf(a), ly = -dx * sinf(a) + dy * cosf(a);
  return ellipse_in(lx, ly, 0, 0, rx, ry);
}

// Lambert term for a bump shaped like the ellipse, lit from the upper left.
static float bump_light(float x, float y, float cx, float cy, float rx, float ry) {
  float nx = (x - cx) / rx, ny = (y - cy) / ry;
  float nn = nx * nx + ny * ny;
  // Outside the ellipse there is no surface and nz stays 0. The light direction's length is close
  // to 1, so the centre gets 0.70 and the upper left nearly 1.
  float nz = nn < 1 ? sqrtf(1 - nn) : 0;
  float d = -0.45f * nx - 0.55f * ny + 0.70f * nz;
  return clamp01(d);
}

static void layer_hair(Paint *p, float x, float y) {
  // side takes only -1 and 1. It also shifts the seed to 10 or 12, so the two tufts get different
  // edges.
  for (int side = -1; side <= 1; side += 2) {
    float cx = 64 + side * 19.5f;
    float in = fluffy(x, y, cx, 67, 9, 14, 11 + side);
    float shade = 0.35f + 0.65f * bump_light(x, y, cx, 64, 10, 15);
    paint(p, fur(x, y, shade, 20), in);
  }
}

static void layer_face(Paint *p, float x, float y) {
  float in = ellipse_in(x, y, 64, 67, 17, 19) + (face_noise(x * 0.3f, y * 0.3f, 31) - 0.5f) * 2.5f;
  // The paint below adds 1 to in, so nothing from -1 down would be covered. The wart lies inside
  // the face and loses nothing.
  if (in <= -1) return;
  float light = bump_light(x, y, 64, 66, 19, 21);
  Rgb skin = rgb(0.92f, 0.66f, 0.52f);
  float cheek = smooth(6, 0, sqrtf((x - 53) * (x - 53) + (y - 73) * (y - 73))) +
                smooth(6, 0, sqrtf((x - 75) * (x - 75) + (y - 73) * (y - 73)));
  skin = mix(skin, rgb(0.86f, 0.32f, 0.30f), clamp01(cheek) * 0.75f);
  // Only the part above y = 60 is wrinkled; the noise bends the lines as x changes. Elsewhere 1
  // leaves the brightness alone.
  float wrinkle = y < 60 ? 0.5f + 0.5f * sinf(y * 2.2f + face_noise(x * 0.2f, 0, 33) * 5) : 1;
  float blotch = 0.9f + 0.2f * face_fbm(x * 0.5f, y * 0.5f, 35);
  float v = (0.35f + 0.75f * light) * (0.85f + 0.15f * wrinkle) * blotch;
  paint(p, scale(skin, v), in + 1);
  float wart = ellipse_in(x, y, 76.5f, 61, 1.3f, 1.3f);
  paint(p, rgb(0.45f, 0.28f, 0.2f), wart * 2);
}

// cx is the eye's centre and ix, iy the iris's, which sets where the eye looks. size scales the
// socket and white but not the iris.
static void layer_eye(Paint *p, float x, float y, float cx, float ix, float iy, float size) {
  float socket = ellipse_in(x, y, cx, 65.0f, 6.5f * size, 5.6f * size);
  paint(p, rgb(0.3f, 0.12f, 0.12f), smooth(-0.5f, 3, socket) * 0.75f);
  float white = ellipse_in(x, y, cx, 64, 4.3f * size, 3.6f * size);
  // This also ends the bag and lid, which therefore appear only close to the white.
  if (white <= -1) return;
  float vein = smooth(0.8f, 1.0f, face_noise(x * 1.7f, y * 1.7f, 41));
  // Reddens thin streaks where the noise passes 0.8, and the rim where white falls below 1.5.
  Rgb sclera =
      mix(rgb(0.95f, 0.92f, 0.74f), rgb(0.8f, 0.15f, 0.12f), clamp01(vein + smooth(1.5f, 0, white) * 0.5f));
  paint(p, sclera, white + 0.5f);
  float iris = ellipse_in(x, y, ix, iy, 1.7f, 1.7f);
  paint(p, scale(rgb(0.62f, 0.66f, 0.25f), 0.8f + 0.2f * face_noise(x * 3, y * 3, 43)), iris * 2);
  paint(p, rgb(0.02f, 0.02f, 0.02f), ellipse_in(x, y, ix, iy, 0.75f, 0.75f) * 3);
  paint(p, rgb(1, 1, 1), ellipse_in(x, y, ix - 0.6f, iy - 0.7f, 0.45f, 0.45f) * 3);
  // The centre's y equals 64 + 4.4 * size, so the bag keeps its place under an eye of either size.
  float bag = ellipse_in(x, y, cx, 68.4f * size + 64 * (1 - size), 4.6f * size, 1.3f);
  paint(p, rgb(0.55f, 0.3f, 0.3f), bag * 1.2f);
  float lid = ellipse_in(x, y, cx, 64 - 3.0f * size, 4.9f * size, 1.5f);
  paint(p, rgb(0.62f, 0.36f, 0.3f), lid * 1.5f);
}

static void layer_brows(Paint *p, float x, float y) {
  for (int side = -1; side <= 1; side += 2) {
    float cx = 64 + side * 8.0f;
    // The opposite angles lower the inner end of both brows, giving a frown.
    float in = ellipse_rot(x, y, cx, 58.8f, 7.0f, 2.3f, -side * 0.38f) +
               (face_fbm(x * 0.9f, y * 0.9f, 51) - 0.5f) * 2.4f;
    paint(p, fur(x, y, 0.9f, 52), in * 1.5f);
  }
}

static void layer_beard(Paint *p, float x, float y) {
  float outline = fluffy(x, y, 64, 84, 23, 19, 61);
  float point = fluffy(x, y, 64, 96, 13.5f, 16, 62);
  // The larger value joins the two shapes; the smaller one below cuts an opening for the face,
  // since cheeks is negative inside its ellipse.
  float in = outline > point ? outline : point;
  float cheeks = -ellipse_in(x, y, 64, 69.5f, 14.5f, 9.5f);
  if (cheeks < in) in = cheeks;
  float shade = 0.3f + 0.7f * bump_light(x, y, 64, 84, 25, 28);
  // Darkens the fur beside that opening, reaching full brightness 4 inside the beard.
  shade *= 0.75f + 0.25f * smooth(-3, 4, cheeks);
  paint(p, fur(x, y, shade, 63), in);
}

static void layer_nose(Paint *p, float x, float y) {
  float in = ellipse_in(x, y, 64.5f, 72.8f, 7.2f, 6.2f) + (face_noise(x * 0.6f, y * 0.6f, 71) - 0.5f) * 1.5f;
  float light = bump_light(x, y, 64, 72, 7.5f, 6.8f);
  float vein = smooth(0.75f, 0.9f, face_noise(x * 1.2f, y * 1.2f, 72));
  Rgb c = scale(mix(rgb(0.84f, 0.34f, 0.36f), rgb(0.55f, 0.15f, 0.3f), vein * 0.7f), 0.3f + 0.8f * light);
  paint(p, c, in * 1.5f);
  // The highlight sits up and left of the centre, agreeing with bump_light.
  paint(p, rgb(1, 0.9f, 0.85f), ellipse_in(x, y, 61.6f, 70.0f, 1.5f, 1.1f) * 1.2f);
  for (int side = -1; side <= 1; side += 2)
    paint(p, rgb(0.18f, 0.04f, 0.04f), ellipse_in(x, y, 64.5f + side * 2.8f, 76.8f, 1.6f, 1.0f) * 2);
  paint(p, rgb(0.5f, 0.25f, 0.2f), ellipse_in(x, y, 68.3f, 70.2f, 1.1f, 1.1f) * 2);
  paint(p, rgb(0.45f, 0.22f, 0.2f), ellipse_in(x, y, 60.5f, 74.4f, 0.8f, 0.8f) * 2);
}

static void layer_mouth(Paint *p, float x, float y) {
  float lips = ellipse_rot(x, y, 64, 84.5f, 8.3f, 4.0f, 0.12f);
  paint(p, rgb(0.62f, 0.2f, 0.2f), lips * 2);
  float hole = ellipse_rot(x, y, 64, 84.7f, 7.0f, 3.0f, 0.12f);
  if (hole <= -1) return;
  paint(p, rgb(0.18f, 0.02f, 0.03f), hole * 2);
  // Teeth are columns 1.8 wide from x = 57.5: x = 61.5 falls in tooth 2, which is a gap.
  int tooth = (int)floorf((x - 57.5f) / 1.8f);
  float tx = (x - 57.5f) - tooth * 1.8f;
  int gap = tooth == 2 || tooth == 5;
  float top = 82.6f + (tooth & 1) * 0.4f;
  // The first 0.25 of a column stays dark to part the teeth, odd teeth start 0.4 lower and tooth 3
  // hangs longer. Using hole as cover keeps them within the mouth.
  if (!gap && tx > 0.25f && y > top && y < 84.4f + (tooth == 3) * 0.9f)
    paint(p, scale(rgb(0.9f, 0.84f, 0.55f), 0.8f + 0.2f * face_hash(tooth, 0, 73)), hole * 2);
}

static void layer_moustache(Paint *p, float x, float y) {
  for (int side = -1; side <= 1; side += 2) {
    float cx = 64 + side * 6.2f;
    // Here the outer ends are the lower ones, so the moustache droops.
    float in = ellipse_rot(x, y, cx, 80.0f, 7.8f, 3.0f, side * 0.35f) +
               (face_fbm(x * 0.8f, y * 0.8f, 81) - 0.5f) * 2.5f;
    float shade = 0.45f + 0.55f * bump_light(x, y, cx, 79, 8, 4);
    paint(p, fur(x, y, shade, 82), in * 1.5f);
  }
}

// Quadratic Bezier centreline of the hat, base on the head and tip flopping to the right.
static void hat_curve(float t, float *cx, float *cy, float *tx, float *ty) {
  // The tangent is the curve's derivative: at t = 0 it is (4, -60), almost straight up.
  const float x0 = 64, y0 = 50, x1 = 66, y1 = 20, x2 = 93, y2 = 30;
  float u = 1 - t;
  *cx = u * u * x0 + 2 * u * t * x1 + t * t * x2;
  *cy = u * u * y0 + 2 * u * t * y1 + t * t * y2;
  *tx = 2 * u * (x1 - x0) + 2 * t * (x2 - x1);
  *ty = 2 * u * (y1 - y0) + 2 * t * (y2 - y1);
}

static void layer_hat(Paint *p, float x, float y) {
  float best = -1e9f, across = 0, along = 0;
  // The hat is the union of 65 discs along the curve. The disc the sample lies deepest in also
  // supplies the shading coordinates.
  for (int i = 0; i <= 64; i++) {
    float t = i / 64.0f, cx, cy, tx, ty;
    hat_curve(t, &cx, &cy, &tx, &ty);
    // Shrinks from 20.5 at the base to 2 at the tip, so the division by r below never meets 0.
    float r = 20.5f * (1 - t) * (1 - 0.3f * t) + 2.0f * t;
    float dx = x - cx, dy = y - cy, d = sqrtf(dx * dx + dy * dy);
    if (r - d > best) {
      float tl = sqrtf(tx * tx + ty * ty);
      best = r - d;
      // Signed offset from the centreline in radii, negative on the left near the base, which the
      // light below makes the brighter side.
      across = (tx * dy - ty * dx) / (tl * r);
      along = t;
    }
  }
  // Cuts the hat off below a shallow curve: y = 50.5 in the middle, 52.9 at 20 to either side.
  float brim = 50.5f + 0.006f * (x - 64) * (x - 64) - y;
  if (brim < best) best = brim;
  if (best <= -1) return;
  float fold = 0.85f + 0.15f * sinf(along * 26 + across * 3 + face_noise(x * 0.2f, y * 0.2f, 91) * 4);
  float light = 0.3f + 0.7f * clamp01(0.6f - 0.8f * across);
  float nap = 0.92f + 0.08f * face_noise(x * 2.5f, y * 2.5f, 92);
  paint(p, scale(rgb(0.8f, 0.05f, 0.06f), light * fold * nap), best * 1.5f);
}

static void layer_trim(Paint *p, float x, float y) {
  // The same curve as the hat's lower edge, so the band hides the cut.
  float mid = 50.5f + 0.006f * (x - 64) * (x - 64);
  float band = 4.6f - fabsf(y - mid);
  float ends = 23.0f - fabsf(x - 64);
  float in = (band < ends ? band : ends) + (face_fbm(x * 0.6f, y * 0.6f, 95) - 0.5f) * 3.0f;
  float shade = 0.5f + 0.5f * clamp01((mid + 4 - y) / 8) * (1 - fabsf(x - 64) / 40);
  paint(p, fur(x, y, shade, 96), in);
  // The bobble is centred just beside the hat's tip at (93, 30).
  float bob = fluffy(x, y, 94, 31, 6.2f, 6.2f, 97);
  paint(p, fur(x, y, 0.3f + 0.7f * bump_light(x, y, 94, 31, 6.5f, 6.5f), 98), bob);
}

// Colour of one sample of the picture, black where no shape covers it.
static Rgb face_sample(float x, float y) {
  // The order matters: the moustache overlaps the mouth, the nose the moustache, and the trim the
  // hat.
  Paint p = {rgb(0, 0, 0), 0};
  layer_hair(&p, x, y);
  layer_face(&p, x, y);
  layer_eye(&p, x, y, 56.8f, 57.9f, 64.9f, 1.12f);
  layer_eye(&p, x, y, 71.2f, 70.0f, 63.6f, 0.9f);
  layer_brows(&p, x, y);
  layer_beard(&p, x, y);
  layer_mouth(&p, x, y);
  layer_moustache(&p, x, y);
  layer_nose(&p, x, y);
  layer_hat(&p, x, y);
  layer_trim(&p, x, y);
  // The colour was already mixed from black, so partly covered samples darken further: white at
  // half cover ends at 0.25.
  return scale(p.c, p.a);
}

// A sample's colour as it lands in the 128x128 frame, with the figure scaled about the centre.
static Rgb face_frame_sample(float fx, float fy) {
  const float zoom = 0.74f;
  // Dividing by 0.74 shrinks the figure: frame x = 0 reads figure x of about -22.5. Adding 2 to y
  // moves it up by about 1.5 pixels.
  return face_sample(64 + (fx - 64) / zoom, 64 + (fy - 64) / zoom + 2);
}

static unsigned char face_byte(float v) {
  v = clamp01(v);
  // The power lifts the middle tones, so 0.5 becomes 136 rather than 128. Clamping first keeps the
  // product within a byte.
  return (unsigned char)(powf(v, 1 / 1.1f) * 255 + 0.5f);
}

// img must hold 128 * 128 * 3 = 49152 bytes, rows from the top.
static void face_render(unsigned char *img) {
  const float step = 1.0f / FACE_SAMPLES;
  for (int y = 0; y < FACE_SIZE; y++)
    for (int x = 0; x < FACE_SIZE; x++) {
      Rgb sum = rgb(0, 0, 0);
      for (int sy = 0; sy < FACE_SAMPLES; sy++)
        for (int sx = 0; sx < FACE_SAMPLES; sx++) {
          // Samples sit at the centres of a 4 by 4 grid: 0.125, 0.375, 0.625 and 0.875 into the
          // pixel.
          Rgb c = face_frame_sample(x + (sx + 0.5f) * step, y + (sy + 0.5f) * step);
          sum = rgb(sum.r + c.r, sum.g + c.g, sum.b + c.b);
        }
      sum = scale(sum, step * step);
      unsigned char *o = img + (y * FACE_SIZE + x) * 3;
      o[0] = face_byte(sum.r);
      o[1] = face_byte(sum.g);
      o[2] = face_byte(sum.b);
    }
}

int main(int argc, char **argv) {
  // An array rather than a pointer, so sizeof img below is the full byte count.
  static unsigned char img[FACE_SIZE * FACE_SIZE * 3];
  if (argc < 2) {
    fprintf(stderr, "usage: %s OUT.rgb [PREVIEW.png]\n", argv[0]);
    return 2;
  }
  face_render(img);
  int black = 0;
  for (int i = 0; i < FACE_SIZE * FACE_SIZE; i++)
    black += img[i * 3] == 0 && img[i * 3 + 1] == 0 && img[i * 3 + 2] == 0;
  printf("facegen: %d of %d pixels black\n", black, FACE_SIZE * FACE_SIZE);
  if (!tool_file_write(argv[1], img, sizeof img)) return 1;
  // If only the preview fails the exit code is 1, though the raw picture has already been written.
  if (argc > 2 && !png_write(argv[2], img, FACE_SIZE, FACE_SIZE, 3, 0)) return 1;
  return 0;
}
