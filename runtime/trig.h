// trig.h -- sine and cosine computed the same way on every system, so a frame is the same bytes on Linux, Windows and in the browser
#pragma once

double trig_sin(double x);  // within a few units in the last place of double
double trig_cos(double x);
float trig_sinf(float x);   // the float nearest the sine but in the rarest cases
float trig_cosf(float x);
