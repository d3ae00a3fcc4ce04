// ff_matrix.cpp -- the fixed-function layer's matrix stacks and the GLU calls that build matrices
#include "platform/web/ff_local.h"
#include "gfx/gl.h"
#include <math.h>
#include <string.h>

// Keeps a stack of matrices for each matrix mode in the current context and carries out the GL and
// GLU matrix calls on the top of the stack that the mode selects. Matrices are column-major: entry
// (row, col) is at col * 4 + row. The building calls make a matrix and multiply it in on the
// right, so the last one called acts on a vertex first. Calls that can change a top move
// ff_state_serial on, which tells ff_draw to compare state again.
void ff_matrix_identity(float *m) {
  memset(m, 0, 16 * sizeof(float));
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

void ff_matrix_multiply(float *out, const float *a, const float *b) {
  // Built aside so that out may be a or b, as ff_matrix_apply needs.
  float r[16];
  for (int col = 0; col < 4; col++)
    for (int row = 0; row < 4; row++) {
      float sum = 0.0f;
      for (int k = 0; k < 4; k++) sum += a[k * 4 + row] * b[col * 4 + k];
      r[col * 4 + row] = sum;
    }
  memcpy(out, r, sizeof r);
}

void ff_transform(const float *m, const float *v, float *out) {
  // Built aside so that out may be v.
  float r[4];
  for (int row = 0; row < 4; row++)
    r[row] = m[row] * v[0] + m[4 + row] * v[1] + m[8 + row] * v[2] + m[12 + row] * v[3];
  memcpy(out, r, sizeof r);
}

static int ff_mode_index(unsigned mode) {
  if (mode == GL_PROJECTION) return FF_PROJECTION;
  if (mode == GL_TEXTURE) return FF_TEXTURE_MATRIX;
  // Any mode but projection and texture lands on the modelview stack.
  return FF_MODELVIEW;
}

float *ff_matrix_top(int mode) { return ff->matrices[mode][ff->matrix_depth[mode]]; }

static float *ff_matrix_current(void) { return ff_matrix_top(ff_mode_index(ff->state.matrix_mode)); }

// The current matrix times m, as every glMultMatrix-like call does.
static void ff_matrix_apply(const float *m) {
  ff_state_serial++;
  float *top = ff_matrix_current();
  ff_matrix_multiply(top, top, m);
}

static void ff_matrix_apply_doubles(const double *m) {
  float f[16];
  for (int i = 0; i < 16; i++) f[i] = (float)m[i];
  ff_matrix_apply(f);
}

extern "C" {

void glMatrixMode(GLenum mode) { ff->state.matrix_mode = mode; }
void glLoadIdentity(void) {
  ff_state_serial++;
  ff_matrix_identity(ff_matrix_current());
}

void glLoadMatrixf(const GLfloat *m) {
  ff_state_serial++;
  memcpy(ff_matrix_current(), m, 16 * sizeof(float));
}

void glMultMatrixf(const GLfloat *m) { ff_matrix_apply(m); }

void glPushMatrix(void) {
  int mode = ff_mode_index(ff->state.matrix_mode);
  // A full stack drops the push: at depth 31 the next slot would be outside the array.
  if (ff->matrix_depth[mode] + 1 == FF_MATRIX_DEPTH) return;
  const float *top = ff_matrix_top(mode);
  ff->matrix_depth[mode]++;
  // The new top equals the old one, so draws are unaffected and the serial stays.
  memcpy(ff_matrix_top(mode), top, 16 * sizeof(float));
}

void glPopMatrix(void) {
  int mode = ff_mode_index(ff->state.matrix_mode);
  // The bottom matrix is never popped.
  if (ff->matrix_depth[mode] > 0) ff->matrix_depth[mode]--;
  ff_state_serial++;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
  float m[16];
  ff_matrix_identity(m);
  m[12] = x, m[13] = y, m[14] = z;
  ff_matrix_apply(m);
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
  float m[16];
  ff_matrix_identity(m);
  m[0] = x, m[5] = y, m[10] = z;
  ff_matrix_apply(m);
}

// The rotation by `angle` degrees about the axis (x, y, z), normalised first.
void glRotatef(GLfloat angle, GLfloat x, GLfloat y, GLfloat z) {
  float length = sqrtf(x * x + y * y + z * z);
  // No axis, no rotation; this also avoids dividing by zero.
  if (length == 0.0f) return;
  x /= length, y /= length, z /= length;
  float radians = angle * (float)(M_PI / 180.0);
  float c = cosf(radians), s = sinf(radians), t = 1.0f - c;
  // Each line here is a column. For 90 degrees about z, c is 0 and s is 1, so the first column is
  // (0, 1, 0) and x turns into y.
  float m[16] = {t * x * x + c,     t * x * y + s * z, t * x * z - s * y, 0,
                 t * x * y - s * z, t * y * y + c,     t * y * z + s * x, 0,
                 t * x * z + s * y, t * y * z - s * x, t * z * z + c,     0,
                 0,                 0,                 0,                 1};
  ff_matrix_apply(m);
}

void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  // Maps the box to -1..1: with l = 0 and r = 640, x = 0 gives -1 and x = 640 gives 1.
  double m[16] = {2 / (r - l), 0, 0, 0,  0, 2 / (t - b), 0, 0,  0, 0, -2 / (f - n), 0,
                  -(r + l) / (r - l), -(t + b) / (t - b), -(f + n) / (f - n), 1};
  ff_matrix_apply_doubles(m);
}

void glFrustum(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f) {
  // The -1 makes w equal to -z, so the later divide shrinks what is far. At z = -n the depth comes
  // out as -1, at z = -f as 1.
  double m[16] = {2 * n / (r - l), 0, 0, 0,  0, 2 * n / (t - b), 0, 0,
                  (r + l) / (r - l), (t + b) / (t - b), -(f + n) / (f - n), -1,  0, 0, -2 * f * n / (f - n), 0};
  ff_matrix_apply_doubles(m);
}

void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble n, GLdouble f) {
  double radians = fovy / 2 * M_PI / 180;
  // For a fovy of 90 the half angle is 45 degrees and the cotangent 1.
  double cotangent = cos(radians) / sin(radians);
  double m[16] = {cotangent / aspect, 0, 0, 0,  0, cotangent, 0, 0,
                  0, 0, -(f + n) / (f - n), -1,  0, 0, -2 * n * f / (f - n), 0};
  ff_matrix_apply_doubles(m);
}

static void ff_normalize(double *v) {
  double length = sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length == 0.0) return;
  v[0] /= length, v[1] /= length, v[2] /= length;
}

static void ff_cross(const double *a, const double *b, double *out) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

void gluLookAt(GLdouble ex, GLdouble ey, GLdouble ez, GLdouble cx, GLdouble cy, GLdouble cz,
               GLdouble ux, GLdouble uy, GLdouble uz) {
  double forward[3] = {cx - ex, cy - ey, cz - ez}, up[3] = {ux, uy, uz}, side[3];
  ff_normalize(forward);
  ff_cross(forward, up, side);
  ff_normalize(side);
  // The given up need not be at right angles to the view; this one is, and has length 1 as side
  // and forward do.
  ff_cross(side, forward, up);
  double m[16] = {side[0], up[0], -forward[0], 0,  side[1], up[1], -forward[1], 0,
                  side[2], up[2], -forward[2], 0,  0, 0, 0, 1};
  ff_matrix_apply_doubles(m);
  // Multiplied in after the rotation, so it acts first and brings the eye to the origin.
  glTranslatef((float)-ex, (float)-ey, (float)-ez);
}

}  // extern "C"
