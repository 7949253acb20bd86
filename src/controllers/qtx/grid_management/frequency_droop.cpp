// The over- and under-frequency active-power droop: once the frequency has
// stayed beyond its start threshold for longer than the activation delay,
// the active power of that moment becomes the base, a three-segment
// characteristic of the frequency adds a power change, and both limits are
// pinned to the result. The chart follows the extreme frequency since the
// entry (or holds the peak's value with the drag indicator) and releases
// the limits after a stop time inside the stop band, once the task step's
// output ramps have carried them back.
#include <cstddef>
#include <cstdint>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kNormal = 1, kHzOv = 2, kHzUn = 3 };
enum : uint8_t { kDroop = 1, kReleased = 2, kStopWait = 3 };

constexpr int32_t kSwitchEnable = 1;

float droop_hz(const QtxT1Step& t) { return qtx_work_get<float>(t.b, kW_WCtlHzLoHi_Hz); }
// The controller's lower active-power limit (the frame writes -WRtg).
float w_min_lim(const QtxT1Step& t) { return qtx_get<float>(t.b, kCmd_952); }

uint32_t t3_word(const QtxT1Step& t, std::size_t field) {
  return qtx_rec_field_get<QtxTask3Work, uint32_t>(t.b, offsetof(QtxTask3Work, ToT1) + field);
}

// The power change read from one side's characteristic (c: f1..f3, g1..g3
// of that side), from the stored reference power and breakpoint powers;
// the over side only lowers the power, the under side only raises it.
float droop_dp(bool over, float f, const float* c, const QtxGriMngWork& g) {
  const float r = g.WCtlHzLoHi_WRef;
  float dp;
  if (over) {
    if (f > c[1])
      dp = f > c[2] ? 0.01f * c[5] * (f - c[2]) * r + g.WCtlHzLoHi_WBrk3
                    : 0.01f * c[4] * (f - c[1]) * r + g.WCtlHzLoHi_WBrk2;
    else
      dp = 0.01f * c[3] * (f - c[0]) * r;
    return dp > 0.0f ? 0.0f : dp;
  }
  if (c[1] > f)
    dp = c[2] > f ? 0.01f * c[5] * (f - c[2]) * r + g.WCtlHzLoHi_WBrk3
                  : 0.01f * c[4] * (f - c[1]) * r + g.WCtlHzLoHi_WBrk2;
  else
    dp = 0.01f * c[3] * (f - c[0]) * r;
  return dp < 0.0f ? 0.0f : dp;
}

// The result: the base plus the power change, between WMinLim and WRtg,
// in both limits; with the drag indicator and a frequency back from its
// extreme the limits keep the value reached.
void droop_result(bool over, float f, float dp, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const int32_t drag = over ? t.p.WCtlHzLoHi_DrgIndOvEna : t.p.WCtlHzLoHi_DrgIndUnEna;
  if (drag == kSwitchEnable && (over ? g.WCtlHzLoHi_HzExt > f : f > g.WCtlHzLoHi_HzExt)) {
    if (over)
      g.WCtlHzLoHi_WMin = g.WCtlHzLoHi_WMax;
    else
      g.WCtlHzLoHi_WMax = g.WCtlHzLoHi_WMin;
    return;
  }
  const float lo = w_min_lim(t);
  float p = g.WCtlHzLoHi_WSnpt + dp;
  if (lo >= p) p = lo;
  const float v = t.p.WRtg > p ? p : t.p.WRtg;
  g.WCtlHzLoHi_WMax = v;
  g.WCtlHzLoHi_WMin = v;
}

// One side's entry: a new base, reference power and breakpoint powers.
void droop_entry(bool over, const float* in, const float* crv, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const float* c = over ? crv : crv + 6;
  const float f = droop_hz(t);
  const float w_act = in[1];
  const float w_rtg = t.p.WRtg;
  g.WCtlHzLoHi_Rls = 0;
  g.WCtlHzLoHi_WSnpt = w_act;
  g.WCtlHzLoHi_HzExt = f;
  const int32_t mode = over ? t.p.WCtlHzLoHi_OvGraWRefMod : t.p.WCtlHzLoHi_UnGraWRefMod;
  float r;
  if (mode == 1) {
    r = w_act;
  } else if (mode == 0) {
    r = w_rtg;
  } else if (over) {
    const float lo = w_min_lim(t);
    r = (w_act > lo ? w_act : lo) - lo;
  } else {
    r = w_rtg - (w_act < w_rtg ? w_act : w_rtg);
  }
  g.WCtlHzLoHi_WRef = r < 0.0f ? -r : r;
  const float rm = g.WCtlHzLoHi_WRef;
  g.WCtlHzLoHi_WBrk2 = 0.01f * c[3] * (c[1] - c[0]) * rm;
  g.WCtlHzLoHi_WBrk3 = 0.01f * c[4] * (c[2] - c[1]) * rm + g.WCtlHzLoHi_WBrk2;
  droop_result(over, f, droop_dp(over, f, c, g), t);
}

