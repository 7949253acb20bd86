// Alpha-beta current controller of the QTX fast control task and the total
// alpha-beta voltage reference: the measured current compensated for the
// filter-capacitor current and the measurement delay, a notch around the
// filter frequency, the reference without its DC part, a PI with a
// resonant part at the grid frequency and a limit that ramps down while the
// ride-through off-delay runs.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

constexpr float kK100 = 0.016528547f;  // 1 - exp(-100 Ts)
constexpr float kK200 = 0.032783866f;  // 1 - exp(-200 Ts)
constexpr float kKC = 0.080362558f;
constexpr float kSat = 200.0f;         // the anti-windup's saturation

float clarke_a(const float* x) { return (x[0] - (x[1] + x[2]) * 0.5f) * kQtxTwoThirds; }
float clarke_b(const float* x) { return (x[1] - x[2]) * kQtxInvSqrt3; }

}  // namespace

void QTX_AmpABCtl(QtxFastStep& s) {
  QtxAmpABCtlWork& c = s.fr.A;
  const QtxFastWork& w = s.w;
  const bool md = w.In.GriMng_OpMod > 1;
  c.AcCtl_AmpABRmpAct = w.AcCtl_AmpABFrtDly != w.AcCtl_AmpABFrtIn ? 1 : 0;
  switch (qtx_block(c.Ran, s.ab.AcCtl_AmpABCtlAct != 0)) {
    case QtxBlk::Off: return;
    case QtxBlk::Leave:
      c.RmpRan = 0;
      c.AcCtl_AmpABCtlOut[0] = c.AcCtl_AmpABCtlOut[1] = 0.0f;
      return;
    case QtxBlk::Enter:
      // Cleared states; the first run reads 1.0 for RB, RC, MF and MG.
      for (int i = 0; i < 2; ++i) {
        c.RA[i] = c.HI[i] = c.HK[i] = c.HM[i] = 0.0f;
        c.RB[i] = c.RC[i] = c.MF[i] = c.MG[i] = 1.0f;
      }
      for (int p = 0; p < 3; ++p) c.CD[p] = c.CE[p] = 0.0f;
      c.RmpRan = 0;
      break;
    case QtxBlk::Run: break;
  }
  const QtxPllOut& inv = s.a.PllInvOut;
  const float g = static_cast<float>(inv.PhsSeq);
  const float sg = inv.PhsSeq >= 1 ? 1.0f : -1.0f;
  const float sn = inv.AngPs[0], cs = inv.AngPs[1];
  const float wg = kQtx2Pi * inv.Hz * kQtxTs;
  // 1. The delay-compensated current.
  const float sd = sg * s.h.AmpPhsDl_SinCos[0], cd = s.h.AmpPhsDl_SinCos[1];
  const float Ia = clarke_a(s.a.AmpSum_Abc), Ib = clarke_b(s.a.AmpSum_Abc);
  const float Iac = Ia * cd + Ib * sd, Ibc = Ib * cd - Ia * sd;
  // 2. The current reference of both sequences.
  const float psd = w.AcCtl_AmpPsDSpt, psq = w.AcCtl_AmpPsQSpt, nsd = w.AcCtl_AmpNsDSpt, nsq = w.AcCtl_AmpNsQSpt;
  const float ref[2] = {(psd + nsd) * cs - g * sn * (psq + nsq), (psd - nsd) * sn + g * cs * (psq - nsq)};
  // 3. The reference without its DC part.
  float rb[2], rc[2];
  for (int i = 0; i < 2; ++i) {
    const float h = ref[i] - c.RA[i];
    c.AcCtl_AmpABSpt[i] = h + c.RB[i];
    rc[i] = wg * c.RB[i] + c.RC[i];
    rb[i] = c.RB[i] + (c.RA[i] - c.RB[i]) * kK200 - wg * rc[i];
    c.RA[i] = c.RA[i] + h * kK100;
  }
  // 4. The capacitor currents.
  const float xc = s.h.AcFil_CapAdm;
  const float adj = qtx_static_get<float>(kSt_AcCtl_AmpABAdjCCur);
  float ce[3];
  for (int p = 0; p < 3; ++p) {
    ce[p] = wg * c.CD[p] + c.CE[p];
    c.AcCtl_AmpABCapAmp[p] = (((ce[p] + c.CE[p]) * 0.5f) * xc) * adj;
  }
  // 5. The limit ramp while the off-delay runs.
  const float graPos = qtx_static_get<float>(kSt_AcCtl_AmpABCtlGraPos) * kQtxTs;
  const float graNeg = qtx_static_get<float>(kSt_AcCtl_AmpABCtlGraNeg) * kQtxTs;
  if (c.AcCtl_AmpABRmpAct) {
    if (!c.RmpRan) c.AcCtl_AmpABRmp = 1.0f;
    c.RmpRan = 1;
    const float y = c.AcCtl_AmpABRmp;
    const float up = graPos < 0.0f - y ? graPos : 0.0f - y;
    c.AcCtl_AmpABRmp = y + (-graNeg > up ? -graNeg : up);
    c.RmpLim = c.AcCtl_AmpABRmp * qtx_static_get<float>(kSt_AcCtl_AmpABRmpLim);
  } else {
    c.RmpRan = 0;
  }
  // 6. The compensated measurement and its notch (the coefficient's
  // exponent uses 2 Ts).
  const float meas[2] = {clarke_a(c.AcCtl_AmpABCapAmp) + Iac, clarke_b(c.AcCtl_AmpABCapAmp) + Ibc};
  const float filTm = qtx_static_get<float>(kSt_AcCtl_AmpABFilTm);
  const float kF =
      filTm > 0.0f ? 1.0f - std::exp(-(1.0f / (filTm > 1e-9f ? filTm : 1e-9f)) * 0.00033333333f) : 1.0f;
  const float wf = kQtx2Pi * qtx_static_get<float>(kSt_AcCtl_AmpABFilFrq) * kQtxTs;
  float mf[2], mg[2];
  for (int i = 0; i < 2; ++i) {
    c.AcCtl_AmpABMeas[i] = meas[i];
    c.AcCtl_AmpABMeasFil[i] = meas[i] - c.MF[i];
    mg[i] = wf * c.MF[i] + c.MG[i];
    mf[i] = c.MF[i] + (meas[i] - c.MF[i]) * kF - wf * mg[i];
  }
  // 7. The PI with its resonant part.
  const float kp = qtx_static_get<float>(kSt_AcCtl_AmpABkp);
  const float kiTs = qtx_static_get<float>(kSt_AcCtl_AmpABki) * kQtxTs;
  const float keTs = qtx_static_get<float>(kSt_AcCtl_AmpABke) * kQtxTs;
  const bool ramped = c.AcCtl_AmpABRmpAct && qtx_static_get<uint16_t>(kSt_AcCtl_AmpABCtlRmp) != 0;
  const float L = ramped ? c.RmpLim : qtx_static_get<float>(kSt_AcCtl_AmpABOutLim);
  const float gsum = kp + kiTs;
  const float gaw = gsum != 0.0f ? 1.0f / gsum : 0.0f;
  for (int i = 0; i < 2; ++i) {
    const float e = md ? c.AcCtl_AmpABSpt[i] - c.AcCtl_AmpABMeasFil[i] : 0.0f;
    const float v = e * kp + c.HI[i] + c.HK[i];
    c.AcCtl_AmpABCtlRaw[i] = v;
    c.AcCtl_AmpABCtlOut[i] = qtx_clamp(v, -L, L);
    const float sat = md ? qtx_clamp(v, -kSat, kSat) : 0.0f;
    const float ea = e - (v - sat) * gaw;
    const float hm = wg * c.HK[i] + c.HM[i];
    // 8. The state updates.
    c.HI[i] = c.HI[i] + ea * kiTs;
    c.HK[i] = (c.HK[i] + ea * keTs) - wg * hm;
    c.HM[i] = hm;
    c.RB[i] = rb[i];
    c.RC[i] = rc[i];
    c.MF[i] = mf[i];
    c.MG[i] = mg[i];
  }
  const float* ll = w.VolLL;
  const float v[3] = {(ll[0] - ll[2]) * kQtxThird, (ll[1] - ll[0]) * kQtxThird, (ll[2] - ll[1]) * kQtxThird};
  for (int p = 0; p < 3; ++p) {
    c.CD[p] = (c.CD[p] + (v[p] - c.CD[p]) * kKC) - wg * ce[p];
    c.CE[p] = ce[p];
  }
}

void QTX_AmpABCtlStep(QtxFastStep& s) {
  QTX_AmpABCtl(s);
  const QtxHarmCtlWork& h = s.fr.H;
  const float* o = s.fr.A.AcCtl_AmpABCtlOut;
  for (int i = 0; i < 2; ++i)
    s.sv.AcCtl_VolABRef[i] =
        (((((h.Out[0][i] + h.Out[1][i]) + h.Out[2][i]) + h.Out[3][i]) + h.Out[4][i]) + s.fr.F.VolRef[i]) + o[i];
  qtx_static_put<float>(kSt_AcCtl_AmpABCtlOut, o[0]);
  qtx_static_put<float>(kSt_AcCtl_AmpABCtlOut + 4, o[1]);
}

}  // namespace korva
