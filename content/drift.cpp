// drift.cpp -- colour drift between keyframes, colour jitter and points scattered on a sphere
#include "content/drift.h"

ColourDrift scene_drift;

const float drift_keyframes[6][4] = {};

void colour_drift_start(ColourDrift *drift, unsigned start_ms, const float (*keyframes)[4], int count) {}

void colour_drift_step(ColourDrift *drift, float *out, unsigned time_ms, float drift_rate, const float (*keyframes)[4], int count) {}

float colour_jitter(void) { return 0; }

void drift_colour_apply(unsigned time_ms, float alpha) {}

void sphere_scatter(ScatterPoint *points, int count, double radius) {}
