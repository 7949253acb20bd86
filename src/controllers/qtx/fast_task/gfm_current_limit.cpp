// Grid-forming current limitation: the current limits of both sequences
// from the available current, the voltage and the priority rule, and the
// four two-sided limit controllers that act while a current leaves its band.
#include <algorithm>
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

// One branch of a negative-sequence limit controller: PI on e clamped to
// [lo, hi] with back-calculation; returns the clamped output.
static float lim_branch(float e, float& I, float kp, float ki, float aw, float lo, float hi) {
  const float v = kp * e + I;
  const float w = std::clamp(v, lo, hi);
  I = I + ki * (e - (v - w) * aw);
  return w;
}

QtxLimCtl2Out QTX_LimCtl2(QtxLimCtl2& c, const QtxLimCtl2Par& p, float m, float M, float x, bool neg) {
  QtxLimCtl2Out o;
  // The lower branch (output in [0, C]) and the upper branch ([-C, 0]);
  // with negative gains each takes the other limit of the band.
  float w[2];
  const float ref[2] = {neg ? M : m, neg ? m : M};
  const float lo[2] = {0.0f, -p.C}, hi[2] = {p.C, 0.0f};
  for (int k = 0; k < 2; ++k) {
    float* I = c.Int[k];
    const float e = ref[k] - x;
    const float v = p.kp * e + I[0] + (I[1] + I[2]);
    w[k] = std::clamp(v, lo[k], hi[k]);
    const float ec = e - (v - w[k]) * p.aw;
    I[0] = I[0] + p.ki * ec;
    const float i2a = I[1];
    I[2] = i2a + I[2];
    I[1] = i2a + p.ki * p.K2 * ec;
  }
  const float eu = std::min(M - x, 0.0f), el = std::max(m - x, 0.0f);
  const float E = eu + el;
  // The rate-clamped integrators: the upper limit's term feeds the negative
  // side, the lower limit's the positive side (exchanged with negative gains).
  const float Rn = std::clamp(c.Roc[0], -p.R, 0.0f), Rp = std::clamp(c.Roc[1], 0.0f, p.R);
  const float tM = p.ki * p.K2 * (M - x) * ((M - x) > 0.0f ? p.G : 1.0f);
  const float tm = p.ki * p.K2 * (m - x) * ((m - x) <= 0.0f ? p.G : 1.0f);
  c.Roc[0] = Rn + (neg ? tm : tM);
  c.Roc[1] = Rp + (neg ? tM : tm);
  o.P = p.kp * E;
  o.I = p.ki * E + Rn + Rp;
  o.Out = w[1] + w[0];
  const bool rM = neg ? Rp > 1e-4f : Rn < -1e-4f, rm = neg ? Rn < -1e-4f : Rp > 1e-4f;
  if (p.thetaMod) {
    o.ActHi = eu < -0.5f || rM;
    o.ActLo = el > 0.5f || rm;
  } else {
    o.ActHi = neg ? w[0] > 0.5f : w[1] < -0.5f;
    o.ActLo = neg ? w[1] < -0.5f : w[0] > 0.5f;
  }
  return o;
}

