// The small functions of the reactive-power path: per-unit active power by
// the rating of its sign, the quadrant selection and the quadrant scaling
// of a per-unit reactive power, the three-voltage selection, the line
// through two points, and the reactive-power filter and gradient stage
// that holds (or clears) its output while it is disabled.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// The body of both quadrant scalings (the two names are identical copies).
float var_quad_scale(float q, float p, float w_neg, float w_pos, float c1, float c2, float c3, float c4,
                     int32_t mode) {
  float k = 0.0f;
  QTX_QuadSel(p, q, &k, c1, c2, c3, c4);
  if (mode == 0) k = p > 0.0f ? w_pos : w_neg;
  return std::fabs(k) * q;
}

// The body of both three-voltage selections.
float vol3_sel(const float* v, float d, int32_t mode) {
  if (mode == 0) return std::max(std::max(v[0], v[1]), v[2]) / d;
  return (v[0] + v[1] + v[2]) * 0.33333334f / d;
}

}  // namespace

float QTX_WNorm(float x, float a, float b) {
  const float s = x > 0.0f ? b : a;
  const float d = s == 0.0f ? 999999986991104.0f : std::fabs(s);
  return x / d;
}

void QTX_QuadSel(float a, float b, float* out, float c1, float c2, float c3, float c4) {
  if (a > 0.0f)
    *out = b > 0.0f ? c1 : c4;
  else
    *out = b > 0.0f ? c2 : c3;
}

float QTX_VArQuadScale(float q, float p, float w_neg, float w_pos, float c1, float c2, float c3, float c4,
                       int32_t mode) {
  return var_quad_scale(q, p, w_neg, w_pos, c1, c2, c3, c4, mode);
}

float QTX_VArQuadScaleB(float q, float p, float w_neg, float w_pos, float c1, float c2, float c3, float c4,
                        int32_t mode) {
  return var_quad_scale(q, p, w_neg, w_pos, c1, c2, c3, c4, mode);
}

float QTX_Vol3Sel(const float* v, float d, int32_t mode) { return vol3_sel(v, d, mode); }
float QTX_Vol3SelB(const float* v, float d, int32_t mode) { return vol3_sel(v, d, mode); }

float QTX_Line2Pt(float x, const float* xs, const float* ys) {
  float dx = xs[0] - xs[1];
  if (dx == 0.0f) dx = -1.0e-6f;
  const float m = (ys[0] - ys[1]) / dx;
  return x * m + (ys[0] - m * xs[0]);
}

float QTX_VArFilGra(float k, float rise, float fall, float start, uint8_t enable, float x, QtxVArFilGraState* s,
                    int32_t fil_mod, int32_t gra_mod, int32_t hold_mod, int32_t hold_ref) {
  const uint8_t was = s->First ? enable : s->EnaPrev;
  const float st = was != 0 ? start : s->HeldStart;
  QTX_FilGra(enable, k, rise, fall, st, x, &s->Out, &s->Stage, fil_mod, gra_mod);
  s->HeldOut = hold_mod != hold_ref ? s->Out : 0.0f;
  return enable != 0 ? s->Out : s->HeldOut;
}

void QTX_VArFilGra_Update(uint8_t enable, QtxVArFilGraState* s) {
  s->First = 0;
  s->EnaPrev = enable;
  s->HeldStart = s->HeldOut;
}

}  // namespace korva