void inc_sat(uint32_t& c) {
  if (c < 4294967295u) ++c;
}

}  // namespace

void QTX_WCtlHzLoHiUn(const float* in, const float* crv, QtxT1Step& t) { droop_entry(false, in, crv, t); }

void QTX_WCtlHzLoHiOv(const float* in, const float* crv, QtxT1Step& t) { droop_entry(true, in, crv, t); }

void QTX_WCtlHzLoHi_Enter(QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
  h.WCtlHzLoHi_ChartStt = kNormal;
  h.WCtlHzLoHi_OvStt = 0;
  h.WCtlHzLoHi_UnStt = 0;
  g.WCtlHzLoHi_OvCnt = 0;
  g.WCtlHzLoHi_UnCnt = 0;
  g.WCtlHzLoHi_Stt = 0;
  g.WCtlHzLoHi_WMax = t.p.WRtg;
  g.WCtlHzLoHi_WMin = w_min_lim(t);
  g.WCtlHzLoHi_Rls = 0;
  qtx_rec_put(t.b, h);
}

void QTX_WCtlHzLoHi(const float* in, const float* crv, const uint8_t* rmp_done, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
  const float f = droop_hz(t);
  const uint32_t dl = t3_word(t, offsetof(QtxT3ToT1, WCtlHzLoHi_DlPrd));
  const QtxParameters& p = t.p;
  if (f > p.WCtlHzLoHi_HzOv1)
    inc_sat(g.WCtlHzLoHi_OvCnt);
  else
    g.WCtlHzLoHi_OvCnt = 0;
  if (p.WCtlHzLoHi_HzUn1 > f)
    inc_sat(g.WCtlHzLoHi_UnCnt);
  else
    g.WCtlHzLoHi_UnCnt = 0;
  uint8_t& top = h.WCtlHzLoHi_ChartStt;
  // Entering a side's Droop through its entry; the other side's sub-state
  // is left.
  auto enter = [&](bool over) {
    top = over ? kHzOv : kHzUn;
    g.WCtlHzLoHi_Stt = over ? 1 : 2;
    h.WCtlHzLoHi_OvStt = over ? kDroop : 0;
    h.WCtlHzLoHi_UnStt = over ? 0 : kDroop;
    droop_entry(over, in, crv, t);
  };
  if (top == kHzOv || top == kHzUn) {
    const bool over = top == kHzOv;
    uint8_t& sub = over ? h.WCtlHzLoHi_OvStt : h.WCtlHzLoHi_UnStt;
    const uint32_t other_cnt = over ? g.WCtlHzLoHi_UnCnt : g.WCtlHzLoHi_OvCnt;
    const uint32_t own_cnt = over ? g.WCtlHzLoHi_OvCnt : g.WCtlHzLoHi_UnCnt;
    g.WCtlHzLoHi_Stt = over ? 1 : 2;
    if (g.WCtlHzLoHi_Rls == 1 && *rmp_done == 1) {
      top = kNormal;
      sub = 0;
      g.WCtlHzLoHi_Stt = 0;
      g.WCtlHzLoHi_WMax = p.WRtg;
      g.WCtlHzLoHi_WMin = w_min_lim(t);
      g.WCtlHzLoHi_Rls = 0;
    } else if (other_cnt > dl) {
      enter(!over);
    } else if (sub == kReleased) {
      if (own_cnt > dl) enter(over);
    } else if (sub == kStopWait) {
      if (f >= p.WCtlHzLoHi_HzStopMin && f <= p.WCtlHzLoHi_HzStopMax) {
        if (g.WCtlHzLoHi_StopCnt >= t3_word(t, offsetof(QtxT3ToT1, WCtlHzLoHi_StopPrd))) {
          sub = kReleased;
          g.WCtlHzLoHi_Rls = 1;
        }
      } else {
        enter(over);
      }
    } else {  // Droop, and a sub-state it does not know
      sub = kDroop;
      if (p.WCtlHzLoHi_HzStopMin < f && f < p.WCtlHzLoHi_HzStopMax) {
        sub = kStopWait;
        g.WCtlHzLoHi_StopCnt = 0;
      } else {
        if (over ? f > g.WCtlHzLoHi_HzExt : f <= g.WCtlHzLoHi_HzExt) g.WCtlHzLoHi_HzExt = f;
        droop_result(over, f, droop_dp(over, f, over ? crv : crv + 6, g), t);
      }
    }
  } else {  // Normal, and a state it does not know
    top = kNormal;
    g.WCtlHzLoHi_Stt = 0;
    if (g.WCtlHzLoHi_UnCnt > dl)
      enter(false);
    else if (g.WCtlHzLoHi_OvCnt > dl)
      enter(true);
  }
  qtx_rec_put(t.b, h);
}

}  // namespace korva
