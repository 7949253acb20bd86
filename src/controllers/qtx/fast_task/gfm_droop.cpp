// Grid-forming droop, inertia and ride-through frequency control: the
// frequency, angle and vector-length offsets of the grid-forming voltage
// source from the positive-sequence currents and the power setpoints, with
// virtual inertia, damping of the references' rate of change, the current
// and DC band limiters' terms, the freeze during a ride-through and the
// ride-through q voltage controller.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

enum : int { kHz, kVol, kTheta, dTheta, dVol, gTheta, gVol, kAD, kAD2, kAQ, kAQ2, kTh, DrpAmpD, DrpAmpQ };
constexpr float kVolFacMin = 0.5f;  // the inertia's smallest voltage factor
constexpr uint16_t kPreFrzSteps = 150;

// The power error of an inertia path: its setpoint, the measured current
// with the setpoint's scale, the voltage factor's enable and voltage, the
// ride-through flag.
struct QtxInertiaErr {
  float spt, meas, scal;
  uint16_t facEna;
  float v;
  bool frt;
};

// The inertia block of a path while its mode is not 0: the power error e
// (mode 1 the setpoint minus the measured current, 2 the setpoint alone,
// other 0; 0 during a ride-through; times the voltage factor when its
// enable is 1), the integrator I on e and the limiter's terms (P with the
// gain kp, Ii with ki), its output clamped to +-1e9, the droop input err =
// the fed-back current minus the output (0 once when the mode returns to 0).
void inertia(uint8_t& ran, int32_t mode, const QtxInertiaErr& x, float P, float kp, float Ii, float ki, bool fb,
             float& I, float& out, float& err) {
  switch (qtx_block(ran, mode != 0)) {
    case QtxBlk::Enter:
      I = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      float e = x.frt ? 0.0f : (mode == 1 ? x.spt - x.meas * x.scal : (mode == 2 ? x.spt : 0.0f));
      if (x.facEna == 1) e *= std::max(std::max(x.v, 0.01f), kVolFacMin);
      const float sum = P + kp * e + I;
      out = std::clamp(sum, -1.0e9f, 1.0e9f);
      err = (fb ? x.meas : 0.0f) - out;
      I = I + Ii + ki * e - (sum - out);
      break;
    }
    case QtxBlk::Leave:
      err = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
}

// The hold rule of a reference: the held value while frozen, and the
// output takes it during a ride-through.
float hold(float live, float& held, bool frz, bool frt) {
  const float h = frz ? held : live;
  held = h;
  return frt ? h : live;
}

}  // namespace

