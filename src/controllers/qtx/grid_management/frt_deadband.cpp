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
  // A ride-through state (side 1 under, 2 over): its hold when the voltage
  // is back.
  auto ride = [&](int side, uint8_t hold, int32_t hold_req) {
    if (blocked) {
      go(kIdle, 0);
    } else if (r != side) {
      go(hold, hold_req);
      g.FrtDb_Tmr = 0;
    }
  };
  // Its hold: back on the same side, to the other side within the hold
  // time, Idle after it.
  auto hold = [&](int side, uint8_t back, int32_t back_req, uint8_t other, int32_t other_req, uint32_t prd) {
    if (blocked)
      go(kIdle, 0);
    else if (r == side)
      go(back, back_req);
    else if (g.FrtDb_Tmr >= prd)
      go(kIdle, 0);
    else if (r == 3 - side)
      go(other, other_req);
  };
  switch (stt) {
    case kOvVol: ride(2, kOvVolHold, 4); break;
    case kOvVolHold: hold(2, kOvVol, 3, kUnVol, 1, cw.FrtDb_HiHoldPrd); break;
    case kUnVol: ride(1, kUnVolHold, 2); break;
    case kUnVolHold: hold(1, kUnVol, 1, kOvVol, 3, cw.FrtDb_LoHoldPrd); break;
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
