// The frequency-watt function of the grid-feeding path: a quantiser of the
// filtered frequency, a chart that activates the function above its first
// frequency after a delay and freezes the reference power, a four-point
// characteristic of the frequency, an optional delay line and a
// first-order filter whose output the next step's ramp takes.
#include <algorithm>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

constexpr uint16_t kDlLen = 500;

// Task 3's curve and output filter, read directly in every step.
QtxT3Hz t3_hz(const QtxT1Step& t) { return qtx_t3coef_get<QtxT3Hz>(t.b, offsetof(QtxTask3CoefExt, Hz)); }

}  // namespace

void QTX_WCtlHz(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QTX_HzQtl(p.WCtlHz_HzQtlIntv, g.GriMng_HzFil, &g.WCtlHz_HzQtl, &w.WCtlHz_Band);
  const float fq = g.WCtlHz_HzQtl;
  if (g.WCtlHz_Tmr < 4294967295u) ++g.WCtlHz_Tmr;
  const bool drag = p.WCtlHz_DrgIndMod == 1;
  auto rule_m = [&] { g.WCtlHz_HzMem = drag ? std::max(g.WCtlHz_HzMem, fq) : fq; };
  auto rule_r = [&] {
    g.WCtlHz_WRef = p.WCtlHz_RefMod == 0 ? g.GriMng_WMeas : (p.WCtlHz_RefMod == 1 ? p.WRtg : p.VARtg);
  };
  auto inactive = [&] {
    w.WCtlHz_St = 1;
    g.WCtlHz_Act = 0;
    g.WCtlHz_HzMem = fq;
    g.WCtlHz_WRef = p.WRtg;
  };
  const uint32_t stop_tm = static_cast<uint32_t>(std::max(p.WCtlHz_HzStopTm, 0));
  switch (w.WCtlHz_St) {
    case 0:
      inactive();
      break;
    case 1:
      g.WCtlHz_Act = 0;
      if (fq > p.WCtlHz_Hz1) {
        rule_r();
        w.WCtlHz_St = 3;
        g.WCtlHz_Tmr = 0;
      } else {
        g.WCtlHz_HzMem = fq;
        g.WCtlHz_WRef = p.WRtg;
      }
      break;
    case 3:
      if (fq < p.WCtlHz_Hz1) {
        inactive();
      } else if (g.WCtlHz_Tmr >= static_cast<uint32_t>(std::max(p.WCtlHz_EnaTm, 0))) {
        w.WCtlHz_St = 2;
        g.WCtlHz_Act = 1;
        g.WCtlHz_StopFlg = 0;
        rule_m();
        g.WCtlHz_StopCnt = drag ? stop_tm : 0;
      }
      break;
    default:
      g.WCtlHz_Act = 1;
      if (drag && (fq <= p.WCtlHz_HzStopMin || fq >= p.WCtlHz_HzStopMax)) {
        g.WCtlHz_StopFlg = 0;
        rule_m();
        g.WCtlHz_StopCnt = stop_tm;
      } else if (g.WCtlHz_StopCnt == 0 && g.WCtlHz_StopFlg == 1 && fq < p.WCtlHz_Hz1) {
        inactive();
      } else {
        g.WCtlHz_StopFlg = 1;
        rule_m();
        if (g.WCtlHz_StopCnt > 0) --g.WCtlHz_StopCnt;
      }
      break;
  }
  // The characteristic on task 3's well-formed points, never below 0: the
  // gradients' products or the power levels with the reference power.
  const QtxT3Hz k = t3_hz(t);
  const float* f = k.WCtlHz_CrvHzPair.Slot[k.WCtlHz_CrvHzPair.Idx & 1u];
  const float p0 = g.WCtlHz_WRef;
  float y[4];
  y[0] = p0;
  for (int i = 0; i < 3; ++i) y[i + 1] = p.WCtlHz_CfgMod == 0 ? y[i] + k.WCtlHz_CrvGra[i] * p0 : p0 * k.WCtlHz_CrvW[i];
  float c = 0.0f;
  QTX_LookupF(&c, y, g.WCtlHz_HzMem, f, 3);
  g.WCtlHz_WCrv = std::max(c, 0.0f);
  // The delay line (written at the end of the step) and the filter's
  // output of the previous step's state.
  if (g.WCtlHz_WSptDl == 0) {
    g.WCtlHz_WDl = g.WCtlHz_WCrv;
  } else {
    const uint16_t idx = qtx_rec_field_get<QtxGriMngHzDelay, uint16_t>(t.b, offsetof(QtxGriMngHzDelay, WCtlHz_DlIdx));
    const uint16_t d = std::min<uint16_t>(g.WCtlHz_WSptDl, kDlLen);
    const int j = d <= idx ? idx - d : idx - d + kDlLen;
    g.WCtlHz_WDl =
        qtx_rec_field_get<QtxGriMngHzDelay, float>(t.b, offsetof(QtxGriMngHzDelay, WCtlHz_DlBuf) + 4 * j);
  }
}

void QTX_WCtlHzUpdate(QtxT1Step& t, QtxGriMngWSpt& w) {
  QtxGriMngWork& g = t.g;
  w.WCtlHz_FilY = g.WCtlHz_WFil + (g.WCtlHz_WDl - g.WCtlHz_WFil) * t3_hz(t).WCtlHz_WFilCoef;
  w.WCtlHz_FilFirst = 0;
}

}  // namespace korva
