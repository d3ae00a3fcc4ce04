// film.cpp -- draws the sixteen frames of the battlefield film clip that the quadtree pictures hold
#include "film.h"

#include <math.h>

// The world is seen through a camera whose frame is 2 world units high; y grows
// downwards as in the picture, and the horizon lies near y = 0.

struct Vec {
  double x, y;
};

struct Capsule {
  Vec a, b;
  double r;
};

// One soldier's path over the clip: ground line, size, how low he runs and his gait.
struct Soldier {
  double x0;     // x of the feet at frame time 0
  double speed;  // x advance per frame time
  double ground; // y of the feet
  double scale;  // standing height in world units
  double crouch; // 0 upright to 1 bent double
  double phase0; // stride phase at frame time 0, radians
  double rate;   // stride phase per frame time
  int kneeling;  // 1: kneels and aims instead of advancing
};

// A flash of light: a shell burst on the ground or in the air.
struct Burst {
  double x, y; // centre
  double time; // frame time of the brightest moment
  double size; // radius of the fireball at its peak
  int ground;  // 1: throws up a column of earth afterwards
};

// A fire on the horizon with its column of black smoke.
struct Fire {
  double x;    // position along the horizon
  double size; // flame height
  double lean; // how far the wind bends the smoke
};

enum { FILM_POSE_CAPSULES = 16 };

struct Pose {
  Capsule parts[FILM_POSE_CAPSULES];
  int count;
  Vec helmet;  // centre of the helmet dome, figure units
  double tilt; // helmet tilt, radians
  double x, y, scale;
};

// Frame 6 repeats frame 5, as a held frame in a print.
static const int film_times[FILM_FRAMES] = {0, 1, 2, 3, 4, 5, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14};

// Back to front, so that nearer figures hide farther ones.
static const Soldier film_soldiers[] = {
    //  x0     speed   ground scale  crouch phase0 rate  kneeling
    { -0.95,  0.012,  0.08,  0.12,  0.5,   0.0,   0.70, 0 },
    {  0.55,  0.010,  0.10,  0.13,  0.7,   2.0,   0.65, 0 },
    {  0.20,  0.000,  0.17,  0.18,  0.0,   0.0,   0.00, 1 },
    { -0.30,  0.018,  0.22,  0.22,  0.6,   1.0,   0.75, 0 },
    {  0.75,  0.016,  0.30,  0.27,  0.8,   3.5,   0.70, 0 },
    { -0.85,  0.028,  0.48,  0.40,  0.7,   0.5,   0.80, 0 },
    { -0.20,  0.026,  0.62,  0.55,  0.6,   2.6,   0.72, 0 },
};
static const int film_soldier_count = sizeof film_soldiers / sizeof film_soldiers[0];
static const int film_lead = 6; // the soldier the camera closes in on

static const Burst film_bursts[] = {
    //  x      y       time  size  ground
    { -0.55,  0.00,   2.5,  0.16,  1 },
    {  0.45, -0.48,   9.0,  0.12,  0 },
    {  0.30,  0.02,  13.0,  0.17,  1 },
};

static const Fire film_fires[] = {
    //  x      size   lean
    { -0.80,  0.10,  0.55 },
    { -0.10,  0.07,  0.40 },
    {  0.62,  0.12,  0.70 },
    {  1.15,  0.08,  0.50 },
};

static unsigned int film_hash(int x, int y, int seed) {
  unsigned int h =
      (unsigned int)x * 374761393u + (unsigned int)y * 668265263u + (unsigned int)seed * 2246822519u;
  h = (h ^ (h >> 13)) * 1274126177u;
  return h ^ (h >> 16);
}

// Returns a value in [0, 1) fixed by the three integers.
static double film_random(int x, int y, int seed) {
  return (film_hash(x, y, seed) & 0xFFFFFF) / 16777216.0;
}

static double film_smooth(double t) {
  return t * t * (3 - 2 * t);
}