void QTX_GriFormCurLim(QtxFastStep& s) {
  const QtxFastHandOverB& h = s.h;
  const QtxGriFormLimIn& in = s.glIn;
  const QtxParameters& par = s.b->par;
  QtxFastWork& w = s.w;
  QtxGriFormLimWork& g = s.gl;
  const bool ena = h.OvAmp_GfmAct && h.CtlSetSel != 4 && h.GriForm_AcCtl_AmpLimEna != 0 && !h.GriForm_FrtAct;
  switch (qtx_block(g.Ran, ena)) {
    case QtxBlk::Off:
      return;
    case QtxBlk::Leave:
      g.DLimP = g.DLimI = g.DLimOut = g.QLimP = g.QLimI = g.QLimOut = 0.0f;
      w.GriForm_AmpNsDCor = w.GriForm_AmpNsQCor = 0.0f;
      w.GriForm_DLimAct = w.GriForm_QLimAct = w.GriForm_DLimAtVol = 0;
      w.GriForm_PLimFil = w.GriForm_QLimFil = 1.0f;
      return;
    case QtxBlk::Enter: {
      // Start values: the currents unfiltered, the voltage and the power
      // limits 1.0, every integrator 0.
      const float a[4] = {w.AmpGri_PsDQ[0], w.AmpGri_PsDQ[1], w.AmpGri_NsDQ[0], w.AmpGri_NsDQ[1]};
      for (int i = 0; i < 4; ++i) g.AmpFil[i] = a[i];
      g.NsDLimInt[0] = g.NsDLimInt[1] = g.NsQLimInt[0] = g.NsQLimInt[1] = 0.0f;
      g.PsD = QtxLimCtl2{};
      g.PsQ = QtxLimCtl2{};
      g.PLimSt = g.QLimSt = 1.0f;
      w.GriForm_VolPsFil = 1.0f;
      break;
    }
    case QtxBlk::Run:
      break;
  }
  const float d = g.AmpFil[0], q = g.AmpFil[1], dn = g.AmpFil[2], qn = g.AmpFil[3];
  const float u = w.GriForm_VolPsFil;
  // 1, 2: the limit scaling and the voltage-dependent limits (a voltage and
  // a floor both 0 would divide by zero: the divisor keeps at least 1e-9).
  const bool ov = h.OvAmp_AcCtlAct != 0;
  const float LT = ov ? in.OvAmp_LimFil : 1.0f, LD = ov ? in.OvAmp_AmpPsDMaxNomOut : 1.0f,
              LQ = ov ? in.OvAmp_AmpPsQMaxNomOut : 1.0f;
  const float DV = LD * in.IbW / qtx_divisor_floor(std::max(u, par.GriForm_AcCtl_AmpDLim_VolPsNomLim));
  const float QV = LQ * in.IbVar / qtx_divisor_floor(std::max(u, par.GriForm_AcCtl_AmpQLim_VolPsNomLim));
  // 3, 4: the available positive-sequence current.
  const float Itot = LT * in.GriForm_AmpMax;
  const float Ips = std::sqrt(q * q + d * d), Ins = std::sqrt(dn * dn + qn * qn);
  const float A = std::max(Itot - 1.01f * Ins, 0.0f);
  const float r = A / std::max(Ips, 1e-4f);
  const float Qs = r * std::max(std::fabs(q), 1e-4f);
  const float Qc = std::min(Qs, QV);
  // 5: the positive-sequence limits by priority.
  if (h.GriForm_PriModRel) {
    g.AmpPsDLim = std::min(r * std::max(std::fabs(d), 1e-4f) + std::max(Qs - Qc, 0.0f), DV);
    g.AmpPsQLim = Qc;
  } else if (h.GriForm_PriModVa) {
    g.AmpPsDLim = std::min(A, DV);
    g.AmpPsQLim = std::min(std::sqrt(std::max(A * A - (1.01f * d) * (1.01f * d), 0.0f)), QV);
  } else {
    g.AmpPsDLim = std::min(std::sqrt(std::max(A * A - (1.01f * q) * (1.01f * q), 0.0f)), DV);
    g.AmpPsQLim = std::min(A, QV);
  }
  // 6: the power-limit filters publish the value before their update.
  w.GriForm_PLimFil = g.PLimSt;
  w.GriForm_QLimFil = g.QLimSt;
  g.PLimSt = g.PLimSt + in.kLim * (g.AmpPsDLim / in.IbVa * u - g.PLimSt);
  g.QLimSt = g.QLimSt + in.kLim * (g.AmpPsQLim / in.IbVa * u - g.QLimSt);
  // 7: the negative-sequence limits.
  const float N = std::max(Itot - 0.5f * Ips, 0.0f);
  const float Nq = std::sqrt(std::max(N * N - (1.05f * qn) * (1.05f * qn), 0.0f));
  const float Nd = std::sqrt(std::max(N * N - (1.05f * dn) * (1.05f * dn), 0.0f));
  const bool vaOnly = !h.GriForm_PriModRel && h.GriForm_PriModVa;
  g.AmpNsDLim = vaOnly ? N : Nq;
  g.AmpNsQLim = vaOnly ? Nd : N;
  // 8: the negative-sequence limit controllers.
  const float C = in.ClampQ;
  const float nd = lim_branch(g.AmpNsDLim - dn, g.NsDLimInt[0], in.kpD, in.kiD, in.awD, -C, 0.0f) +
                   lim_branch(-g.AmpNsDLim - dn, g.NsDLimInt[1], in.kpD, in.kiD, in.awD, 0.0f, C);
  const float nq = lim_branch(g.AmpNsQLim - qn, g.NsQLimInt[0], in.kpD, in.kiD, in.awD, -C, 0.0f) +
                   lim_branch(-g.AmpNsQLim - qn, g.NsQLimInt[1], in.kpD, in.kiD, in.awD, 0.0f, C);
  w.GriForm_AmpNsDCor = nd;
  w.GriForm_AmpNsQCor = -nq;
  // 9, 10: the positive-sequence controllers.
  const bool thetaMod = par.GriForm_AcCtl_InertiaThetaMod != 0;
  const QtxLimCtl2Par pd{in.kpD, in.kiD, in.awD, in.ClampD, par.GriForm_AcCtl_AmpPsDLim_Ki2Fac,
                         par.GriForm_AcCtl_AmpPsDLim_I2CtlDownGain, in.ClampI2D, thetaMod};
  const QtxLimCtl2Par pq{in.kpD, in.kiD, in.awD, in.ClampQ, par.GriForm_AcCtl_AmpPsQLim_Ki2Fac,
                         in.DownQ, in.ClampI2Q, thetaMod};
  const QtxLimCtl2Out od = QTX_LimCtl2(g.PsD, pd, -g.AmpPsDLim, g.AmpPsDLim, d, false);
  const QtxLimCtl2Out oq = QTX_LimCtl2(g.PsQ, pq, -g.AmpPsQLim, g.AmpPsQLim, q, false);
  g.DLimP = od.P, g.DLimI = od.I, g.DLimOut = od.Out;
  g.QLimP = oq.P, g.QLimI = oq.I, g.QLimOut = oq.Out;
  // 11: the flags.
  w.GriForm_QLimAct = oq.ActLo || oq.ActHi;
  w.GriForm_DLimAct = od.ActLo || od.ActHi;
  w.GriForm_DLimAtVol = g.AmpPsDLim == DV;
  // 12: the filters.
  w.GriForm_VolPsFil = u + in.kVol * (s.a.PllInvOut.VolMagNom - u);
  const float a[4] = {w.AmpGri_PsDQ[0], w.AmpGri_PsDQ[1], w.AmpGri_NsDQ[0], w.AmpGri_NsDQ[1]};
  for (int i = 0; i < 4; ++i) g.AmpFil[i] = g.AmpFil[i] + in.kAmp * (a[i] - g.AmpFil[i]);
}


