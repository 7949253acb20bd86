// The under-frequency active power of the grid-management step: below
// WCtlLoHz_Hz1 a storage inverter raises its power along a four-point
// characteristic of the frequency from a reference power frozen when the
// function starts; the result is rate-limited and replaces the combined
// set-point while the function is on. Also the filtered frequency that the
// power functions share, updated at the end of the step.
#include <algorithm>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

constexpr float kOff = 1.0e9f;
enum : uint8_t { kActive = 1, kInactive = 2 };

float ref_power(const QtxT1Step& t) {
  const QtxParameters& p = t.p;
  if (p.WCtlLoHz_RefMod == 0) return t.g.GriMng_WMeas;
  return p.WCtlLoHz_RefMod == 1 ? p.WRtg : p.VARtg;
}

void mem_update(QtxGriMngWork& g, const QtxParameters& p, float fq) {
  g.WCtlLoHz_HzMem = p.WCtlLoHz_DrgIndMod > 0 ? std::min(g.WCtlLoHz_HzMem, fq) : fq;
}

// The activation chart; returns the active flag of the step.
bool chart(QtxT1Step& t, QtxGriMngOvAmpExt& x, float fq) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const uint32_t stop_tm = static_cast<uint32_t>(std::max(p.WCtlLoHz_HzStopTm, 0));
  if (x.WCtlLoHz_ChartState == kActive) {
    const bool back = p.WCtlLoHz_HzStopMin < fq && fq < p.WCtlLoHz_HzStopMax && fq > p.WCtlLoHz_Hz1;
    if (!back) {
      g.WCtlLoHz_StopFlg = 0;
      mem_update(g, p, fq);
      g.WCtlLoHz_StopCnt = stop_tm;
      return true;
    }
    if (g.WCtlLoHz_StopCnt == 0 && g.WCtlLoHz_StopFlg == 1) {
      x.WCtlLoHz_ChartState = kInactive;
      g.WCtlLoHz_HzMem = fq;
      g.WCtlLoHz_WRef = ref_power(t);
      return false;
    }
    g.WCtlLoHz_StopFlg = 1;
    mem_update(g, p, fq);
    if (g.WCtlLoHz_StopCnt > 0) --g.WCtlLoHz_StopCnt;
    return true;
  }
  if (x.WCtlLoHz_ChartState == kInactive && fq < p.WCtlLoHz_Hz1) {
    g.WCtlLoHz_WRef = ref_power(t);
    x.WCtlLoHz_ChartState = kActive;
    g.WCtlLoHz_StopFlg = 0;
    mem_update(g, p, fq);
    g.WCtlLoHz_StopCnt = stop_tm;
    return true;
  }
  // Inactive, and the first step (a state it does not know as well).
  x.WCtlLoHz_ChartState = kInactive;
  g.WCtlLoHz_HzMem = fq;
  g.WCtlLoHz_WRef = ref_power(t);
  return false;
}

}  // namespace

void QTX_WCtlLoHz(QtxT1Step& t, QtxGriMngWSpt& w, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const QtxT3Hz h = qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz));
  // 1. The quantised frequency; 2.-4. the reference power and the chart.
  QTX_HzQtl(p.WCtlLoHz_HzQtlIntv, g.GriMng_HzFil, &g.WCtlLoHz_HzQtl, &x.WCtlLoHz_Band);
  const bool a = chart(t, x, g.WCtlLoHz_HzQtl);
  // 5. The characteristic over the negated breakpoints, clamped to [0, WRtg].
  const float* hz = h.WCtlLoHz_CrvHzPair.Slot[h.WCtlLoHz_CrvHzPair.Idx];
  const float p0 = g.WCtlLoHz_WRef;
  float tab[4];
  tab[0] = p0;
  for (int i = 1; i < 4; ++i)
    tab[i] = p.WCtlLoHz_CfgMod == 0 ? tab[i - 1] + h.WCtlLoHz_CrvGra[i - 1] * p0 : p0 * h.WCtlLoHz_CrvW[i - 1];
  const float bp[4] = {-hz[0], -hz[1], -hz[2], -hz[3]};
  float y = 0.0f;
  QTX_LookupF(&y, tab, -g.WCtlLoHz_HzMem, bp, 3);
  const float crv_prev = x.WCtlLoHz_WCrv;
  x.WCtlLoHz_WCrv = std::clamp(y, 0.0f, std::max(p.WRtg, 0.0f));
  // 6.-7. The enable and the output ramp from the previous step's curve.
  w.WCtlLoHz_On = p.WCtlLoHzMod == 1 && g.GriMngOut.GriMng_FeedMod != 0 && a ? 1 : 0;
  if (w.WCtlLoHz_On) {
    const float p1 = x.WCtlLoHz_RmpFirst ? crv_prev : x.WCtlLoHz_RmpSt;
    float d = x.WCtlLoHz_WCrv - p1;
    if (h.WCtlLoHz_WGraPosEnaOut && d > h.WCtlLoHz_WGraPosStp)
      d = h.WCtlLoHz_WGraPosStp;
    else if (h.WCtlLoHz_WGraNegEnaOut && d < h.WCtlLoHz_WGraNegStp)
      d = h.WCtlLoHz_WGraNegStp;
    x.WCtlLoHz_RmpSt = p1 + d;
    x.WCtlLoHz_RmpFirst = 0;
    g.WCtlLoHz_W = x.WCtlLoHz_RmpSt;
  } else {
    g.WCtlLoHz_W = kOff;
    x.WCtlLoHz_RmpFirst = 1;
  }
}

void QTX_GriMngHzFilUpdate(QtxT1Step& t, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxT3Hz h = qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz));
  const float f = kGriMng_PllSel == 2 ? g.Snap.PllGriMonPub.Hz : g.Snap.PllInvOut.Hz;
  const float y = x.GriMng_HzFilFirst ? h.WCtlHz_HzFilIni : g.GriMng_HzFil;
  g.GriMng_HzFil = y + (t.p.WCtlHz_HzOfs + f - y) * h.WCtlHz_HzFilCoef;
  x.GriMng_HzFilFirst = 0;
  g.WCtlLoHz_ActPrev = qtx_rec_field_get<QtxGriMngWSpt, uint8_t>(t.b, offsetof(QtxGriMngWSpt, WCtlLoHz_On));
}

}  // namespace korva