static double film_clamp(double v, double lo, double hi) {
  return v < lo ? lo : v > hi ? hi : v;
}

static double film_step(double e0, double e1, double v) {
  return film_smooth(film_clamp((v - e0) / (e1 - e0), 0, 1));
}

static double film_mix(double a, double b, double t) {
  return a + (b - a) * t;
}

// Value noise in [0, 1).
static double film_noise(double x, double y, int seed) {
  double fx = floor(x), fy = floor(y);
  int ix = (int)fx, iy = (int)fy;
  double tx = film_smooth(x - fx), ty = film_smooth(y - fy);
  double top = film_mix(film_random(ix, iy, seed), film_random(ix + 1, iy, seed), tx);
  double bottom = film_mix(film_random(ix, iy + 1, seed), film_random(ix + 1, iy + 1, seed), tx);
  return film_mix(top, bottom, ty);
}

// Fractal sum of octaves of value noise, in [0, 1).
static double film_fbm(double x, double y, int seed, int octaves) {
  double sum = 0, amplitude = 0.5, total = 0;
  for (int i = 0; i < octaves; i++) {
    sum += amplitude * film_noise(x, y, seed + i * 101);
    total += amplitude;
    x = x * 2.03 + 17.1;
    y = y * 1.97 - 5.3;
    amplitude *= 0.5;
  }
  return sum / total;
}

static double film_length(double x, double y) {
  return sqrt(x * x + y * y);
}

static double film_capsule(Vec p, const Capsule *c) {
  double bx = c->b.x - c->a.x, by = c->b.y - c->a.y;
  double px = p.x - c->a.x, py = p.y - c->a.y;
  double len2 = bx * bx + by * by;
  double h = len2 > 0 ? film_clamp((px * bx + py * by) / len2, 0, 1) : 0;
  return film_length(px - bx * h, py - by * h) - c->r;
}

// ---------------------------------------------------------------- the soldiers

static Vec film_vec(double x, double y) {
  Vec v = {x, y};
  return v;
}

static Vec film_along(Vec p, double angle, double length) {
  return film_vec(p.x + cos(angle) * length, p.y + sin(angle) * length);
}

static void film_pose_add(Pose *pose, Vec a, Vec b, double r) {
  Capsule c = {a, b, r};
  pose->parts[pose->count++] = c;
}

// Returns the knee of a leg from hip to foot, bent forwards (+x).
static Vec film_knee(Vec hip, Vec foot, double bone) {
  double dx = foot.x - hip.x, dy = foot.y - hip.y;
  double d = film_length(dx, dy);
  if (d > bone * 1.98) {
    dx *= bone * 1.98 / d;
    dy *= bone * 1.98 / d;
    d = bone * 1.98;
  }
  double out = sqrt(bone * bone - d * d * 0.25);
  return film_vec(hip.x + dx * 0.5 - dy / d * out, hip.y + dy * 0.5 + dx / d * out);
}

