// The conversion-ratio estimate of the QTX task 3: output over input power
// from task 2's slow powers, with a filter that is bypassed below 0.9.
#include "controllers/qtx/task3/task3.hpp"

namespace korva {

float QTX_EffRatioRaw(float p, float d) {
  float r = 0.0f;
  if (p >= 0.0f) {
    if (!(p < 5.0f)) {
      float den = d;
      if (den > 1e9f)
        den = 1e9f;
      else if (den < 5.0f)
        den = 5.0f;
      r = p / den;
    }
  } else if (d < -5.0f) {
    float den = p;
    if (den > -5.0f)
      den = -5.0f;
    else if (den < -1e9f)
      den = -1e9f;
    r = d / den;
  }
  if (r > 1.0f) r = 1.0f;
  return r;
}

float QTX_EffRatioFilter(float r, float k, uint8_t* byp_prev, uint8_t* fil_init, float* fil) {
  const uint8_t prev = *byp_prev;
  const bool bypass = r < 0.9f;
  *byp_prev = bypass ? 1 : 0;
  if (bypass) return r;
  if (prev != 0) {
    *fil_init = 1;
    *fil = 0.0f;
  }
  const float s = *fil_init != 0 ? r : *fil;
  *fil_init = 0;
  *fil = (r - s) * k + s;
  return s;
}

}  // namespace korva
