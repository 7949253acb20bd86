// The apparent-power derating and the current set-points of the
// grid-management step: the five power limits under the apparent-power
// limit by priority mode, the d and q current set-points in the voltage
// frame, the ride-through currents with their return ramp and the d
// current's magnitude limit with its recovery ramp.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/qtx_numeric.hpp"

namespace korva {

namespace {

constexpr float kVADrt_WMinFrac = 0.002f;
constexpr uint16_t kAcCtl_AmpMaxVolEna = 1;
constexpr float kSqrt3 = 1.7320508f;

// x limited to [lo, hi], the upper bound tested first (crossed bounds give
// the lower one).
float lim(float x, float lo, float hi) { return std::max(std::min(x, hi), lo); }
float sqrt0(float x) { return std::sqrt(std::max(x, 0.0f)); }
float sgn(float x) { return x < 0.0f ? -1.0f : (x > 0.0f ? 1.0f : 0.0f); }

// The d and q voltage of the step: the inverter loop's when it is locked,
// else the rated voltage on the d axis.
void step_voltage(const QtxT1Step& t, float& vd, float& vq) {
  const QtxPllOut& pll = t.g.Snap.PllInvOut;
  if (pll.PllSt == 3.0f) {
    vd = pll.VolPsDQ[0];
    vq = pll.VolPsDQ[1];
  } else {
    vd = t.p.VolRtg;
    vq = 0.0f;
  }
}

}  // namespace

void QTX_VADrtLimits(QtxT1Step& t, const QtxGriMngCurSpt& c, float u, float* vlim) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const uint16_t feed = g.GriMngOut.GriMng_FeedMod;
  g.VADrt_VAMax = std::min(p.VARtg, g.GriMng_VAMax);
  const float f = p.AvalPwr_VolRedEna == 2 ? 1.0f : std::max(std::min(u, 1.0f), p.Frt_LoDb);
  g.VADrt_VAMaxVol = std::min(f * p.VARtg, g.GriMng_VAMax);
  uint8_t m;
  if (feed == 3)
    m = 0;
  else if (p.VADrtPriMod == 0 && g.WCtlLoHz_ActPrev == 0)
    m = 1;
  else if (feed >= 2)
    m = 2;
  else
    m = 3;
  const bool changed = m != g.VADrt_PriMod;
  if (changed) {
    if (g.VADrt_PriMod == 1) g.VADrt_FlgVArPriW = g.VADrt_FlgVArPriVA = 0;
    if (g.VADrt_PriMod == 2) g.VADrt_FlgWPri = 0;
    if (g.VADrt_PriMod == 3) g.VADrt_FlgFollow = 0;
  }
  g.VADrt_PriMod = m;
  const float s = g.VADrt_VAMax, sv = g.VADrt_VAMaxVol, ps = g.GriMng_WSptFin, qs = g.VArSpt_Tot,
              qt = g.VArTanPhi_Lim, p2 = g.GriMng_WLimLo, wrtg = p.WRtg;
  if (m == 0) {
    const float v[5] = {ps, qs, p2, wrtg, qt};
    std::memcpy(vlim, v, sizeof v);
  } else if (m == 1) {
    const float pq = std::min(sqrt0(s * s - qs * qs), wrtg);
    const float pc = lim(ps, -s, s);
    const float pp = lim(pc, -pq, pq);
    g.VADrt_FlgVArPriW = pc - pp != 0.0f ? 1 : 0;
    g.VADrt_FlgVArPriVA = ps - pc != 0.0f ? 1 : 0;
    const float qm = std::min(s, qt);
    vlim[0] = pp;
    vlim[1] = lim(qs, -qm, qm);
    vlim[3] = std::min(sqrt0(sv * sv - qs * qs), wrtg);
    vlim[4] = std::min(qm, sv);
    vlim[2] = lim(p2, -pq, pq);
  } else if (m == 2) {
    const float pref = g.GriMngOut.GriMng_DcCtlMod != 0 ? std::fabs(g.GriMng_WMeas) + c.VADrt_WMargin : ps;
    const float pm = std::min(s, wrtg);
    const float pp = lim(ps, -pm, pm);
    g.VADrt_FlgWPri = ps - pp != 0.0f ? 1 : 0;
    const float qa = std::min(sqrt0(s * s - pref * pref), qt);
    vlim[1] = lim(qs, -qa, qa);
    vlim[0] = pp;
    vlim[4] = std::min(sqrt0(sv * sv - pref * pref), qt);
    vlim[3] = std::min(pm, sv);
    vlim[2] = lim(p2, -pm, pm);
  } else {
    if (changed) {
      g.VADrt_RmpFirst = 1;
      g.VADrt_Rmp = 0.0f;
    }
    float r = g.VADrt_RmpFirst ? 0.0f : g.VADrt_Rmp;
    const float trg = qtx_fastpub_get(t.b).GriMng_WFollowTrg;  // the fast task's held limit flag
    r += lim(trg - r, -c.VADrt_RmpStep, c.VADrt_RmpStep);
    const float pf = ps >= 0.0f ? std::min(ps * r + g.GriMng_WMeas + c.VADrt_WMargin, ps)
                                : std::max(ps * r + g.GriMng_WMeas - c.VADrt_WMargin, ps);
    const float pm = std::min(s, wrtg);
    const float pp = lim(pf, -pm, pm);
    g.VADrt_FlgFollow = pf - pp != 0.0f ? 1 : 0;
    const float qa = std::min(sqrt0(s * s - pf * pf), qt);
    vlim[0] = pp;
    vlim[1] = lim(qs, -qa, qa);
    vlim[2] = 0.0f;
    vlim[3] = std::min(pm, sv);
    vlim[4] = std::min(sqrt0(sv * sv - pf * pf), qt);
    g.VADrt_RmpFirst = 0;
    g.VADrt_Rmp = r;
  }
  const float w = (feed >= 2 || g.GriMng_WNegEna != 0) ? vlim[0] : std::max(vlim[0], kVADrt_WMinFrac * wrtg);
  g.VADrt_WSpt = kVADrt_WSptGain * w;
}