// Body, pack, head, rifle and arms of a figure whose hip and shoulder are given
// (figure units: feet at the origin, y up, standing height 1).
static void film_pose_upper(Pose *pose, Vec hip, Vec shoulder, double rifle_angle) {
  double lean = atan2(shoulder.x - hip.x, shoulder.y - hip.y);
  film_pose_add(pose, hip, shoulder, 0.07);
  film_pose_add(pose, hip, film_vec(hip.x - 0.05, hip.y - 0.14), 0.075); // coat skirt
  Vec pack = film_vec((hip.x + shoulder.x * 2) / 3 - cos(lean) * 0.07,
                      (hip.y + shoulder.y * 2) / 3 + sin(lean) * 0.07);
  film_pose_add(pose, pack, film_vec(pack.x - 0.01, pack.y - 0.06), 0.06);
  Vec head = film_vec(shoulder.x + sin(lean * 0.5) * 0.1, shoulder.y + cos(lean * 0.5) * 0.1);
  film_pose_add(pose, shoulder, head, 0.045);
  pose->helmet = film_vec(head.x, head.y + 0.005);
  pose->tilt = lean * 0.35;
  Vec stock = film_vec(shoulder.x - 0.02, shoulder.y - 0.13 * cos(rifle_angle));
  Vec hand1 = film_along(stock, rifle_angle, 0.13);
  Vec hand2 = film_along(stock, rifle_angle, 0.30);
  film_pose_add(pose, stock, film_along(stock, rifle_angle, 0.12), 0.028);
  film_pose_add(pose, stock, film_along(stock, rifle_angle, 0.62), 0.016);
  Vec elbow1 = film_vec((shoulder.x + hand1.x) * 0.5 - 0.02, (shoulder.y + hand1.y) * 0.5 - 0.06);
  Vec elbow2 = film_vec((shoulder.x + hand2.x) * 0.5, (shoulder.y + hand2.y) * 0.5 - 0.07);
  film_pose_add(pose, shoulder, elbow1, 0.04);
  film_pose_add(pose, elbow1, hand1, 0.033);
  film_pose_add(pose, shoulder, elbow2, 0.04);
  film_pose_add(pose, elbow2, hand2, 0.033);
}

// A running crouch: feet swinging about the hip, the lifted foot moving forwards.
static void film_pose_advancing(Pose *pose, const Soldier *s, double phase) {
  Vec hip = film_vec(0, 0.52 - 0.12 * s->crouch + 0.015 * cos(phase * 2));
  double lean = 0.3 + 0.55 * s->crouch;
  Vec shoulder = film_vec(hip.x + sin(lean) * 0.3, hip.y + cos(lean) * 0.3);
  for (int leg = 0; leg < 2; leg++) {
    double p = phase + leg * 3.141592;
    Vec foot = film_vec(0.05 + 0.24 * sin(p), 0.02 + 0.1 * film_clamp(cos(p), 0, 1));
    Vec knee = film_knee(hip, foot, 0.27);
    film_pose_add(pose, hip, knee, 0.05);
    film_pose_add(pose, knee, foot, 0.04);
    film_pose_add(pose, foot, film_vec(foot.x + 0.07, foot.y - 0.01), 0.025);
  }
  film_pose_upper(pose, hip, shoulder, 0.55 - 0.1 * s->crouch);
}

// Down on one knee, the rifle levelled at the enemy line.
static void film_pose_kneeling(Pose *pose, double time) {
  Vec hip = film_vec(-0.05, 0.3);
  Vec knee_up = film_vec(0.14, 0.28), foot_front = film_vec(0.16, 0.02);
  Vec knee_down = film_vec(0.02, 0.03), foot_back = film_vec(-0.26, 0.03);
  film_pose_add(pose, hip, knee_up, 0.05);
  film_pose_add(pose, knee_up, foot_front, 0.04);
  film_pose_add(pose, hip, knee_down, 0.05);
  film_pose_add(pose, knee_down, foot_back, 0.04);
  double recoil = time > 6.5 && time < 8 ? 0.03 : 0;
  Vec shoulder = film_vec(0.06 - recoil, 0.58);
  film_pose_upper(pose, hip, shoulder, 0.06 + recoil);
}

static void film_pose_build(Pose *pose, const Soldier *s, double time) {
  pose->count = 0;
  pose->x = s->x0 + s->speed * time;
  pose->y = s->ground;
  pose->scale = s->scale;
  if (s->kneeling)
    film_pose_kneeling(pose, time);
  else
    film_pose_advancing(pose, s, s->phase0 + s->rate * time);
}

