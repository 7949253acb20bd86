// Rotating-frame damping of the QTX fast control task: the harmonic content
// of the line voltages and the residual currents in a frame at -7.6 times
// the grid frequency, a PI current controller on 200 times the washed-out
// voltage component, its limited output rotated back by the phase offset.
#include <cmath>
#include <cstdint>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

// The block's fixed values: the current reference's gain 200, the voltage
// limit 6 V, the frame at -7.6 times the frequency, taken from HzRtg. Its
// filter coefficients, gains and offset rotation are task 3's (QtxT3Aux):
// the demodulated values' filter from AuxFilTmB, the slow average's from
// AuxFilTmA, the PI gain set from AuxPi_Kp and AuxPi_Ki, the rotation by
// Pld_ThetaOfs; the fast task reads them as task 3 leaves them, so a step
// after a task-3 run uses that run's values.
constexpr float kPld_Gain = 200.0f, kPld_VolMax = 6.0f, kPld_HzFac = -7.6f;
constexpr uint16_t kPld_HzSel = 1;  // 1 or more: HzRtg, else HzFil

QtxT3Aux t3_aux(const QtxInstanceBlock* b) { return qtx_t3coef_get<QtxT3Aux>(b, offsetof(QtxTask3CoefExt, Aux)); }

}  // namespace

void QTX_PldStep(QtxFastStep& s) {
  QtxPldWork& d = s.pl;
  QtxFastWork& w = s.w;
  const QtxPllOut& inv = s.a.PllInvOut;
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt1) == 1)
    w.Pld_Ena = qtx_field_get<QtxGriMngWork, uint8_t>(s.b, offsetof(QtxGriMngWork, Pld_EnaT1));
  // 1. The previous step's demodulated values and the high-passed voltage.
  if (!d.Pld_DemodDone) {
    d.Pld_VolDQ[0] = d.Pld_VolDQ[1] = d.Pld_VolDQAvg[0] = d.Pld_VolDQAvg[1] = 0.0f;
    d.Pld_AmpDQFil[0] = d.Pld_AmpDQFil[1] = d.Pld_Theta = 0.0f;
  }
  for (int i = 0; i < 2; ++i) d.Pld_VolDQHp[i] = d.Pld_VolDQ[i] - d.Pld_VolDQAvg[i];
  // 2. The angle.
  const float g = static_cast<float>(inv.PhsSeq);
  const float f = kPld_HzSel >= 1 ? s.b->par.HzRtg : inv.HzFil;
  float t = d.Pld_Theta + s.pwmPrdRto * f * kPld_HzFac * g * kQtx2Pi * kQtxTs;
  if (t > kQtxPi)
    t -= kQtx2Pi;
  else if (t <= -kQtxPi)
    t += kQtx2Pi;
  d.Pld_Theta = t;
  d.Pld_SC[0] = std::sin(t);
  d.Pld_SC[1] = std::cos(t);
  // 3. The controller.
  float* out = s.sv.Pld_VolOut;
  if (!w.Pld_Ena) {
    if (d.Pld_Active) out[0] = out[1] = 0.0f;
    d.Pld_Active = 0;
    return;
  }
  if (!d.Pld_Active) {
    d.Pld_InFil[0] = d.Pld_InFil[1] = d.Pld_CtlInt[0] = d.Pld_CtlInt[1] = 0.0f;
    d.Pld_InFilDone = 0;
    d.Pld_Active = 1;
  }
  const QtxT3Aux aux = t3_aux(s.b);
  const float kp = aux.AuxPi_Gain[0], kits = aux.AuxPi_Gain[1], kaw = aux.AuxPi_Gain[2];
  float e[2], v[2];
  for (int i = 0; i < 2; ++i) {
    const float r = kPld_Gain * d.Pld_VolDQHp[i];
    const float p = d.Pld_InFilDone ? d.Pld_InFil[i] : r;
    const float rf = p + (r - p) * 1.0f;
    d.Pld_InFil[i] = rf;
    e[i] = rf - d.Pld_AmpDQFil[i];
    v[i] = kp * e[i] + d.Pld_CtlInt[i];
  }
  d.Pld_InFilDone = 1;
  const float m = std::sqrt(v[0] * v[0] + v[1] * v[1]);
  float fac = kPld_VolMax / m;  // a zero vector: infinity, clamped to 1
  fac = fac > 1.0f ? 1.0f : (fac < 1e-6f ? 1e-6f : fac);
  if (!(fac == fac)) fac = 1.0f;
  const float vd = v[0] * fac, vq = v[1] * fac;
  d.Pld_CtlInt[0] += (e[0] - (v[0] - vd) * kaw) * kits;
  d.Pld_CtlInt[1] += (e[1] - (v[1] - vq) * kaw) * kits;
  // 4. Back by the phase offset (its sign by the phase sequence).
  const float* rot = -g < 1.0f ? aux.Pld_RotB : aux.Pld_RotA;
  const float so = rot[0], co = rot[1];
  const float st = co * d.Pld_SC[0] + so * d.Pld_SC[1], ct = co * d.Pld_SC[1] - so * d.Pld_SC[0];
  out[0] = vd * ct - vq * st;
  out[1] = vd * st + vq * ct;
}

void QTX_PldClose(QtxFastStep& s) {
  QtxPldWork& d = s.pl;
  const float* ll = s.w.VolLL_Res;
  const float ha = (ll[0] - (ll[1] + ll[2]) * 0.5f) * kQtxTwoThirds, hb = (ll[1] - ll[2]) * kQtxInvSqrt3;
  const float ia = s.a.AmpRes_AB[0], ib = s.a.AmpRes_AB[1];
  const float st = d.Pld_SC[0], ct = d.Pld_SC[1];
  const QtxT3Aux aux = t3_aux(s.b);
  const float kd = aux.AuxFilCoefB, ks = aux.AuxFilCoefA;
  d.Pld_VolDQ[0] += ((ha * ct - hb * st) - d.Pld_VolDQ[0]) * kd;
  d.Pld_VolDQ[1] += ((ha * st + hb * ct) - d.Pld_VolDQ[1]) * kd;
  d.Pld_VolDQAvg[0] += d.Pld_VolDQHp[0] * ks;
  d.Pld_VolDQAvg[1] += d.Pld_VolDQHp[1] * ks;
  d.Pld_AmpDQFil[0] += ((ia * ct + ib * st) - d.Pld_AmpDQFil[0]) * kd;
  d.Pld_AmpDQFil[1] += ((ib * ct - ia * st) - d.Pld_AmpDQFil[1]) * kd;
  d.Pld_DemodDone = 1;
}

}  // namespace korva
