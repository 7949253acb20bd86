// The ride-through deadband chart: from the positive-sequence voltage and
// the negative-sequence components it rebuilds the three phase (or
// line-to-line) voltages, tests them against the deadband limits and
// keeps the ride-through request: none, under-voltage, its hold,
// over-voltage, its hold.
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kOvVol = 1, kOvVolHold = 2, kUnVol = 3, kUnVolHold = 4, kIdle = 5 };

// 1 below lo, 2 above hi, 0 inside; strict comparisons.
int classify(const float (&v)[3], float lo, float hi) {
  for (float x : v)
    if (x < lo) return 1;
  for (float x : v)
    if (x > hi) return 2;
  return 0;
}

}  // namespace

int QTX_FrtDbClass(float a, float b, float c, float lo, float hi, int32_t mon_mod) {
  const double ad = a, bd = b, cd = c;
  const double r2 = -0.5 * ad - 0.5 * bd - 0.866 * cd, i2 = -0.866 * ad + 0.866 * bd - 0.5 * cd;
  const double r3 = -0.5 * ad - 0.5 * bd + 0.866 * cd, i3 = 0.866 * ad - 0.866 * bd - 0.5 * cd;
  const float ph[3] = {static_cast<float>(std::sqrt((ad + bd) * (ad + bd) + cd * cd)),
                       static_cast<float>(std::sqrt(r2 * r2 + i2 * i2)),
                       static_cast<float>(std::sqrt(r3 * r3 + i3 * i3))};
  const float s = a * a + b * b + c * c;
  const float ll[3] = {s + a * b + 1.7320508f * a * c, s - 2.0f * a * b, s + a * b - 1.7320508f * a * c};
  const int rp = classify(ph, lo, hi);
  const int rl = classify(ll, lo * lo, hi * hi);
  if (mon_mod == 0) return rp;
  if (mon_mod == 1) return rl;
  return rp > rl ? rp : rl;
}

void QTX_FrtDbChart(const float* lo_in, const float* hi_in, const float* lo_out, const float* hi_out,
                    QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(t.b);
  uint8_t& stt = cw.FrtDb_ChartStt;
  int32_t& req = g.FrtDb_Req;
  float lo = *lo_in;
  float hi = *hi_in;
  if (g.FrtHystAct == 1) {
    if (req == 1 || req == 2) lo = *lo_out;
    if (req == 3 || req == 4) hi = *hi_out;
  }
  const int r = QTX_FrtDbClass(g.FrtVolPsPu, g.FrtVolNsDPu, g.FrtVolNsQPu, lo, hi, t.p.VCtl_VolMonMod);
  const bool blocked = g.FrtModInUse == 1;
  auto go = [&](uint8_t s, int32_t q) {
    stt = s;
    req = q;
  };
  switch (stt) {
    case kOvVol:
      if (blocked) {
        go(kIdle, 0);
      } else if (r != 2) {
        go(kOvVolHold, 4);
        g.FrtDb_Tmr = 0;
      }
      break;
    case kOvVolHold:
      if (blocked)
        go(kIdle, 0);
      else if (r == 2)
        go(kOvVol, 3);
      else if (g.FrtDb_Tmr < cw.FrtDb_HiHoldPrd)
        (r == 1) ? go(kUnVol, 1) : void();
      else
        go(kIdle, 0);
      break;
    case kUnVol:
      if (blocked) {
        go(kIdle, 0);
      } else if (r != 1) {
        go(kUnVolHold, 2);
        g.FrtDb_Tmr = 0;
      }
      break;
    case kUnVolHold:
      if (blocked)
        go(kIdle, 0);
      else if (r == 1)
        go(kUnVol, 1);
      else if (g.FrtDb_Tmr < cw.FrtDb_LoHoldPrd)
        (r == 2) ? go(kOvVol, 3) : void();
      else
        go(kIdle, 0);
      break;
    default:  // Idle, and a state it does not know
      if (r == 2 && !blocked)
        go(kOvVol, 3);
      else if (r == 1 && !blocked)
        go(kUnVol, 1);
      break;
  }
  qtx_rec_put(t.b, cw);
}

}  // namespace korva
