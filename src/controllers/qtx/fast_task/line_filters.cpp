// The inverter-point line-voltage resonant filters and the selection of the
// DC-link voltage (both while InvCtl_RunFlg > 0).
#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

// Each line voltage drives an oscillator at the grid frequency: x follows the fundamental, y its
// quadrature, and the part x does not explain is left in VolLL_Res, which QTX_PldClose
// demodulates.
void QTX_VolLLResStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  const QtxFastHandOver& in = w.In;
  if (in.InvCtl_RunFlg > 0) {
    const QtxPllOut& pub = s.snap.PllGriMonPub;
    float f;
    if (pub.PllSt == 3.0f) f = (y.Nsp_St == 2 || y.Nsp_St == 3) ? pub.HzWin : pub.HzFil;
    else f = in.GriForm_HzRef;
    const float dw = kQtx2Pi * f * in.MeasFilTs;
    const bool first = !y.VolLLResRan;
    for (int k = 0; k < 3; ++k) {
      const float x = first ? in.MeasFilIni : y.VolLL_ResX[k];
      const float yy = first ? in.MeasFilIni : y.VolLL_ResY[k];
      w.VolLL_Fund[k] = x;
      const float e = w.VolLL[k] - x;
      w.VolLL_Res[k] = e;
      const float y1 = dw * x + yy;
      w.VolLL_FundQ[k] = (y1 + yy) * 0.5f;
      // Using the new y1 here, not the old yy, keeps the discrete oscillation from growing step by
      // step.
      y.VolLL_ResX[k] = e * in.MeasFilCoef + x - dw * y1;
      y.VolLL_ResY[k] = y1;
    }
    y.VolLLResRan = 1;
  } else if (y.VolLLResRan) {
    for (int k = 0; k < 3; ++k) w.VolLL_Res[k] = w.VolLL_Fund[k] = w.VolLL_FundQ[k] = 0.0f;
    y.VolLLResRan = 0;
  }
}

void QTX_DcVolSelStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  const QtxFastHandOver& in = w.In;
  if (!(in.InvCtl_RunFlg > 0)) {
    y.DcVolRan = 0;  // re-arms the first-step rule; the outputs keep their values
    return;
  }
  const int sel = in.DcVol_SrcSel < 1 ? 1 : (in.DcVol_SrcSel > 3 ? 3 : in.DcVol_SrcSel);
  float f[3];
  for (int i = 0; i < 3; ++i) f[i] = y.DcVolRan ? y.BrgDcVol_Fil[i] : in.DclVolFilIni;
  // Output and ripple use the filter value from before this sample: with 700 stored, 710 measured
  // and a coefficient of 0.1, DcVol is 700, DcVol_Rip is 10 and 701 is stored for the next step.
  y.DcVol = f[sel - 1];
  w.DcVol_Rip = w.BrgDcVol[sel - 1] - f[sel - 1];
  for (int i = 0; i < 3; ++i) y.BrgDcVol_Fil[i] = f[i] + in.DclVolFilCoef * (w.BrgDcVol[i] - f[i]);
  y.DcVolRan = 1;
}

}  // namespace korva
