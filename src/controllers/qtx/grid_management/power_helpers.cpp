// The power helpers of the grid-management task: the active-power setpoint
// ramp, the reconnection ramp of the power limit and the zero-setpoint
// test. Their charts belong to the task step, which calls them once per
// period.
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

void QTX_WGraRmp(float step, float ref, float target, uint8_t jump, float tol, QtxGriMngWork& g) {
  float& out = g.WGraRmp_Out;
  const float d = target - out;
  if (-step > d) {
    // Ramping down: a reduction may start at the actual power.
    if (jump == 1 && out > ref + tol && ref > target && ref > 0.0f) out = ref;
    out -= step;
    g.WGraRmp_Act = 1;
  } else if (d > step) {
    if (jump == 1 && ref - tol > out && target > ref && 0.0f > ref) out = ref;
    out += step;
    g.WGraRmp_Act = 1;
  } else {
    out = target;
    g.WGraRmp_Act = 0;
  }
}

void QTX_WGraReconRmp(float& lim, uint16_t& done, float step, float va_rtg) {
  if (va_rtg - lim > step) {
    lim += step;
  } else {
    lim = va_rtg;
    done = 1;
  }
}

float QTX_SptZeroChk(float w_spt, float w_hi, float w_lo, uint32_t cmd_mod, float var_spt, float lim,
                     uint32_t dl_prd) {
  if (dl_prd > 4294950000u || cmd_mod == 1) return 0.0f;
  const bool zero = lim > std::fabs(w_spt) && lim > w_lo && w_hi > -lim && lim > std::fabs(var_spt);
  return zero ? 1.0f : 0.0f;
}

}  // namespace korva