// Returns the distance in figure units from p to the helmet: a dome with a broad brim.
static double film_helmet(const Pose *pose, Vec p) {
  double c = cos(pose->tilt), s = sin(pose->tilt);
  double dx = p.x - pose->helmet.x, dy = p.y - pose->helmet.y;
  double x = dx * c - dy * s, y = dx * s + dy * c;
  double dome = film_length(x, y * 0.95) - 0.078;
  if (-y > dome)
    dome = -y;
  Capsule brim = {{-0.095, -0.02}, {0.088, 0.0}, 0.015};
  double rim = film_capsule(film_vec(x, y), &brim);
  return dome < rim ? dome : rim;
}

// Returns how much of the pixel at world point (wx, wy) the figure covers, 0 to 1.
static double film_pose_cover(const Pose *pose, double wx, double wy, double pixel) {
  Vec p = film_vec((wx - pose->x) / pose->scale, (pose->y - wy) / pose->scale);
  if (p.x < -0.5 || p.x > 0.9 || p.y < -0.1 || p.y > 1.1)
    return 0;
  double d = film_helmet(pose, p);
  for (int i = 0; i < pose->count; i++) {
    double e = film_capsule(p, &pose->parts[i]);
    if (e < d)
      d = e;
  }
  return film_clamp(0.5 - d * pose->scale / pixel, 0, 1);
}

// ---------------------------------------------------------------- the landscape

// Returns the y of the horizon at x: a ragged line of broken ground.
static double film_horizon(double x) {
  return 0.02 + 0.06 * (film_fbm(x * 2.2, 3.5, 11, 4) - 0.5);
}

// Returns the light that fires and bursts throw on a point at this frame time.
static double film_glow(double x, double y, double time) {
  double light = 0;
  for (const Fire &f : film_fires) {
    double d2 = (x - f.x) * (x - f.x) + (y - film_horizon(f.x)) * (y - film_horizon(f.x)) * 4;
    double flicker = 0.8 + 0.4 * film_noise(time * 0.9, f.x * 10, 23);
    light += 0.14 * flicker * exp(-d2 / (f.size * 2));
  }
  for (const Burst &b : film_bursts) {
    double age = time - b.time;
    double strength = age < -1 ? 0 : age < 0 ? 1 + age * 0.7 : exp(-age * 0.8);
    double d2 = (x - b.x) * (x - b.x) + (y - b.y) * (y - b.y);
    light += 0.6 * strength * exp(-d2 / (b.size * b.size * 10));
  }
  return light;
}

// Returns how strongly the bursts light the whole view at this frame time.
static double film_flash(double time) {
  double flash = 0;
  for (const Burst &b : film_bursts) {
    double age = time - b.time;
    flash += age < -0.8 ? 0 : age < 0 ? 1 + age * 1.2 : exp(-age * 1.5);
  }
  return flash;
}

static double film_sky(double x, double y, double time) {
  double height = film_clamp((film_horizon(x) - y) / 1.2, 0, 1);
  double v = 0.58 - 0.22 * height;
  double cloud = film_fbm(x * 1.6 + time * 0.01, y * 3.2, 31, 5);
  return v + 0.16 * (cloud - 0.5);
}

// Returns v with the smoke of every fire laid over it: a column of puffs that rise
// and swell as they go, bent by the wind, each lit a little from below by its fire.
static double film_smoke(double x, double y, double v, double time) {
  for (int i = 0; i < (int)(sizeof film_fires / sizeof film_fires[0]); i++) {
    const Fire *f = &film_fires[i];
    double base = film_horizon(f->x);
    for (int k = 16; k >= -3; k--) {
      double s = k + time * 0.16 + film_random(i, k, 45) * 0.5;
      if (s <= 0)
        continue;
      double rise = 0.03 * s + 0.0045 * s * s;
      double r = 0.035 + 0.22 * rise + 0.025 * film_random(i, k, 46);
      double cx = f->x + f->lean * pow(rise, 1.4) + 0.4 * r * (film_random(i, k, 47) - 0.5);
      double cy = base - rise - 0.6 * f->size;
      double dx = (x - cx) / r, dy = (y - cy) / r;
      if (fabs(dx) > 1.5 || fabs(dy) > 1.5)
        continue;
      double edge = film_fbm(x * 14 + i * 3, y * 14 - time * 0.15, 41 + i, 4) - 0.5;
      double cover = 1 - film_step(0.65, 1.0, film_length(dx, dy * 1.1) + edge * 0.7);
      cover *= 0.97 - film_step(0.55, 1.3, rise) * 0.97;
      double shade = 0.05 + 0.16 * film_step(0.0, 1.0, dy) * film_step(0.4, 0.0, rise);
      v = film_mix(v, shade + 0.1 * (edge + 0.5), cover);
    }
  }
  return v;
}

