// Reactive power by active power: the curve chart of the Q(P)
// characteristic (the var copy of the curve chart: the curve at the present
// active power, the value at the breakpoint nearest the reference point, and
// a turn-on delay that decides which of the two is put out), then the
// quadrant scaling, the limits and the filter and gradient stage.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

void QTX_VArCtlW(QtxT1Step& t, QtxGriMngVArExt& x, QtxCrvChartWExt& e) {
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
  float c = 0.0f;
  uint8_t act = 0;
  // The characteristic's points are in percent of the ratings; the delay
  // is 0 steps.
  QTX_CrvChartVAr(p.VArCtlW_CrvNumPt, xs, ys, 0, 0.0f, 100.0f * pu, 0.0f, 0, &c, &act, cs, e);
  qtx_work_put(b, kW_CrvChartVAr, cs);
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
