// trig.cpp -- sine and cosine computed the same way on every system, so a frame is the same bytes on Linux, Windows and in the browser
//
// The C libraries of Linux, Windows and the browser each round their sines differently in the
// last place, and the effects integrate angles frame after frame, so their pictures drift
// apart. These use only IEEE double arithmetic: the argument is reduced by pi/2 in three parts
// (exact for the angles the effects use), then a Taylor polynomial on [-pi/4, pi/4], whose
// error is far below a float's last place.
#include "runtime/trig.h"
#include <math.h>

// pi/2 in three parts: the first two have trailing zero bits, so n times them is exact.
static const double half_pi_1 = 1.57079632673412561417e+00;
static const double half_pi_2 = 6.07710050630396597660e-11;
static const double half_pi_3 = 2.02226624879595063154e-21;
static const double two_over_pi = 6.36619772367581382433e-01;

// sin(r) and cos(r) for |r| <= pi/4, by Horner's rule on 1/k! for k up to 17 and 18.
static double trig_poly_sin(double r) {
  double r2 = r * r;
  double p = 1.0 / 355687428096000.0;                 // 1/17!
  p = p * r2 - 1.0 / 1307674368000.0;                 // 1/15!
  p = p * r2 + 1.0 / 6227020800.0;                    // 1/13!
  p = p * r2 - 1.0 / 39916800.0;                      // 1/11!
  p = p * r2 + 1.0 / 362880.0;                        // 1/9!
  p = p * r2 - 1.0 / 5040.0;                          // 1/7!
  p = p * r2 + 1.0 / 120.0;                           // 1/5!
  p = p * r2 - 1.0 / 6.0;                             // 1/3!
  return r + r * r2 * p;
}

static double trig_poly_cos(double r) {
  double r2 = r * r;
  double p = 1.0 / 6402373705728000.0;                // 1/18!
  p = p * r2 - 1.0 / 20922789888000.0;                // 1/16!
  p = p * r2 + 1.0 / 87178291200.0;                   // 1/14!
  p = p * r2 - 1.0 / 479001600.0;                     // 1/12!
  p = p * r2 + 1.0 / 3628800.0;                       // 1/10!
  p = p * r2 - 1.0 / 40320.0;                         // 1/8!
  p = p * r2 + 1.0 / 720.0;                           // 1/6!
  p = p * r2 - 1.0 / 24.0;                            // 1/4!
  p = p * r2 + 0.5;                                   // 1/2!
  return 1.0 - r2 * p;
}

// x less the nearest multiple of pi/2, and which quarter turn that multiple is.
static double trig_reduce(double x, int *quarter) {
  double n = floor(x * two_over_pi + 0.5);
  *quarter = (int)(long long)fmod(n, 4.0);
  if (*quarter < 0) *quarter += 4;
  return ((x - n * half_pi_1) - n * half_pi_2) - n * half_pi_3;
}

double trig_sin(double x) {
  int quarter = 0;
  double r = trig_reduce(x, &quarter);
  switch (quarter) {
    case 0: return trig_poly_sin(r);
    case 1: return trig_poly_cos(r);
    case 2: return -trig_poly_sin(r);
    default: return -trig_poly_cos(r);
  }
}

double trig_cos(double x) {
  int quarter = 0;
  double r = trig_reduce(x, &quarter);
  switch (quarter) {
    case 0: return trig_poly_cos(r);
    case 1: return -trig_poly_sin(r);
    case 2: return -trig_poly_cos(r);
    default: return trig_poly_sin(r);
  }
}

float trig_sinf(float x) { return (float)trig_sin((double)x); }
float trig_cosf(float x) { return (float)trig_cos((double)x); }