// Returns the density of earth thrown up by ground bursts, 0 to 1.
static double film_debris(double x, double y, double time) {
  double density = 0;
  for (const Burst &b : film_bursts) {
    double age = time - b.time;
    if (!b.ground && age > 0.3) {
      double puff = film_length(x - b.x - age * 0.01, (y - b.y) * 1.2) / (b.size * (0.6 + 0.25 * age));
      double lumps = film_fbm(x * 9, y * 9 - age * 0.2, 59, 4);
      density += 0.8 * (1 - film_step(0.6, 1.0, puff + (lumps - 0.5) * 0.6));
    }
    if (!b.ground || age < 0)
      continue;
    double height = 0.12 + 0.22 * age;
    double rise = b.y + 0.04 - y;
    if (rise < 0 || rise > height * 1.3)
      continue;
    double width = b.size * (0.6 + rise / height * 1.2 + age * 0.15);
    double across = (x - b.x) / width;
    double body = exp(-across * across * 2) * (1 - film_step(0.7, 1.3, rise / height));
    double churn = film_fbm(across * 1.8 + 3, rise * 6 - age * 0.5, 57, 4);
    density += body * film_step(0.3, 0.6, churn) * film_clamp(1.4 - age * 0.12, 0, 1);
  }
  return film_clamp(density, 0, 1);
}

// Flames at the foot of each smoke column, tongues licking upwards.
static double film_flames(double x, double y, double time) {
  double fire = 0;
  for (int i = 0; i < (int)(sizeof film_fires / sizeof film_fires[0]); i++) {
    const Fire *f = &film_fires[i];
    double base = film_horizon(f->x) + 0.01;
    double up = (base - y) / f->size;
    double across = (x - f->x) / (f->size * 0.7);
    if (up < -0.2 || up > 1.6 || fabs(across) > 1.6)
      continue;
    double lick = film_fbm(across * 2.5 + i * 5, up * 2 - time * 0.8, 61 + i, 4);
    double shape = 1 - across * across * (1 + up * 1.5) - up * 0.7 + (lick - 0.5) * 1.8;
    fire += film_step(0.0, 0.25, shape) * film_step(-0.2, 0.0, up);
  }
  return film_clamp(fire, 0, 1);
}

// The fireball of each burst: a hot core with ragged rays.
static double film_fireball(double x, double y, double time) {
  double light = 0;
  for (int i = 0; i < (int)(sizeof film_bursts / sizeof film_bursts[0]); i++) {
    const Burst *b = &film_bursts[i];
    double age = time - b->time;
    if (age < -1.2 || age > 2.5)
      continue;
    double radius = b->size * (age < 0 ? 1.2 + age : 1 + age * 0.25);
    double dx = x - b->x, dy = y - b->y;
    double angle = atan2(dy, dx);
    double rays = film_noise(angle * 4 + 20, age * 0.5, 71 + i);
    double reach = radius * (0.7 + 1.1 * rays * rays);
    double strength = age < 0 ? 1 + age * 0.6 : exp(-age * 0.9);
    double d = film_length(dx, dy);
    light += strength * (1 - film_step(reach * 0.3, reach, d));
    light += 0.5 * strength * exp(-d * d / (radius * radius * 3));
  }
  return film_clamp(light, 0, 1);
}

