// The volt-watt function of the grid-management step: an upper active-power
// limit from a characteristic of the voltage (up to eight points, the
// configuration supplies four), held at the curve's first point until the
// voltage has moved it away for the turn-on delay, referred to the rated
// or the latched measured power, filtered and rate-limited.
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

constexpr int32_t kRefModSnptMax = 2;

}  // namespace

void QTX_WCtlVol(QtxT1Step& t, QtxGriMngWSpt& w, QtxGriMngOvAmpExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  QtxInstanceBlock* b = t.b;
  const float wrtg = p.WRtg;
  if (!(g.GriMngOut.GriMng_FeedMod != 0 && p.WCtlVol_Ena == 1)) {
    if (x.WCtlVol_Ran) {
      x.WCtlVol_Ran = 0;
      QtxFilGraState fs = qtx_work_get<QtxFilGraState>(b, kW_FilGra);
      QTX_FilGra_Disable(&fs);
      qtx_work_put(b, kW_FilGra, fs);
    }
    w.WCtlVol_WLim = wrtg;
    return;
  }
  QtxCrvChartState cs = qtx_work_get<QtxCrvChartState>(b, kW_CrvChartW);
  QtxTrackHoldState th = qtx_work_get<QtxTrackHoldState>(b, kW_TrackHold);
  QtxFilGraState fs = qtx_work_get<QtxFilGraState>(b, kW_FilGra);
  if (!x.WCtlVol_Ran) {
    x.WCtlVol_Ran = 1;
    QTX_TrackHold_Reset(th);
    QTX_CrvChartW_Reset(cs, x.WCtlVol_Crv);
  }
  const QtxT3Pwr k = qtx_t3coef_get<QtxT3Pwr>(b, offsetof(QtxTask3CoefExt, Pwr));
  // 1. The curve; 3. the mean of three copies of the voltage.
  const float v = kGriMng_PllSel == 2 ? g.Snap.PllGriMonPub.VolMagNom : g.Snap.PllInvOut.VolMagNom;
  const float cx[8] = {p.WCtlVol_Vol1, p.WCtlVol_Vol2, p.WCtlVol_Vol3, p.WCtlVol_Vol4, 0.0f, 0.0f, 0.0f, 0.0f};
  const float cy[8] = {p.WCtlVol_W1, p.WCtlVol_W2, p.WCtlVol_W3, p.WCtlVol_W4, 0.0f, 0.0f, 0.0f, 0.0f};
  const float vv[3] = {v, v, v};
  float u = 0.0f;
  QTX_VolPhsSel(vv, 1.0f, &u, 0);
  // 4. The filter stage's start: WRtg after a quiet step, else its output.
  const uint8_t q = QTX_FrtQuiet(w);
  const float start = QTX_TrackHold(wrtg, q, th);
  // 5.-6. The curve chart (the point count of the 16-bit key is held to the
  // eight points of the curve) and the limit by the reference mode.
  const uint16_t n = p.WCtlVol_CrvNumPt > 8 ? uint16_t(8) : p.WCtlVol_CrvNumPt;
  const uint32_t delay = k.WCtlVol_ActDlStp > 0 ? static_cast<uint32_t>(k.WCtlVol_ActDlStp) : 0u;
  float c = 0.0f;
  uint8_t act = 0;
  QTX_CrvChartW(n, cx, cy, 0, 100.0f, u, p.WCtlVol_Vol1, delay, &c, &act, cs, x.WCtlVol_Crv);
  const float wmin = QTX_WMinCmd(b);
  const float lim = QTX_WLimVol(0.01f * c, act, g.GriMng_WMeas, x.WCtlVol_Latch, x.WCtlVol_LatchFlgPrev, wmin, wrtg,
                                1.0f, p.WCtlVol_WRefMod, kRefModSnptMax, wrtg, wmin);
  // 7.-8. Filter and rate limiter, the track-and-hold update and the limit.
  QTX_FilGra(q, k.WCtlVol_WFilCoef, k.WCtlVol_WGraPosStp, k.WCtlVol_WGraNegStp, start, lim, &g.WCtlVol_WOut, &fs,
             p.WCtlVol_WFilEna, p.WCtlVol_WGraEna);
  QTX_TrackHold_Update(q, g.WCtlVol_WOut, th);
  w.WCtlVol_WLim = g.WCtlVol_WOut;
  qtx_work_put(b, kW_CrvChartW, cs);
  qtx_work_put(b, kW_TrackHold, th);
  qtx_work_put(b, kW_FilGra, fs);
}

}  // namespace korva
