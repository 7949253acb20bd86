// The curve and crossing helpers of the grid-management task's
// characteristic charts: the nearest-breakpoint start value of a curve
// chart and the output of a crossing chart.
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

// |a - b| formed in single precision, its magnitude in double precision.
float dist(float a, float b) { return static_cast<float>(std::fabs(static_cast<double>(a - b))); }

// The body of both selections: the watt and the var chart each call their
// own name.
void near_bp_sel(const uint32_t* reselect, uint16_t n, const float* x, const float* y, float u,
                 QtxCrvChartState& s) {
  if ((s.CrvSelFlags & 2u) == 0 || *reselect != 0) return;
  float d = dist(x[0], u);
  int k = 0;
  for (int i = 0; i < n && i < 8; ++i) {
    const float e = dist(x[i], u);
    if (d > e + 1e-5f) {
      d = e;
      k = i;
    }
  }
  s.CrvSelNearY = y[k];
}

}  // namespace

void QTX_NearBpSel(const uint32_t* reselect, uint16_t n, const float* x, const float* y, float u,
                   QtxCrvChartState& s) {
  near_bp_sel(reselect, n, x, y, u, s);
}

void QTX_NearBpSel2(const uint32_t* reselect, uint16_t n, const float* x, const float* y, float u,
                    QtxCrvChartState& s) {
  near_bp_sel(reselect, n, x, y, u, s);
}

void QTX_CrossSel_Out(const uint8_t* new_above, float x, float ref, float* out, const QtxCrossSelState& s) {
  const bool was_above = (s.Flags & 8u) != 0;
  const bool above = *new_above != 0;
  if (was_above && !above)
    *out = ref > x ? ref : x;
  else if (!was_above && above)
    *out = ref > x ? x : ref;
  else
    *out = x;
}

}  // namespace korva