// Returns the shading of shell holes in ground-plane coordinates: dark bowls, lit rims.
static double film_craters(double gx, double gz) {
  int cx = (int)floor(gx / 1.5), cz = (int)floor(gz / 1.5);
  double shade = 0;
  for (int dz = -1; dz <= 1; dz++) {
    for (int dx = -1; dx <= 1; dx++) {
      int kx = cx + dx, kz = cz + dz;
      if (film_random(kx, kz, 101) > 0.45)
        continue;
      double px = (kx + film_random(kx, kz, 102)) * 1.5, pz = (kz + film_random(kx, kz, 103)) * 1.5;
      double r = 0.25 + 0.35 * film_random(kx, kz, 104);
      double d = film_length(gx - px, gz - pz) / r + 0.5 * (film_noise(gx * 4, gz * 4, 105) - 0.5);
      if (d < 1)
        shade -= 0.22 * (1 - d * d) + 0.1 * (gz - pz) / r;
      else if (d < 1.35)
        shade += 0.12 * (1 - (d - 1) / 0.35);
    }
  }
  return shade;
}

// Shell-torn ground seen in perspective: clods, furrows and water in the craters.
static double film_ground(double x, double y, double time) {
  double below = y - film_horizon(x);
  double depth = 1 / (below + 0.04);
  double gx = x * depth * 0.9, gz = depth * 1.4;
  double clods = film_fbm(gx * 1.5, gz * 1.5, 81, 5);
  double furrows = film_fbm(gx * 0.35, gz * 0.5, 83, 3);
  double v = 0.58 - 0.22 * film_clamp(below, 0, 1) + 0.28 * (clods - 0.5);
  v -= 0.22 * film_step(0.5, 0.62, furrows) - 0.1 * film_step(0.62, 0.7, furrows);
  v += film_craters(gx, gz) * film_clamp(below * 6, 0, 1);
  double water = film_fbm(gx * 0.22 + 7, gz * 0.3, 87, 3);
  v = film_mix(v, 0.7, 0.8 * film_step(0.68, 0.71, water));
  return v + 0.6 * film_glow(x, y, time) * film_clamp(1 - below * 2, 0, 1);
}

// Posts of a wire entanglement in the foreground with the wire strung between them.
static double film_wire(double x, double y, double pixel) {
  static const double posts[] = {-1.5, -0.9, -0.25, 0.35, 1.0, 1.6};
  double d = 1;
  for (int i = 0; i < 6; i++) {
    double top = 0.72 + 0.03 * (i % 2);
    Capsule post = {{posts[i], 1.1}, {posts[i] + 0.03, top}, 0.012};
    double e = film_capsule(film_vec(x, y), &post);
    d = e < d ? e : d;
    if (i < 5 && x >= posts[i] && x <= posts[i + 1]) {
      double t = (x - posts[i]) / (posts[i + 1] - posts[i]);
      for (int strand = 0; strand < 2; strand++) {
        double wy = top + 0.05 + strand * 0.09 + 0.06 * t * (1 - t) * 4;
        double barb = fmod(t * 40, 1.0) < 0.12 ? 0.006 : 0;
        e = fabs(y - wy) - 0.0035 - barb;
        d = e < d ? e : d;
      }
    }
  }
  return film_clamp(0.5 - d / pixel, 0, 1);
}

// ---------------------------------------------------------------- the camera and the print

struct Camera {
  double x, y, zoom;
  double pixel; // world size of one picture pixel
};

// The camera holds the wide view, then closes in on the nearest soldier.
static Camera film_camera(double time, const Pose *lead) {
  double close = film_step(8.0, 15.0, time);
  Camera c;
  c.zoom = 1 + 0.9 * close;
  c.x = film_mix(0.0, lead->x + 0.15, close) + 0.004 * (film_random((int)time, 1, 5) - 0.5);
  c.y = film_mix(0.0, lead->y - 0.4, close) + 0.004 * (film_random((int)time, 2, 5) - 0.5);
  c.pixel = 2.0 / FILM_SIDE / c.zoom;
  return c;
}

