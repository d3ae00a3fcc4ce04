// drift.cpp -- colour drift between keyframes, colour jitter and points scattered on a sphere
#include "content/drift.h"

#include "gfx/gl.h"
#include "runtime/rng.h"
#include "runtime/trig.h"

#include <math.h>
#include <string.h>

static_assert(sizeof(ScatterPoint) == 16, "scattered points double as a vertex array with stride 16");

ColourDrift scene_drift;

// Six dim colours the scenes drift between, all with alpha 0.2.
const float drift_keyframes[6][4] = {
  {0.3f, 0.3f, 0.1f, 0.2f},
  {0.3f, 0.1f, 0.3f, 0.2f},
  {0.1f, 0.3f, 0.3f, 0.2f},
  {0.4f, 0.1f, 0.1f, 0.2f},
  {0.1f, 0.4f, 0.1f, 0.2f},
  {0.1f, 0.1f, 0.4f, 0.2f},
};

// An empty keyframe table leaves the colour as it was.
static void drift_pick(float *colour, const float (*keyframes)[4], int count) {
  if (count < 1) return;
  memcpy(colour, keyframes[rng_next() % count], 4 * sizeof(float));
}

void colour_drift_start(ColourDrift *drift, unsigned start_ms, const float (*keyframes)[4], int count) {
  drift_pick(drift->from_colour, keyframes, count);
  drift_pick(drift->to_colour, keyframes, count);
  drift->period_start_ms = start_ms;
}

// A period's colour leaves from_colour fast and settles into to_colour (a quarter sine).
// After more than two periods without a step, both keyframes are drawn anew and the colour jumps.
void colour_drift_step(ColourDrift *drift, float *out, unsigned time_ms, float drift_rate,
                       const float (*keyframes)[4], int count) {
  float e = (float)(unsigned)(time_ms - drift->period_start_ms) * 0.001f;
  float p = e * drift_rate;
  double period_ms = 1000.0 / (double)drift_rate;
  float t = p;
  if (p > 2.0f) {
    float k = floorf(p);
    drift_pick(drift->from_colour, keyframes, count);
    drift_pick(drift->to_colour, keyframes, count);
    drift->period_start_ms += (unsigned)(unsigned long long)(k * period_ms);  // wraps like the clock
    t = p - k;
  } else if (p > 1.0f) {
    memcpy(drift->from_colour, drift->to_colour, sizeof drift->from_colour);
    drift_pick(drift->to_colour, keyframes, count);
    drift->period_start_ms += (unsigned)period_ms;
    t = p - 1.0f;
  }
  float s = trig_sinf(t * 1.5707964f);
  for (int i = 0; i < 4; i++)
    out[i] = drift->from_colour[i] + s * (drift->to_colour[i] - drift->from_colour[i]);
}

// Returns -0.0078125 for the draw 0 up to a hair above 1/128 for the draw 32767.
float colour_jitter(void) {
  return ((float)rng_next() * 6.103888e-05f - 1.0f) * 0.0078125f;
}

void drift_colour_apply(unsigned time_ms, float alpha) {
  float c[4];
  colour_drift_step(&scene_drift, c, time_ms, 0.02f, drift_keyframes, 6);
  float jb = colour_jitter();
  float jg = colour_jitter();
  float jr = colour_jitter();
  glColor4f(c[0] + jr, c[1] + jg, c[2] + jb, alpha);
}

// Uniform height and uniform angle about the axis spread the points evenly over the surface.
// The fourth float of each record is left as it was.
void sphere_scatter(ScatterPoint *points, int count, double radius) {
  for (int i = 0; i < count; i++) {
    double angle = rng_next() * (1.0 / 32766) * 6.283184;
    double u = rng_next() / 32767.0;
    double z = radius * (2.0 * u - 1.0);
    double rho = sqrt(radius * radius - z * z);
    points[i].x = (float)(rho * trig_cos(angle));
    points[i].y = (float)(rho * trig_sin(angle));
    points[i].z = (float)z;
  }
}