// The DC band limiters of grid-forming operation: the DC current band and
// the DC-link voltage band, the latter with negated gains.
void QTX_GriFormDcBand(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  const QtxDcBandIn& in = s.dbIn;
  QtxDcBandWork& g = s.db;
  switch (qtx_block(g.Ran, in.DcCtl_DclVolLimEna != 0)) {
    case QtxBlk::Off:
      return;
    case QtxBlk::Leave:
      w.GriForm_DcLimP = w.GriForm_DcLimI = w.GriForm_DcLimOut = 0.0f;
      w.GriForm_DcAmpLimLoAct = w.GriForm_DcAmpLimHiAct = w.GriForm_DcVolLimHiAct = w.GriForm_DcVolLimLoAct = 0;
      return;
    case QtxBlk::Enter:
      g.Amp = QtxLimCtl2{};
      g.Vol = QtxLimCtl2{};
      break;
    case QtxBlk::Run:
      break;
  }
  const bool thetaMod = s.b->par.GriForm_AcCtl_InertiaThetaMod != 0;
  const QtxLimCtl2Par pi{in.KpI, in.KiI, in.AwI, in.C, in.K2I, in.GI, in.R, thetaMod};
  const QtxLimCtl2Par pu{in.KpU, in.KiU, in.AwU, in.C, in.K2U, in.GU, in.R, thetaMod};
  // The summed DC current of the three bridges that task 2 scales from the
  // DC inputs.
  const float dcAmp = qtx_ext_field_get<float>(s.b->T2Ext, offsetof(QtxTask2Ext, ToT0) + offsetof(QtxT2ToT0, DcAmpT0));
  const QtxLimCtl2Out oi = QTX_LimCtl2(g.Amp, pi, in.Dcs_DcAmpMinM5, in.Dcs_DcAmpMaxM5, dcAmp, false);
  const QtxLimCtl2Out ou = QTX_LimCtl2(g.Vol, pu, w.DcCtl_DclVolLo, in.Dcs_DclVolMaxSpt, s.y.DcVol, true);
  w.GriForm_DcLimP = oi.P + ou.P;
  w.GriForm_DcLimI = oi.I + ou.I;
  w.GriForm_DcLimOut = oi.Out + ou.Out;
  w.GriForm_DcAmpLimLoAct = oi.ActLo;
  w.GriForm_DcAmpLimHiAct = oi.ActHi;
  w.GriForm_DcVolLimHiAct = ou.ActHi;
  w.GriForm_DcVolLimLoAct = ou.ActLo;
}

}  // namespace korva
