// Reactive power by active power: the curve chart of the Q(P)
// characteristic (the curve at the present active power, the value at the
// breakpoint nearest the reference point, and a turn-on delay that decides
// which of the two is put out), then the quadrant scaling, the limits and
// the filter and gradient stage.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint32_t { kChartEntered = 1u, kRefSelected = 2u };
enum : uint8_t { kDlyOff = 1, kDlyOn = 2, kDlyWait = 3 };

// The turn-on delay of the chart's active flag into its hold output.
void on_delay(uint8_t in, uint32_t delay, uint8_t* out, QtxCrvChartState& s) {
  if (s.CrvDlyCnt != 4294967295u) ++s.CrvDlyCnt;
  const auto start = [&] {
    if (in == 0) {
      s.CrvDlySt = kDlyOff;
      *out = 0;
    } else if (delay == 0) {
      s.CrvDlySt = kDlyOn;
      *out = 1;
    } else {
      s.CrvDlySt = kDlyWait;
      s.CrvDlyCnt = 0;
    }
  };
  switch (s.CrvDlySt) {
    case kDlyOn:
      *out = 1;
      if (in == 0) {
        s.CrvDlySt = kDlyOff;
        *out = 0;
      }
      break;
    case kDlyOff:
      *out = 0;
      if (in != 0) start();
      break;
    case kDlyWait:
      if (s.CrvDlyCnt >= delay) {
        s.CrvDlySt = kDlyOn;
        *out = 1;
      } else if (in == 0) {
        s.CrvDlySt = kDlyOff;
        *out = 0;
      }
      break;
    default: start(); break;
  }
}

// The body of the curve charts: the watt chart's and the var chart's
// differ only in the copy of the nearest-breakpoint selection they call.
void crv_chart(bool var, uint16_t n, const float* xs, const float* ys, uint8_t flag, float dflt, float u, float x0,
               uint32_t delay, float* out, uint8_t* active, uint8_t* hold, QtxCrvChartState& s) {
  // At most 8 points: a larger count would read past the arrays.
  const uint16_t m = n > 8 ? uint16_t(8) : n;
  const uint32_t reselect = 0;
  const auto select = [&] {
    if (var)
      QTX_NearBpSel2(&reselect, m, xs, ys, x0, s);
    else
      QTX_NearBpSel(&reselect, m, xs, ys, x0, s);
  };
  if ((s.CrvSelFlags & kChartEntered) == 0) {
    s.CrvSelFlags |= kChartEntered | kRefSelected;
    s.CrvHeld = 0.0f;
    QTX_HysCrv_ModeSel(m, xs, ys, dflt, u, s);
    select();
  } else {
    s.CrvRun = 1;
    QTX_HysCrv(m, xs, ys, flag, dflt, u, s);
    bool same = s.CrvNumPt == static_cast<int32_t>(m);
    for (int i = 0; i < 8; ++i) same = same && xs[i] == s.CrvX[i] && ys[i] == s.CrvY[i];
    if (!same) {
      s.CrvRun = 0;
      QTX_HysCrv(m, xs, ys, flag, dflt, u, s);
      select();
    }
  }
  s.CrvNumPt = m;
  for (int i = 0; i < 8; ++i) {
    s.CrvX[i] = xs[i];
    s.CrvY[i] = ys[i];
  }
  const float target = s.CrvOut;
  *active = std::fabs(target - s.CrvSelNearY) > 0.0001f ? 1 : 0;
  on_delay(*active, delay, hold, s);
  *out = *hold != 0 ? target : s.CrvSelNearY;
}

}  // namespace

void QTX_CrvChartVAr(uint16_t n, const float* xs, const float* ys, uint8_t flag, float dflt, float u, float x0,
                     uint32_t delay, float* out, uint8_t* active, uint8_t* hold, QtxCrvChartState& s) {
  crv_chart(true, n, xs, ys, flag, dflt, u, x0, delay, out, active, hold, s);
}

void QTX_VArCtlW(QtxT1Step& t, QtxGriMngVArExt& x) {
  const QtxParameters& p = t.p;
  const QtxGriMngWork& g = t.g;
  QtxInstanceBlock* b = t.b;
  const float wmin = QTX_WMinCmd(b), qmin = qtx_get<float>(b, kCmd_956);
  const float pu = QTX_WNorm(g.GriMng_WMeas, wmin, p.WRtg);
  const float xs[8] = {p.VArCtlW_W1, p.VArCtlW_W2, p.VArCtlW_W3, p.VArCtlW_W4,
                       p.VArCtlW_W5, p.VArCtlW_W6, p.VArCtlW_W7, p.VArCtlW_W8};
  const float ys[8] = {p.VArCtlW_VAr1, p.VArCtlW_VAr2, p.VArCtlW_VAr3, p.VArCtlW_VAr4,
                       p.VArCtlW_VAr5, p.VArCtlW_VAr6, p.VArCtlW_VAr7, p.VArCtlW_VAr8};
  QtxCrvChartState cs = qtx_work_get<QtxCrvChartState>(b, kW_CrvChartVAr);
  uint8_t hold = qtx_work_get<uint8_t>(b, kW_CrvChartVArByte);
  float c = 0.0f;
  uint8_t act = 0;
  // The characteristic's points are in percent of the ratings; the delay
  // is 0 steps.
  QTX_CrvChartVAr(p.VArCtlW_CrvNumPt, xs, ys, 0, 0.0f, 100.0f * pu, 0.0f, 0, &c, &act, &hold, cs);
  qtx_work_put(b, kW_CrvChartVAr, cs);
  qtx_work_put(b, kW_CrvChartVArByte, hold);
  float q = QTX_VArQuadScaleB(0.01f * c, g.GriMng_WMeas, wmin, p.WRtg, p.VArRtg, p.VArRtg, qmin, qmin,
                              p.VArCtlW_VArRefMod);
  q = std::max(std::min(q, p.VArRtg), qmin);
  QtxVArFilGraState fs = qtx_work_get<QtxVArFilGraState>(b, kW_VArFilGraVAr);
  x.VArCtlW_VArSpt = QTX_VArFilGra(x.VArCtlW_FilCoef, x.VArCtlW_RisStep, x.VArCtlW_FalStep, x.VArCtlW_Start,
                                   x.VAr_RunCond, q, &fs, p.VArCtlW_VArFilEna, p.VArCtlW_VArGraEna,
                                   p.VArCtlW_VArDynEna, 1);
  qtx_work_put(b, kW_VArFilGraVAr, fs);
}

}  // namespace korva