void QTX_GriFormDroopStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxGfmDroopWork& g = s.fx.Drp;
  const QtxGfmDroopIn& in = s.fx.DrpIn;
  const QtxParameters& par = s.b->par;
  switch (qtx_block(g.Ran, s.h.OvAmp_GfmAct != 0)) {
    case QtxBlk::Enter:
      g.FirstDone = 0;
      g.FrtRan = g.ThetaInertRan = g.VolInertRan = 0;
      g.HzDrpHpf[0] = g.HzDrpHpf[1] = g.VolDrpHpf[0] = g.VolDrpHpf[1] = 0.0f;
      w.GriForm_ThetaInt = w.GriForm_VolInt = w.GriForm_ThetaFil = 0.0f;
      w.GriForm_HzHold = w.GriForm_ThetaHold = w.GriForm_VolHold = 0.0f;
      g.GriForm_HzDrp = g.GriForm_ThetaDrp = w.GriForm_VecLenDrp = 0.0f;
      g.GriForm_FrtHzOfs = g.GriForm_FrtThetaOfs = g.GriForm_ThetaErr = g.GriForm_VolErr = 0.0f;
      QTX_OffDelay_Init(&g.PreFrzChart);
      g.GriForm_PreFrz = 0;
      [[fallthrough]];
    case QtxBlk::Run:
      break;
    case QtxBlk::Leave:
      g.GriForm_FrtHzOfs = g.GriForm_FrtThetaOfs = 0.0f;
      g.GriForm_ThetaErr = g.GriForm_VolErr = 0.0f;
      g.GriForm_HzDrp = g.GriForm_ThetaDrp = w.GriForm_VecLenDrp = 0.0f;
      g.FrtRan = g.ThetaInertRan = g.VolInertRan = 0;
      return;
    case QtxBlk::Off:
      return;
  }
  const bool first = !g.FirstDone;
  // Task 3's coefficients; fourteen of them followed through slow filters.
  const QtxT3GfmDroop t3 = qtx_t3coef_get<QtxT3GfmDroop>(s.b, offsetof(QtxTask3CoefExt, Drp));
  {
    const float x[14] = {t3.GriForm_AcCtl_DrpHzAmp,      t3.GriForm_AcCtl_DrpVolAmp,
                         t3.GriForm_AcCtl_DrpThetaAmp,   t3.GriForm_AcCtl_DrpThetaDmpOut,
                         t3.GriForm_AcCtl_DrpVolDmpOut,  t3.GriForm_AcCtl_DrpThetaInrStp,
                         t3.GriForm_AcCtl_DrpVolInrStp,  t3.GriForm_AcCtl_DrpAmpDCoef,
                         t3.GriForm_AcCtl_DrpAmpD2Coef,  t3.GriForm_AcCtl_DrpAmpQCoef,
                         t3.GriForm_AcCtl_DrpAmpQ2Coef,  t3.GriForm_AcCtl_DrpThetaCoef,
                         par.GriForm_AcCtl_DrpAmpD,      par.GriForm_AcCtl_DrpAmpQ};
    const float slow_k = t3.GriForm_AcCtl_DrpSlowCoef;
    for (int i = 0; i < 14; ++i) g.ParFil[i] = first ? x[i] : g.ParFil[i] + slow_k * (x[i] - g.ParFil[i]);
  }
  const float* k = g.ParFil;
  if (first) g.AmpDQFil[0] = w.AmpGri_PsDQ[0], g.AmpDQFil[1] = w.AmpGri_PsDQ[1];
  const float d = g.AmpDQFil[0], q = g.AmpDQFil[1];
  const bool frt = s.h.GriForm_FrtAct != 0;
  const float v = s.a.PllInvOut.VolMagNom;

  // 1: the ride-through q voltage controller.
  const bool frtCtl = frt && qtx_static_get<uint16_t>(kSt_GriForm_Frt_VolPsQCtrlEna) != 0;
  switch (qtx_block(g.FrtRan, frtCtl)) {
    case QtxBlk::Enter:
      g.FrtDone = 0;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float u = s.a.PllInvOut.VolPsDQRaw[1] / std::max(par.VolRtg, 1.0f);
      const float F = g.FrtDone ? w.GriForm_FrtVolQFil : u;
      const float x = -F;
      const float dz = par.GriForm_Frt_VolPsQCtlDZn;
      const float z = x > dz ? x - dz : (x < -dz ? x + dz : 0.0f);
      const float lim = par.GriForm_Frt_VolPsQCtlHzOfsMax;
      const float o = x * par.GriForm_Frt_VolPsQCtlKp + z * par.GriForm_Frt_VolPsQCtlDZnKp;
      g.GriForm_FrtHzOfs = o > lim ? lim : (o < -lim ? -lim : o);
      // kTheta and kHz as task 3 gives them, not their slow filters.
      const float kth = t3.GriForm_AcCtl_DrpThetaAmp, khz = t3.GriForm_AcCtl_DrpHzAmp;
      g.GriForm_FrtThetaOfs = g.GriForm_FrtHzOfs * kth / std::max(khz, 1.0f);
      w.GriForm_FrtVolQFil = F + t3.GriForm_Frt_VolPsQCoef * (u - F);
      g.FrtDone = 1;
      break;
    }
    case QtxBlk::Leave:
      g.GriForm_FrtHzOfs = g.GriForm_FrtThetaOfs = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }

  // 2: the pre-freeze chart on a large phase current.
  const float* ia = s.a.AmpSum_Abc;
  const float amax = std::max({std::fabs(ia[0]), std::fabs(ia[1]), std::fabs(ia[2])});
  const bool big = amax > qtx_static_get<float>(kSt_GriForm_Frt_DrpPreFreezeDetLim) * s.glIn.IbVa;
  uint8_t pf = static_cast<uint8_t>(g.GriForm_PreFrz);
  QTX_OffDelay(kPreFrzSteps, big ? 1 : 0, &pf, &g.PreFrzChart);
  g.GriForm_PreFrz = pf;
  const bool Z = pf != 0 || frt;

  // 3: the frequency path.
  g.GriForm_AmpPsDFil = d;
  const float h1 = g.GriForm_HzDrp - g.HzDrpHpf[0];
  const float h2 = h1 - g.HzDrpHpf[1];
  g.GriForm_WDmp = -k[DrpAmpD] * h2;
  g.GriForm_WSptScl = w.In.AcCtl_AmpDSptIn * par.GriForm_AcCtl_WSptScal;
  const float P = g.GriForm_WDmp + g.GriForm_WSptScl;
  const int32_t thMod = par.GriForm_AcCtl_InertiaThetaMod;
  inertia(g.ThetaInertRan, thMod, {P, d, par.GriForm_AcCtl_WSptScal, in.GriForm_AcCtl_InertiaThetaVolFacEna, v, frt},
          w.GriForm_DcLimP + s.gl.DLimP, k[dTheta], w.GriForm_DcLimI + s.gl.DLimI, k[gTheta],
          par.GriForm_AcCtl_AmpPsDFbEna == 1, w.GriForm_ThetaInt, g.GriForm_ThetaIntOut, g.GriForm_ThetaErr);
  g.GriForm_WRef = P + s.gl.DLimOut + w.GriForm_DcLimOut;
  const float Dd = thMod != 0 ? g.GriForm_ThetaErr : d - g.GriForm_WRef;
  g.GriForm_HzDrp = g.GriForm_FrtHzOfs + hold(Dd * k[kHz], w.GriForm_HzHold, Z, frt);
  w.GriForm_ThetaFil = w.GriForm_ThetaFil + k[kTh] * (Dd - w.GriForm_ThetaFil);
  const float A = w.GriForm_ThetaFil * k[kTheta] + in.GriForm_AcCtl_DrpThetaOfs;
  g.GriForm_ThetaDrp = g.GriForm_FrtThetaOfs + hold(A, w.GriForm_ThetaHold, Z, frt);
  g.HzDrpHpf[0] += k[kAD] * h1;
  g.HzDrpHpf[1] += k[kAD2] * h2;

  // 4: the voltage path.
  const float v1 = w.GriForm_VecLenDrp - g.VolDrpHpf[0];
  const float v2 = v1 - g.VolDrpHpf[1];
  g.GriForm_VArDmp = -k[DrpAmpQ] * v2;
  g.VolDrpHpf[0] += k[kAQ] * v1;
  g.GriForm_VArSptScl = s.h.AcCtl_AmpQSptIn * par.GriForm_AcCtl_VArSptScal;
  const float Q = g.GriForm_VArDmp + g.GriForm_VArSptScl;
  g.GriForm_AmpPsQFil = q;
  g.GriForm_VArRef = Q + s.gl.QLimOut;
  const int32_t vMod = par.GriForm_AcCtl_InertiaVolMod;
  inertia(g.VolInertRan, vMod, {Q, q, par.GriForm_AcCtl_VArSptScal, in.GriForm_AcCtl_InertiaVolVolFacEna, v, frt},
          s.gl.QLimP, k[dVol], s.gl.QLimI, k[gVol], par.GriForm_AcCtl_AmpPsQFbEna == 1, w.GriForm_VolInt,
          g.GriForm_VolIntOut, g.GriForm_VolErr);
  const float Dq = vMod != 0 ? g.GriForm_VolErr : q - g.GriForm_VArRef;
  w.GriForm_VecLenDrp = hold(Dq * k[kVol] + in.GriForm_AcCtl_DrpVolOfs, w.GriForm_VolHold, Z, frt);
  g.VolDrpHpf[1] += k[kAQ2] * v2;

  // 5: the current filters.
  for (int i = 0; i < 2; ++i) g.AmpDQFil[i] += t3.GriForm_AmpDQCoef * (w.AmpGri_PsDQ[i] - g.AmpDQFil[i]);
  g.FirstDone = 1;
}

}  // namespace korva