void QTX_VADerating(QtxT1Step& t, const QtxGriMngCurSpt& c) {
  float vlim[5];
  std::memcpy(vlim, t.b->Work + kW_VADrt_Lim, sizeof vlim);
  QTX_VADrtLimits(t, c, t.g.Snap.PllInvOut.VolMagNom, vlim);
  std::memcpy(t.b->Work + kW_VADrt_Lim, vlim, sizeof vlim);
}

void QTX_CurSetpoints(QtxT1Step& t, QtxGriMngCurSpt& c) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const uint16_t feed = g.GriMngOut.GriMng_FeedMod;
  const int32_t cur = g.GriMng_CurMod;
  // The ride-through kind 0..4 (the step detector is not switched on, so
  // the combined state is the deadband chart's).
  const int32_t frt_st = g.Frt_Act;
  const bool f = frt_st == 0;
  const float amp_rtg = p.AmpRtg;
  // The ride-through currents and limits are dq (peak) currents: the
  // k-factor's "per unit of the rated current" and the per-unit pre-fault
  // currents turn into amperes on the peak rated current.
  const float amp_pk = p.AmpRtgPk;
  float vlim[5];
  std::memcpy(vlim, t.b->Work + kW_VADrt_Lim, sizeof vlim);
  // 1-2. The voltage of the previous step's filter and the reference currents.
  float vd, vq;
  step_voltage(t, vd, vq);
  c.AcCtl_VolDQFilIn[0] = vd;
  c.AcCtl_VolDQFilIn[1] = vq;
  const float vdf = c.VolDQFil_First ? vd : g.AcCtl_VolDQFil[0];
  const float vqf = c.VolDQFil_First ? vq : g.AcCtl_VolDQFil[1];
  c.VolDQUsed[0] = vdf;
  c.VolDQUsed[1] = vqf;
  const float n = 0.0015f * std::max(vdf * vdf + vqf * vqf, 15.0f);
  const float ps = g.VADrt_WSpt, qs = vlim[1] * 1.0f;
  g.AcCtl_AmpDQRef[0] = (ps * vdf + qs * vqf) / n;
  g.AcCtl_AmpDQRef[1] = (ps * vqf - qs * vdf) / n;
  // 3. The set-point currents.
  const float id = feed != 0 ? g.AcCtl_AmpDQRef[0] : amp_rtg;
  float iq = feed != 0 ? g.AcCtl_AmpDQRef[1] : 0.0f;
  if (g.GriMngOut.GriMng_DcCtlMod == 0 && p.VADrtPriMod != 0) {
    const float qmax = sqrt0(g.GriMng_AmpMax * g.GriMng_AmpMax - id * id);
    iq = lim(iq, -qmax, qmax);
  }
  // 4. The return ramp after a ride-through.
  if (g.FrtRet_Tmr < 4294967295u) ++g.FrtRet_Tmr;
  auto ramp_step = [&] {
    if (iq > c.FrtRet_AmpQ) {
      if (g.FrtRet_Dir == -1) {
        c.FrtRet_AmpQ = iq;
      } else {
        c.FrtRet_AmpQ += c.Frt_AmpQRis;
        g.FrtRet_Dir = 1;
      }
    } else if (g.FrtRet_Dir == 1) {
      c.FrtRet_AmpQ = iq;
    } else {
      c.FrtRet_AmpQ -= c.Frt_AmpQRis;
      g.FrtRet_Dir = -1;
    }
    for (int k = 0; k < 2; ++k) {
      float& a = g.FrtRet_AmpNs[k];
      const float st = g.FrtRet_AmpNsStep[k];
      if (st > std::fabs(a))
        a = 0.0f;
      else
        a -= sgn(a) * st;
    }
  };
  auto ret_reset = [&] {
    g.FrtRet_AmpNs[0] = g.FrtRet_AmpNs[1] = 0.0f;
    g.FrtRet_Dir = 0;
    g.FrtRet_Done = 1;
  };
  // A unit that does not feed has no ride-through to return from: the
  // chart starts again from its entry, so that the next feed-in takes the
  // set-points and not the current of a ride-through that a trip ended.
  if (feed == 0) c.FrtRet_St = 0;
  switch (c.FrtRet_St) {
    case 0:
      c.FrtRet_St = 3;
      g.FrtRet_Done = 1;
      g.FrtRet_AmpNs[0] = g.FrtRet_AmpNs[1] = 0.0f;
      g.FrtRet_Dir = 0;
      break;
    case 3:
      if (f) {
        c.FrtRet_St = 4;
        g.FrtRet_Done = 1;
      }
      break;
    case 4:
      if (!f) {
        c.FrtRet_St = 2;
        g.FrtRet_Done = 1;
      }
      break;
    case 2:
      if (f) {
        c.FrtRet_St = 1;
        c.FrtRet_AmpQ = c.Frt_AmpLimQPrev;
        g.FrtRet_AmpNs[0] = c.Frt_AmpNsPrev[0];
        g.FrtRet_AmpNs[1] = c.Frt_AmpNsPrev[1];
        g.FrtRet_Done = 0;
        g.FrtRet_Tmr = 0;
        const float r = std::fabs(c.FrtRet_AmpQ - iq) / c.Frt_AmpQRis;
        for (int k = 0; k < 2; ++k)
          g.FrtRet_AmpNsStep[k] = r > 1.0f ? std::fabs(g.FrtRet_AmpNs[k]) / r : c.Frt_AmpQRis;
        ramp_step();
      }
      break;
    default:
      if (c.Frt_AmpQRis >= std::fabs(c.FrtRet_AmpQ - iq) || g.FrtRet_Tmr >= 20000) {
        c.FrtRet_St = 4;
        ret_reset();
      } else if (!f) {
        c.FrtRet_St = 2;
        ret_reset();
      } else {
        ramp_step();
      }
      break;
  }
  // 5-7. The ride-through currents and their scaling.
  const float a = cur == 4 ? sqrt0(0.9025f - g.Frt_AmpDQ[0] * g.Frt_AmpDQ[0]) : 1.0f;
  const float* vns = g.Frt_VolNsSel;
  const float vps = g.Frt_VolPsSel[0];
  const float dv = std::max(std::max(std::hypot(vns[0], vns[1]), std::fabs(1.0f - vps)), 1.0e-6f);
  float k = 0.0f;
  if (frt_st == 1 || frt_st == 2) {
    QTX_LookupF(&k, c.Frt_KCrvLoAmp, dv, c.Frt_KCrvLoVol, 3);
    k /= dv;
  } else if (frt_st == 3 || frt_st == 4) {
    QTX_LookupF(&k, c.Frt_KCrvHiAmp, dv, c.Frt_KCrvHiVol, 3);
    k /= -dv;
  }
  g.Frt_K[0] = k;
  const float kn = c.Frt_NsGraSel == 1 ? c.Frt_NsGra : k;
  const float a0 = vns[1] * kn, a1 = -vns[0] * kn;
  const float qp = g.Frt_AmpDQ[1] - (1.0f - vps) * k;
  const float nd = -a0, nq = -a1;
  const float ca = nq + qp, cb = (qp - nq) * kSqrt3;
  const float m1 = nd * nd + ca * ca;
  const float m2 = ((-nd * kSqrt3 + ca) * (-nd * kSqrt3 + ca) + (nd - cb) * (nd - cb)) / 4.0f;
  const float m3 = ((nd + cb) * (nd + cb) + (ca + nd * kSqrt3) * (ca + nd * kSqrt3)) / 4.0f;
  const float mm = std::max(std::max(m1, m2), std::max(m3, 1.0e-10f));
  const float scale = lim(a / std::sqrt(mm), 1.0e-10f, 1.0f);
  g.Frt_AmpScale[0] = scale;
  g.Frt_NsAmpPu[0] = nd * scale;
  g.Frt_NsAmpPu[1] = nq * scale;
  // 8. The current limit.
  const float iva = g.GriMng_VAMax / (0.0015f * std::max(c.Frt_AmpVolRef, 15.0f) * 0.985f);
  const float ia = kAcCtl_AmpMaxVolEna == 1 && g.Frt_Act != 0 ? std::min(g.GriMng_AmpMax, iva) : g.GriMng_AmpMax;
  c.AcCtl_AmpMaxAct = g.Frt_Act != 0 && cur == 5 ? 0.01f * amp_pk : ia;
  const float ib = c.AcCtl_AmpMaxAct;
  // 9. The negative-sequence currents.
  const float base = g.Frt_Act != 0 && cur == 5 ? ib : amp_pk;
  g.Frt_AmpNs[0] = g.Frt_NsAmpPu[0] * base;
  g.Frt_AmpNs[1] = g.Frt_NsAmpPu[1] * base;
  const float ed = f ? g.FrtRet_AmpNs[0] : g.Frt_AmpNs[0];
  const float eq = f ? g.FrtRet_AmpNs[1] : g.Frt_AmpNs[1];
  // The values passed on are the fast task's negative-sequence d/q
  // setpoint, which it samples at its task-1 steps.
  const float ns[2] = {ed, eq};
  qtx_rec_field_put<QtxAmpRefIn>(t.b, offsetof(QtxAmpRefIn, AcCtl_AmpNsDQSptIn), ns);
  // 10. The ride-through positive-sequence currents.
  c.Frt_AmpLim[0] = g.Frt_AmpDQ[0] * amp_pk;
  c.Frt_AmpLim[1] = scale * qp * amp_pk;
  if (frt_st != 0) c.Frt_AmpLim[1] = lim(c.Frt_AmpLim[1], -c.Frt_AmpQLimAbs, c.Frt_AmpQLimAbs);
  // 11. The d and q currents.
  float d, q;
  if (f) {
    d = id;
    q = g.FrtRet_Done >= 1 ? iq : c.FrtRet_AmpQ;
  } else {
    d = c.Frt_AmpLim[0];
    q = c.Frt_AmpLim[1];
  }
  const float qc = lim(q, -ib, ib);
  // 12. The d magnitude limit: no phase current above the limit.
  const float tt = ib * ib - 0.75f * ed * ed - 0.25f * eq * eq + eq * qc - qc * qc;
  const float x = kSqrt3 * ed * qc - 0.8660254f * ed * eq;
  const float r1 = (ed - kSqrt3 * eq) / 2.0f + std::sqrt(std::max(tt + x, 1.0e-10f));
  const float r2 = (ed + kSqrt3 * eq) / 2.0f + std::sqrt(std::max(tt - x, 1.0e-10f));
  const float r3 = std::sqrt(std::max(ib * ib - (qc + eq) * (qc + eq), 1.0e-10f)) - ed;
  float dmax = std::min(r2, std::min(r1, r3));
  if (frt_st != 0) {
    const float dl = frt_st == 1 && id < 0.0f ? c.Frt_AmpDLimNeg : c.Frt_AmpDLimAbs;
    dmax = lim(dmax, -dl, dl);
  }
  // 13. The outputs and the d limit's target.
  float dd;
  if (feed == 3) {
    dd = std::fabs(d);
    c.AcCtl_AmpQSptIn = q;
  } else {
    dd = dmax;
    c.AcCtl_AmpQSptIn = qc;
  }
  const float target = cur == 6 && frt_st == 1 ? dd : std::min(dd, std::fabs(id));
  c.AmpDCut = target == dd ? 1 : 0;
  // 14. The d-limit chart.
  const int32_t gg = cur == 3 ? g.Frt_Act : frt_st;
  if (c.AmpDLim_St == 0) {
    c.AmpDLim_St = 1;
    c.AmpDLim = target;
  } else if (c.AmpDLim_St == 1) {
    c.AmpDLim = target;
    if (gg != 0) c.AmpDLim_St = 2;
  } else if (gg == 0 && (c.AmpDLim > ib - c.Frt_AmpDRis || c.AmpDLim >= target)) {
    c.AmpDLim_St = 1;
    c.AmpDLim = target;
  } else {
    c.AmpDLim = std::min(c.AmpDLim + c.Frt_AmpDRis, target);
    // The floor keeps some active current beside a q current that takes the
    // whole limit (0.1414 is what 99 % of the limit as q current leaves),
    // but never more than the active current the unit is asked for: at a low
    // power set point a floor above it held the unit above its set point
    // from the voltage's return to the end of the ride-through.
    if (feed != 2 && cur != 3) c.AmpDLim = std::max(c.AmpDLim, std::min(0.1414f * ib, std::fabs(id)));
    if (cur == 3 && gg != 0) c.AmpDLim = 0.01f * ib;
  }
  // 15. The signed d set-point.
  c.AcCtl_AmpDSptIn = c.AmpDLim * sgn(id);
}

}  // namespace korva
