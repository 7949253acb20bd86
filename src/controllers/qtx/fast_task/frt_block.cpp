// The grid-forming ride-through block of the QTX fast control task (mode
// word 8): its entry, the active damping of the line-voltage harmonics, the
// vector length of the DDSRF states, the resonant voltage controller with
// its vector-length PI, the virtual impedance, the sum into GriForm_VolRef
// and the DDSRF filter; and the hand-over of task 3's coefficients of the
// alpha-beta blocks at the grid-management task's rate.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/task3/task3_state.hpp"

namespace korva {

namespace {

float cos_d(float x) { return static_cast<float>(std::cos(static_cast<double>(x))); }

// The inverse Park transformation of both sequences' setpoints at the
// table sine sn and cosine c; s the phase-sequence sign.
void inv_park(const QtxFastWork& w, float s, float sn, float c, float* ab) {
  // The sign s turns both q setpoints with the phase sequence, and the negative sequence uses the
  // same table pair with the sine's sign reversed. At angle 0 the result is ab[0] = Pd + Nd and
  // ab[1] = s * (Pq - Nq).
  const float qp = s * w.GriForm_VolPsQSpt;
  const float qn = -s * w.GriForm_VolNsQSpt;
  const float pa = w.GriForm_VolPsDSpt * c - qp * sn;
  const float pb = qp * c + w.GriForm_VolPsDSpt * sn;
  const float na = w.GriForm_VolNsDSpt * c + qn * sn;
  const float nb = qn * c - w.GriForm_VolNsDSpt * sn;
  ab[0] = pa + na;
  ab[1] = pb + nb;
}

constexpr float kGriForm_VolNsGain = 0.0f;

void put_pair(std::size_t off, const float* v) {
  qtx_static_put<float>(off, v[0]);
  qtx_static_put<float>(off + 4, v[1]);
}

}  // namespace

// Runs in one of six fast steps and leaves its results in the hand-over and coefficient records,
// which the steps between reuse. The cosines that depend on the live frequency are calculated
// here, so the resonators follow a frequency change at this slower rate.
void QTX_FrtCoefTake(QtxFastStep& s) {
  const QtxT3GfmAcVol a = qtx_t3coef_get<QtxT3GfmAcVol>(s.b, offsetof(QtxTask3CoefExt, AcVol));
  QtxFastHandOver& in = s.w.In;
  QtxFrtCoef& k = s.fr.K;
  in.GriForm_ActDmpKpFilCoef = a.GriForm_Frt_ActDmpKpVirtImpCoef;
  in.GriForm_ActDmpKpStart = a.GriForm_Frt_ActDmpKpVirtImpIni;
  in.GriForm_ActDmpResGain = a.GriForm_Frt_ActDmpBPCoef;
  in.GriForm_ActDmpResTs = a.GriForm_Frt_ActDmpBPTs;
  in.GriForm_ActDmpResStart = a.GriForm_Frt_ActDmpBPIni;
  in.GriForm_VolDQFilStart = a.Pll_Inv_VolDQIni;
  // No setting gives the gain from the current limiter's negative-sequence
  // corrections to the negative-sequence voltage setpoints: they stay 0,
  // and the limiter acts on the positive sequence only.
  in.GriForm_VolNsGain = kGriForm_VolNsGain;
  k.ActDmpHzDef = s.b->par.HzRtg;
  // The resonant voltage controller at the inverter loop's frequency.
  const bool test = in.FrtTest_Ena != 0;
  // The angle the resonator turns in one step: the angle step per Hz times the loop's present
  // frequency. The test set replaces the angle step, phase, gain and phase cosine, but not the
  // derivative gain below.
  const float w = (test ? a.FrtTest_AcCtl_VolABAngStp : a.GriForm_AcCtl_VolABAngStp) * s.a.PllInvOut.Hz;
  const float phi = test ? a.FrtTest_AcCtl_VolABPhsOut : a.GriForm_AcCtl_VolABPhsOut;
  k.VolAB_kr = test ? a.FrtTest_AcCtl_VolABKiTs : a.GriForm_AcCtl_VolABKiTs;
  k.VolAB_c0 = test ? a.FrtTest_AcCtl_VolABPhsCos : a.GriForm_AcCtl_VolABPhsCos;
  k.VolAB_c1 = cos_d(w - phi);
  // Gives the recursion y[n] = 2cos(w) * y[n-1] - y[n-2], an undamped oscillation at w. At w = 0
  // the factor is 2.
  k.VolAB_a1 = 2.0f * cos_d(w);
  k.VolAB_kd = a.GriForm_AcCtl_VolABKdOut;
  for (int i = 0; i < 4; ++i) k.VecLen_Gain[i] = a.GriForm_AcCtl_VecLenCtlGain[i];
  k.VecLen_Umax = a.GriForm_AcCtl_VecLenCtlMaxOut;
  k.PhsAngDl = a.GriForm_AcCtl_PhsAngDl;
  k.KeFilCoef = a.GriForm_Frt_VirtImpKeCoef;
  k.AdmBase = a.GriForm_AcCtl_AdmBase;
  k.DdsrfCoef = a.Pll_Inv_VolDQCoef;
  // The harmonic controllers at the tuning frequency.
  const int32_t nsp = s.w.Nsp_StPub;
  const float f = (nsp == 2 || nsp == 3) ? s.snap.PllGriMonPub.HzWin : s.a.PllInvOut.HzFil;
  const QtxT3HarmCoef* h[4] = {&a.AcCtl_AmpAB2, &a.AcCtl_AmpAB4, &a.AcCtl_AmpAB5, &a.AcCtl_AmpAB7};
  for (int i = 0; i < 4; ++i) {
    // Same form as the voltage resonator. Each row holds gain, current-input factor,
    // previous-input factor and recursion factor, in the order 2, 4, 5, 7.
    const float nw = h[i]->AngStp * f;
    k.Harm[i][0] = h[i]->KiTs;
    k.Harm[i][1] = h[i]->PhsCos;
    k.Harm[i][2] = cos_d(nw - h[i]->PhsOut);
    k.Harm[i][3] = 2.0f * cos_d(nw);
  }
  k.Dc_FilCoef = a.AcCtl_AmpAB0Coef;
  k.Dc_FilStart = a.AcCtl_AmpAB0Ini;
  for (int i = 0; i < 4; ++i) k.Dc_Gain[i] = a.AcCtl_AmpAB0Gain[i];
  // Reads five consecutive bytes from this member on, so the five mode bytes must stay adjacent
  // and in this order in QtxT3GfmAcVol.
  const uint8_t* m = &a.GriForm_AcCtl_Harm2VolMod;
  for (int i = 0; i < 5; ++i) k.HarmVolMod[i] = m[i];
}

// Entry, active damping, vector length and the uncompensated reference vu.
void QTX_FrtBlkEntry(QtxFastStep& s, float* vu) {
  QtxFrtBlkWork& f = s.fr.F;
  const QtxFastHandOver& in = s.w.In;
  // 1. Block entry: the DDSRF states start from their start value.
  if (!f.FrtBlkActive) {
    // The exit in QTX_FrtBlkStep clears the flag, so every new entry loads the start value again.
    for (float& x : f.VolDQFil) x = in.GriForm_VolDQFilStart;
    f.FrtBlkActive = 1;
  }
  // 2. Active damping.
  const QtxParameters& par = s.b->par;
  if (par.GriForm_Frt_ActDmpEna == 1) {
    if (!f.ActDmpActive) {
      // The first run takes the start values for the gain and both states.
      f.ActDmpKpFil = in.GriForm_ActDmpKpStart;
      for (int i = 0; i < 3; ++i) f.ActDmpRes[i] = f.ActDmpResQ[i] = in.GriForm_ActDmpResStart;
      f.ActDmpActive = 1;
    }
    float r[3];
    // The resonant state follows the component at the tuning frequency, so the remainder r holds
    // mainly the harmonics to be damped.
    for (int i = 0; i < 3; ++i) r[i] = s.w.VolLL[i] - f.ActDmpRes[i];
    // Without an active virtual impedance the target gain is 0. The filter below then fades the
    // damping out instead of cutting it off: with coefficient 0.1 a gain of 1 goes to 0.9, then
    // 0.81.
    const float k = in.GriForm_Frt_VirtImpActive ? par.GriForm_Frt_ActDmpKpVirtImp : 0.0f;
    const float p = f.ActDmpKpFil;
    const float kf = (k - p) * in.GriForm_ActDmpKpFilCoef + p;
    // Amplitude-invariant Clarke transformation, scaled by the filtered gain. For r = (1, -0.5,
    // -0.5) the first component is 1 * kf and the second is 0.
    f.ActDmpVol[0] = ((r[0] - (r[1] + r[2]) * 0.5f) * kQtxTwoThirds) * kf;
    f.ActDmpVol[1] = ((r[1] - r[2]) * kQtxInvSqrt3) * kf;
    const QtxPllOut& gm = s.griMon;
    const int32_t nsp = s.w.Nsp_StPub;
    // Until the grid loop reports state 3 its frequency is not used and the rated one tunes the
    // filter.
    const float hz = gm.PllSt != 3.0f ? s.fr.K.ActDmpHzDef : ((nsp == 2 || nsp == 3) ? gm.HzWin : gm.HzFil);
    const float w = in.GriForm_ActDmpResTs * hz * kQtx2Pi;
    f.ActDmpKpFil = kf;
    for (int i = 0; i < 3; ++i) {
      const float S = f.ActDmpRes[i];
      // The quadrature state is advanced first and its new value y is used in the next line. This
      // order keeps the undamped oscillator's amplitude bounded; with the old quadrature value it
      // would grow by the factor 1 + w * w per step in the squared amplitude.
      const float y = w * S + f.ActDmpResQ[i];
      f.ActDmpRes[i] = (r[i] * in.GriForm_ActDmpResGain + S) - w * y;
      f.ActDmpResQ[i] = y;
    }
  } else if (f.ActDmpActive) {
    f.ActDmpVol[0] = f.ActDmpVol[1] = 0.0f;
    f.ActDmpActive = 0;
  }
  // 3. Vector length of the DDSRF states.
  const float* d = f.VolDQFil;
  // The states are those left by the previous step, as the DDSRF filter runs at the end of the
  // block. The sum of both lengths is the largest length the combined vector reaches: (3, 4) and
  // (0, 1) give 5 + 1 = 6.
  const float ps = d[0] * d[0] + d[1] * d[1];
  const float ns = d[2] * d[2] + d[3] * d[3];
  f.VolVecLen = static_cast<float>(std::sqrt(static_cast<double>(ns))) +
                static_cast<float>(std::sqrt(static_cast<double>(ps)));
  // 4. The uncompensated reference at the previous step's angle (the
  // negative sequence at -t).
  const float t = s.w.PllOut_ThetaPrv;
  const float sg = s.a.PllInvOut.PhsSeq >= 1 ? 1.0f : -1.0f;
  const float st = qtx_tab_sin(t), ct = qtx_tab_cos(t);
  const float sm = qtx_tab_sin(-t), cm = qtx_tab_cos(-t);
  const QtxFastWork& wk = s.w;
  const float qp = sg * wk.GriForm_VolPsQSpt;
  const float qn = -sg * wk.GriForm_VolNsQSpt;
  vu[0] = (wk.GriForm_VolPsDSpt * ct - qp * st) + (wk.GriForm_VolNsDSpt * cm - qn * sm);
  vu[1] = (qp * ct + st * wk.GriForm_VolPsDSpt) + (qn * cm + sm * wk.GriForm_VolNsDSpt);
}

// Mode 8 runs either the voltage controller or the virtual impedance, never both in one step, then
// sums the parts and filters the sum. The coefficients are taken before the mode check, so they
// are also kept current outside mode 8.
void QTX_FrtBlkStep(QtxFastStep& s) {
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt1) == 1) QTX_FrtCoefTake(s);
  QtxFrtBlkWork& f = s.fr.F;
  if (s.w.In.GriMng_OpMod != 8) {
    // 5. Exit of the whole block, once.
    if (!f.FrtBlkActive) return;
    if (f.ActDmpActive) f.ActDmpVol[0] = f.ActDmpVol[1] = 0.0f;
    if (f.VolABCtlActive) f.VolABCtlOut[0] = f.VolABCtlOut[1] = 0.0f;
    if (f.VirtImpCtlActive) f.VirtImpVol[0] = f.VirtImpVol[1] = 0.0f;
    // Clearing the flags makes each part initialise its states again on its next first run.
    f.ActDmpActive = f.VolABCtlActive = f.VirtImpCtlActive = 0;
    f.VolRef[0] = f.VolRef[1] = 0.0f;
    f.VolVecLen = 0.0f;
    f.FrtBlkActive = 0;
    put_pair(kSt_GriForm_AcCtl_VolABCtlOut, f.VolABCtlOut);
    put_pair(kSt_GriForm_Frt_VirtImpVol, f.VirtImpVol);
    put_pair(kSt_GriForm_VolRef, f.VolRef);
    return;
  }
  float vu[2];
  QTX_FrtBlkEntry(s, vu);
  const QtxFrtCoef& k = s.fr.K;
  const QtxParameters& par = s.b->par;
  const QtxPllOut& inv = s.a.PllInvOut;
  const bool vi = s.w.In.GriForm_Frt_VirtImpActive != 0;
  // 1. Vector-length PI and resonant voltage controller.
  if (!vi) {
    if (!f.VolABCtlActive) {
      // VecLenDone = 0 makes the first pass start the setpoint filter at its input and the
      // integrator at VecLen_Umax, not at these zeros.
      f.VecLenSptFil = f.VecLenCtlInt = 0.0f;
      f.VolABErrPrv[0] = f.VolABErrPrv[1] = f.VolABRes[0] = f.VolABRes[1] = 0.0f;
      f.VolABResPrv[0] = f.VolABResPrv[1] = 0.0f;
      f.VecLenDone = 0;
      f.VolABCtlActive = 1;
    }
    // The error uses the reference at the previous step's angle; the delay-compensated one below
    // goes only into the sum.
    const float e[2] = {vu[0] - inv.VolAB[0], vu[1] - inv.VolAB[1]};
    // The DC voltage over the square root of 3 is the longest vector linear modulation can reach;
    // 800 V gives about 462 V before the setting's factor.
    const float r = kQtxInvSqrt3 * s.y.DcVol * par.GriForm_Frt_VecLenMax;
    const float F = f.VecLenDone ? f.VecLenSptFil : r;
    const float y = F + (r - F) * k.VecLen_Gain[3];
    const float el = y - f.VolVecLen;
    const float I = f.VecLenDone ? f.VecLenCtlInt : k.VecLen_Umax;
    const float v = k.VecLen_Gain[0] * el + I;
    float u = v < k.VecLen_Umax ? v : k.VecLen_Umax;
    if (!(u > 0.0f)) u = 0.0f;
    f.VecLenSptFil = y;
    // Back-calculation: the part of v cut off by the limits reduces the integrator input. With
    // VecLen_Umax = 100 and v = 110 the excess 10 is weighted by VecLen_Gain[2]; inside the limits
    // the term is 0.
    f.VecLenCtlInt = I + (el - (v - u) * k.VecLen_Gain[2]) * k.VecLen_Gain[1];
    f.VecLenDone = 1;
    for (int i = 0; i < 2; ++i) {
      const float p = e[i] * k.VolAB_kr;
      // The limited value yr, not the raw state, feeds the recursion below, so the resonator
      // cannot wind up beyond the PI's limit u.
      const float yr = p * k.VolAB_c0 + qtx_clamp(f.VolABRes[i], -u, u);
      // After a restart the previous error is 0, so the first difference is the whole error; the
      // clamp bounds that kick.
      const float dd = qtx_clamp((e[i] - f.VolABErrPrv[i]) * k.VolAB_kd, -50.0f, 50.0f);
      f.VolABCtlOut[i] = dd + yr;
      f.VolABErrPrv[i] = e[i];
      f.VolABRes[i] = k.VolAB_a1 * yr - p * k.VolAB_c1 - f.VolABResPrv[i];
      f.VolABResPrv[i] = yr;
    }
  } else if (f.VolABCtlActive) {
    f.VolABCtlOut[0] = f.VolABCtlOut[1] = 0.0f;
    f.VolABCtlActive = 0;
  }
  // 2. The delay-compensated reference.
  const float sg = inv.PhsSeq >= 1 ? 1.0f : -1.0f;
  // The angle is advanced in the direction of rotation, hence the sign of the phase sequence.
  const float tc = s.w.PllOut_ThetaPrv + sg * k.PhsAngDl;
  inv_park(s.w, sg, qtx_tab_sin(tc), qtx_tab_cos(tc), f.VolRefCmp);
  // 3. The virtual impedance.
  if (vi) {
    if (!f.VirtImpCtlActive) {
      for (int i = 0; i < 2; ++i)
        f.VirtImpAmpX[i] = f.VirtImpAmpXp[i] = f.VirtImpAmpQ[i] = f.VirtImpVolX[i] = f.VirtImpVolQ[i] = 0.0f;
      f.VirtImpKeFil = 0.0f;
      f.KeFilDone = 0;
      f.VirtImpCtlActive = 1;
    }
    const float R = qtx_field_get<QtxGriMngWork, float>(s.b, offsetof(QtxGriMngWork, GriForm_Frt_VirtImpRisAct));
    const float X = qtx_field_get<QtxGriMngWork, float>(s.b, offsetof(QtxGriMngWork, GriForm_Frt_VirtImpReactAct));
    // The rated angle per step, the divisor of the reactance term: X / g times the current's
    // change per step is the inductive drop. The floor keeps a zero or tiny rated frequency from
    // blowing up the quotient.
    float g = kQtx2Pi * par.HzRtg * kQtxTs;
    if (!(g >= 0.01f)) g = 0.01f;
    float vd[2];
    for (int i = 0; i < 2; ++i) vd[i] = X * (f.VirtImpAmpX[i] - f.VirtImpAmpXp[i]) / g + R * f.VirtImpAmpX[i];
    const float xpu = k.AdmBase * X;
    // A reactance equal to a limit belongs to the upper section: with limits 0.1 and 0.3, 0.2
    // takes the second value and 0.3 the third.
    const float sec = xpu < par.GriForm_Frt_VirtImpKeSec2Lim
                          ? par.GriForm_Frt_VirtImpKe
                          : (xpu < par.GriForm_Frt_VirtImpKeSec3Lim ? par.GriForm_Frt_VirtImpKeSec2
                                                                     : par.GriForm_Frt_VirtImpKeSec3);
    const float K = f.KeFilDone ? f.VirtImpKeFil : sec;
    const float ke = K + (sec - K) * k.KeFilCoef;
    const bool useFil = par.GriForm_Frt_VolABVirtImpKeEna == 1;
    // The filtered choice takes the state before this step's update. The filter runs even when not
    // selected, so its state is current if the setting changes.
    for (int i = 0; i < 2; ++i) f.VirtImpVol[i] = useFil ? f.VirtImpVolX[i] : vd[i];
    const float wf = kQtx2Pi * inv.Hz * kQtxTs;
    const float kv = par.GriForm_Frt_VolABVirtImpKe * kQtxTs;
    const float kes = ke * kQtxTs;
    f.VirtImpKeFil = ke;
    f.KeFilDone = 1;
    for (int i = 0; i < 2; ++i) {
      const float qv = wf * f.VirtImpVolX[i] + f.VirtImpVolQ[i];
      f.VirtImpVolX[i] = f.VirtImpVolX[i] + (vd[i] - f.VirtImpVolX[i]) * kv - wf * qv;
      f.VirtImpVolQ[i] = qv;
      const float q = wf * f.VirtImpAmpX[i] + f.VirtImpAmpQ[i];
      // Must be saved before the next line overwrites the state, because the reactance term takes
      // the difference of the two.
      f.VirtImpAmpXp[i] = f.VirtImpAmpX[i];
      f.VirtImpAmpX[i] = f.VirtImpAmpX[i] + (s.a.AmpSum_AB[i] - f.VirtImpAmpX[i]) * kes - wf * q;
      f.VirtImpAmpQ[i] = q;
    }
  } else if (f.VirtImpCtlActive) {
    f.VirtImpVol[0] = f.VirtImpVol[1] = 0.0f;
    f.VirtImpCtlActive = 0;
  }
  // 4. The sum and the DDSRF filter (old values on the right).
  const float A = ((f.VolABCtlOut[0] + f.VolRefCmp[0]) - f.VirtImpVol[0]) + f.ActDmpVol[0];
  const float B = ((f.VolABCtlOut[1] + f.VolRefCmp[1]) - f.VirtImpVol[1]) + f.ActDmpVol[1];
  f.VolRef[0] = A;
  f.VolRef[1] = B;
  const float sn = inv.AngPs[0], c = inv.AngPs[1], s2 = inv.Ang2Ps[0], c2 = inv.Ang2Ps[1];
  const float kf = k.DdsrfCoef;
  const float Pd = f.VolDQFil[0], Pq = f.VolDQFil[1], Nd = f.VolDQFil[2], Nq = f.VolDQFil[3];
  // Each sequence is freed of the other one, which appears in its frame at twice the angle. At
  // angle 0 with Pd = 100 and Nd = 10, A is 110 and 110 - 10 - 100 = 0, so the state rests.
  f.VolDQFil[0] = Pd + kf * (((A * c + B * sn) - (Nd * c2 + Nq * s2)) - Pd);
  f.VolDQFil[1] = Pq + kf * (((B * c - A * sn) - (Nq * c2 - Nd * s2)) - Pq);
  f.VolDQFil[2] = Nd + kf * (((A * c - B * sn) - (Pd * c2 - Pq * s2)) - Nd);
  f.VolDQFil[3] = Nq + kf * (((A * sn + B * c) - (Pd * s2 + Pq * c2)) - Nq);
  put_pair(kSt_GriForm_AcCtl_VolABCtlOut, f.VolABCtlOut);
  put_pair(kSt_GriForm_AcCtl_VolRefCmp, f.VolRefCmp);
  put_pair(kSt_GriForm_Frt_VirtImpVol, f.VirtImpVol);
  put_pair(kSt_GriForm_VolRef, f.VolRef);
}

}  // namespace korva
