// Harmonic and DC-component controllers of the QTX fast control task: the
// resonant controllers at the 2nd, 4th, 5th and 7th harmonic and the PI of
// the DC component, in the alpha-beta frame, each on the converter current
// or the line voltages as task 3 selects.
#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

void QTX_HarmCtlStep(QtxFastStep& s) {
  QtxHarmCtlWork& h = s.fr.H;
  const QtxFrtCoef& k = s.fr.K;
  const QtxParameters& par = s.b->par;
  const int32_t mode = s.w.In.GriMng_OpMod;
  const bool frt = par.GriForm_AcCtl_HarmCtlEna == 1 && mode == 8;
  const bool on = frt || mode == 5;
  // The two inputs: the current's and the line voltages' harmonic content.
  const float* vr = s.w.VolLL_Res;
  const float hv[2] = {(vr[0] - (vr[1] + vr[2]) * 0.5f) * kQtxTwoThirds, (vr[1] - vr[2]) * kQtxInvSqrt3};
  const float* hi = s.a.AmpRes_AB;
  static constexpr std::size_t kLim[4] = {kSt_AcCtl_AmpAB2Lim, kSt_AcCtl_AmpAB4Lim, kSt_AcCtl_AmpAB5Lim,
                                          kSt_AcCtl_AmpAB7Lim};
  const uint16_t ena[5] = {par.AcCtl_AmpAB2CtlEna, par.AcCtl_AmpAB4CtlEna, par.AcCtl_AmpAB5CtlEna,
                           par.AcCtl_AmpAB7CtlEna, par.AcCtl_AmpAB0CtlEna};
  for (int n = 0; n < 4; ++n) {
    float* out = h.Out[n];
    switch (qtx_block(h.Ran[n], on && ena[n] != 0)) {
      case QtxBlk::Off: continue;
      case QtxBlk::Leave: out[0] = out[1] = 0.0f; continue;
      case QtxBlk::Enter:
        h.Res[n][0] = h.Res[n][1] = h.ResPrv[n][0] = h.ResPrv[n][1] = 0.0f;
        break;
      case QtxBlk::Run: break;
    }
    const float* x = k.HarmVolMod[n] ? hv : hi;
    const float L = qtx_static_get<float>(kLim[n]);
    const float* c = k.Harm[n];  // k, c0, c1, a1
    for (int i = 0; i < 2; ++i) {
      const float p = (0.0f - x[i]) * c[0];
      const float r = h.Res[n][i];
      const float y = p * c[1] + (r > L ? L : (r < -L ? -L : r));
      out[i] = y;
      h.Res[n][i] = c[3] * y - p * c[2] - h.ResPrv[n][i];
      h.ResPrv[n][i] = y;
    }
  }
  // The DC-component PI (reference 0, output within +-10).
  float* out = h.Out[4];
  switch (qtx_block(h.Ran[4], ena[4] != 0 && (on || mode == 3 || mode == 7))) {
    case QtxBlk::Off: return;
    case QtxBlk::Leave: out[0] = out[1] = 0.0f; return;
    case QtxBlk::Enter:
      // The first run: the reference filter at the reference, the
      // measurement filter at its start value.
      for (int i = 0; i < 2; ++i) {
        h.DcSptFil[i] = 0.0f;
        h.DcMeasFil[i] = k.Dc_FilStart;
        h.DcCtlInt[i] = 0.0f;
      }
      break;
    case QtxBlk::Run: break;
  }
  const float* x = k.HarmVolMod[4] ? hv : hi;
  const float* g = k.Dc_Gain;  // kp, ki per step, kaw, reference filter
  for (int i = 0; i < 2; ++i) {
    const float R = h.DcSptFil[i];
    const float r = R + (0.0f - R) * g[3];
    h.DcSptFil[i] = r;
    const float e = r - h.DcMeasFil[i];
    const float v = g[0] * e + h.DcCtlInt[i];
    out[i] = v > 10.0f ? 10.0f : (v < -10.0f ? -10.0f : v);
    h.DcCtlInt[i] = h.DcCtlInt[i] + (e - (v - out[i]) * g[2]) * g[1];
  }
  for (int i = 0; i < 2; ++i) h.DcMeasFil[i] = h.DcMeasFil[i] + (x[i] - h.DcMeasFil[i]) * k.Dc_FilCoef;
}

}  // namespace korva