static double film_scene(double x, double y, double time, const Pose *poses, double pixel) {
  double v;
  if (y < film_horizon(x)) {
    v = film_sky(x, y, time) + film_glow(x, y, time);
    v = film_smoke(x, y, v, time);
    v = film_mix(v, 0.97, film_flames(x, y, time));
  } else {
    v = film_ground(x, y, time);
    v = film_mix(v, 0.85, film_flames(x, y, time));
  }
  v += 0.1 * film_flash(time);
  v = film_mix(v, 0.1, 0.9 * film_debris(x, y, time));
  v = film_mix(v, 1.0, film_fireball(x, y, time));
  for (int i = 0; i < film_soldier_count; i++) {
    const Pose *pose = &poses[i];
    double haze = film_clamp(0.35 - pose->scale, 0, 1) * 0.6;
    v = film_mix(v, film_mix(0.05, 0.4, haze), film_pose_cover(pose, x, y, pixel));
  }
  return film_mix(v, 0.04, film_wire(x, y, pixel));
}

// Grain in two sizes, fixed per frame time so a held frame keeps its grain.
static double film_grain(int px, int py, int time) {
  double fine = film_random(px, py, 1000 + time) - 0.5;
  double coarse = film_noise(px * 0.45, py * 0.45, 2000 + time) - 0.5;
  return 0.09 * fine + 0.12 * coarse;
}

// Scratches running down the print and specks of dust, bright or dark.
static double film_damage(int px, int py, int time, double v) {
  for (int s = 0; s < 2; s++) {
    double sx = 40 + 180 * film_random(s, 0, 77) + 3 * (film_random(s, time, 78) - 0.5);
    if (fabs(px - sx) < 0.7 && film_noise(py * 0.05, s, 79 + time) > 0.35)
      v = film_mix(v, s ? 0.9 : 0.1, 0.6);
  }
  for (int i = 0; i < 7; i++) {
    double dx = px - 256 * film_random(i, time, 91), dy = py - 256 * film_random(i, time, 92);
    double r = 0.8 + 2.2 * film_random(i, time, 93);
    if (dx * dx + dy * dy < r * r)
      v = film_random(i, time, 94) < 0.6 ? 0.03 : 0.95;
  }
  return v;
}

static double film_print(double v, int px, int py, int time, double flicker) {
  double cx = (px - 127.5) / 128, cy = (py - 127.5) / 128;
  double vignette = 1 - 0.3 * pow(cx * cx + cy * cy, 1.3);
  v = film_clamp(v * flicker * vignette, 0, 1);
  v = film_mix(pow(v, 0.8), film_smooth(v), 0.4); // a bright print with a steep curve
  v += film_grain(px, py, time);
  return film_damage(px, py, time, v);
}

void film_frame_draw(int index, unsigned char *out) {
  int time = film_times[index];
  Pose poses[sizeof film_soldiers / sizeof film_soldiers[0]];
  for (int i = 0; i < film_soldier_count; i++)
    film_pose_build(&poses[i], &film_soldiers[i], time);
  Camera cam = film_camera(time, &poses[film_lead]);
  double flicker = 0.94 + 0.12 * film_random(time, 3, 9);
  for (int py = 0; py < FILM_SIDE; py++) {
    for (int px = 0; px < FILM_SIDE; px++) {
      double x = cam.x + (px + 0.5 - FILM_SIDE / 2) * cam.pixel;
      double y = cam.y + (py + 0.5 - FILM_SIDE / 2) * cam.pixel;
      double v = film_scene(x, y, time, poses, cam.pixel);
      v = film_print(v, px, py, time, flicker);
      out[py * FILM_SIDE + px] = (unsigned char)lrint(film_clamp(v, 0, 1) * 255);
    }
  }
}
