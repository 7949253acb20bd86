// The current references of both sequences with the support currents and
// the high-dynamic gain chart; the dq current controllers and the voltage
// setpoints of both sequences for every control mode.
#include <cmath>

#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/qtx_tasks.hpp"

namespace korva {

namespace {

constexpr uint8_t kHdBoost = 1, kHdWatch = 2, kHdDelay = 3, kHdPause = 4, kHdActive = 8;

// The sequence total of a control mode: setpoint s, correction c, feedback
// m and the current controller's voltage v.
void mode_total(int32_t mode, const float* s, const float* c, const float* m, const float* v, float& d, float& q) {
  switch (mode) {
    case 2:
      d = s[0], q = s[1];
      break;
    case 3:
    case 6:
    case 7:
      d = s[0] + c[0], q = s[1] + c[1];
      break;
    case 4:
      d = m[0], q = m[1];
      break;
    case 5:
      d = m[0] + v[0], q = m[1] + v[1];
      break;
    default:  // 0, 1, 8 and above
      d = q = 0.0f;
      break;
  }
}

}  // namespace

void QTX_AmpRefStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxAmpRefWork& r = s.ar;
  const QtxAmpRefIn& in = s.arIn;
  if (qtx_get<uint16_t>(s.b, kRec_RateCnt1) == 1) {
    r.AcCtl_AmpQSptSmp = s.h.AcCtl_AmpQSptIn;
    r.AcCtl_AmpNsDQSptSmp[0] = in.AcCtl_AmpNsDQSptIn[0];
    r.AcCtl_AmpNsDQSptSmp[1] = in.AcCtl_AmpNsDQSptIn[1];
  }
  const uint16_t sel = w.In.AcCtl_AmpSptSel;
  // 1: the support currents. The support impedances and the frequency may
  // be 0 (the inverter record is zeros while the inverter is off): each
  // divisor keeps at least 1e-9 of magnitude.
  if (sel == 2) {
    const QtxPllOut& pll = s.a.PllInvOut;
    const float om = kQtx2Pi * pll.HzFil;
    const float wC = om * qtx_get<float>(s.b, kCmd_CapacSpt);
    const float R = qtx_divisor_floor(qtx_get<float>(s.b, kCmd_RisSpt));
    const float wL = qtx_divisor_floor(om * qtx_get<float>(s.b, kCmd_InducSpt));
    const float Vd = pll.VolPsDQ[0], Nd = pll.VolNsDQ[0], Nq = pll.VolNsDQ[1];
    r.AcCtl_SptAmpPsD = -(Vd / R);
    r.AcCtl_SptAmpPsQ = Vd / wL - wC * Vd;
    r.AcCtl_SptAmpNsD = (wC * Nq - Nd / R) - Nq / wL;
    r.AcCtl_SptAmpNsQ = (Nd / wL - Nq / R) - wC * Nd;
  }
  // 2, 3: the positive-sequence references and measurements.
  switch (sel) {
    case 0:
      w.AcCtl_AmpPsDSpt = w.Dcs_AmpDRefTot;
      w.AcCtl_AmpPsQSpt = r.AcCtl_AmpQSptSmp;
      break;
    case 1:
      w.AcCtl_AmpPsDSpt = in.AcCtl_AmpPsDQSptGm[0];
      w.AcCtl_AmpPsQSpt = in.AcCtl_AmpPsDQSptGm[1];
      break;
    case 2:
      w.AcCtl_AmpPsDSpt = r.AcCtl_SptAmpPsD;
      w.AcCtl_AmpPsQSpt = r.AcCtl_SptAmpPsQ;
      break;
    default:
      w.AcCtl_AmpPsDSpt = w.Dcs_AmpDRefTot;
      w.AcCtl_AmpPsQSpt = in.AcCtl_AmpPsDQSptGm[1];
      break;
  }
  w.AcCtl_AmpPsDMeas = w.AmpGri_PsDQ[0];
  w.AcCtl_AmpPsQMeas = w.AmpGri_PsDQ[1];
  // 4: the high-dynamic gain chart on task 3's settings: its threshold,
  // its gains and its three dwell times (value pairs, read through their
  // index bytes).
  const QtxTask3Gains& g = s.t3g;
  const float kpN = g.AcCtl_AmpDQGain[0], kiN = w.AcCtl_AmpDQKiEff;
  const auto steps = [](const QtxPairI32& p) { return static_cast<uint32_t>(p.Slot[p.Idx & 1u]); };
  float kp = kpN, ki = kiN;
  const bool ena = w.In.AcCtl_HiDynReq != 0 && s.b->par.AcCtl_HiDynMod == SWITCH_STT_ENABLE;
  const QtxBlk blk = qtx_block(r.HiDynRan, ena);
  if (blk == QtxBlk::Enter) {
    r.HiDynCnt = 0;
    r.HiDynChart = 0;
  }
  if (blk == QtxBlk::Enter || blk == QtxBlk::Run) {
    if (r.HiDynCnt != 4294967295u) ++r.HiDynCnt;
    bool boost = false;
    if (!(r.HiDynChart & kHdActive)) {
      r.HiDynChart = kHdActive | kHdWatch;
    } else {
      switch (r.HiDynChart & 7u) {
        case kHdBoost:
          if (r.HiDynCnt < steps(g.AcCtl_HiDynWaitCnt2Pair)) {
            boost = true;
          } else {
            r.HiDynChart = kHdActive | kHdPause;
            r.HiDynCnt = 0;
          }
          break;
        case kHdWatch: {
          const float err = static_cast<float>(
              std::fabs(static_cast<double>(w.AcCtl_AmpPsDSpt) - static_cast<double>(w.AcCtl_AmpPsDMeas)));
          if (err >= g.AcCtl_HiDynDifLimOut) {
            r.HiDynChart = kHdActive | kHdDelay;
            r.HiDynCnt = 0;
          }
          break;
        }
        case kHdDelay:
          if (r.HiDynCnt >= steps(g.AcCtl_HiDynWaitCnt1Pair)) {
            r.HiDynChart = kHdActive | kHdBoost;
            r.HiDynCnt = 0;
            boost = true;
          }
          break;
        default:  // the pause, and a state 0 of an active chart
          if (r.HiDynCnt >= steps(g.AcCtl_HiDynWaitCnt3Pair)) r.HiDynChart = kHdActive | kHdWatch;
          break;
      }
    }
    if (boost) {
      kp = g.AcCtl_HiDynKpOut;
      ki = g.AcCtl_HiDynKiTs;
    }
  }
  w.AcCtl_AmpDQKpAct = kp;
  w.AcCtl_AmpDQKiAct = ki;
}

void QTX_AmpDQCtlStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxAmpDQCtlWork& c = s.cc;
  QtxVolNsDQWork& vn = s.vn;
  const QtxFastHandOver& in = w.In;
  const QtxTask3Gains& g = s.t3g;
  const int32_t mode = in.GriMng_OpMod;
  // The filter's constants and the controllers' gain sets (kp, ki per step,
  // anti-windup, reference filter) as task 3 computed them; the current
  // controllers' output limit is a setting.
  const float X = g.Hw_SfReact, R = g.Hw_SfRisOut, R0 = g.Hw_SfRisLoAmpOut, L = s.b->par.AcCtl_VolCtlLim;
  const float* ka = g.AcCtl_AmpDQGain;
  const float* kv = g.AcCtl_VolDQGain;
  // 1: the positive-sequence current controller.
  switch (qtx_block(c.PsRan, mode == 5)) {
    case QtxBlk::Enter:
      c.PsDone = 0;
      c.PsFil[0] = c.PsFil[1] = c.PsInt[0] = c.PsInt[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float id = w.AcCtl_AmpPsDSpt, iq = w.AcCtl_AmpPsQSpt;
      c.PsRef[0] = id;
      c.PsRef[1] = iq;
      const float ri = (R0 - R) / ((id * id + iq * iq) * g.Hw_SfRisCompOut + 1.0f) + R;
      const float meas[2] = {w.AcCtl_AmpPsDMeas, w.AcCtl_AmpPsQMeas};
      float u[2];
      QTX_DQPi(c.PsRef, meas, c.PsFil, c.PsInt, u, c.PsDone, w.AcCtl_AmpDQKpAct, w.AcCtl_AmpDQKiAct, ka[2], ka[3], L);
      const float ra = g.Hw_SfImpSin, rb = g.Hw_SfImpCos;
      w.AcCtl_AmpDQCtlVol[0] = ri * id - X * iq - ra * u[1] + rb * u[0];
      w.AcCtl_AmpDQCtlVol[1] = X * id + ri * iq + ra * u[0] + rb * u[1];
      w.AcCtl_AmpDQCtlOut[0] = u[0];
      w.AcCtl_AmpDQCtlOut[1] = u[1];
      break;
    }
    case QtxBlk::Leave:
      w.AcCtl_AmpDQCtlVol[0] = w.AcCtl_AmpDQCtlVol[1] = 0.0f;
      c.PsRef[0] = c.PsRef[1] = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 2: the positive-sequence total.
  const QtxVolDQWork& vd = s.vd;
  const float psSpt[2] = {w.GriForm_VolPsDSpt, w.GriForm_VolPsQSpt};
  mode_total(mode, psSpt, vd.AcCtl_VolDQCorr, vd.AcCtl_VolDQMeas, w.AcCtl_AmpDQCtlVol, c.AcCtl_VolPsDRef,
             c.AcCtl_VolPsQRef);
  // 3: the negative-sequence voltage setpoints (the limit controllers'
  // outputs, or the ride-through test's pair while it runs).
  if (in.FrtTest_Ena) {
    w.GriForm_VolNsDSpt = s.ft.FrtTest_VolOut[2];
    w.GriForm_VolNsQSpt = s.ft.FrtTest_VolOut[3];
  } else {
    w.GriForm_VolNsDSpt = in.GriForm_VolNsGain * w.GriForm_AmpNsQCor;
    w.GriForm_VolNsQSpt = w.GriForm_AmpNsDCor * in.GriForm_VolNsGain;
  }
  // 4: its feedback.
  const float* nsMeas = mode == 4 ? s.griMon.VolNsDQ : w.ActDmp_VolNsDQ;
  vn.AcCtl_VolNsDQMeas[0] = nsMeas[0];
  vn.AcCtl_VolNsDQMeas[1] = nsMeas[1];
  // 5: the negative-sequence dq voltage controller.
  const float nsSpt[2] = {w.GriForm_VolNsDSpt, w.GriForm_VolNsQSpt};
  switch (qtx_block(vn.CtlRan, (mode == 3 || mode == 6 || mode == 7) && w.AcCtl_VolNsDQCtlEna != 0)) {
    case QtxBlk::Enter:
      vn.SptFilDone = 0;
      vn.SptFil[0] = vn.SptFil[1] = vn.Int[0] = vn.Int[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run:
      QTX_DQPi(nsSpt, vn.AcCtl_VolNsDQMeas, vn.SptFil, vn.Int, vn.AcCtl_VolNsDQCorr, vn.SptFilDone, kv[0], kv[1], kv[2],
               1.0f, s.b->par.AcCtl_VolDQOutLim);
      break;
    case QtxBlk::Leave:
      vn.AcCtl_VolNsDQCorr[0] = vn.AcCtl_VolNsDQCorr[1] = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 6: the negative-sequence references and measurements.
  const QtxAmpRefWork& r = s.ar;
  switch (in.AcCtl_AmpSptSel) {
    case 0:
      w.AcCtl_AmpNsDSpt = r.AcCtl_AmpNsDQSptSmp[0];
      w.AcCtl_AmpNsQSpt = r.AcCtl_AmpNsDQSptSmp[1];
      break;
    case 2:
      w.AcCtl_AmpNsDSpt = r.AcCtl_SptAmpNsD;
      w.AcCtl_AmpNsQSpt = r.AcCtl_SptAmpNsQ;
      break;
    default:  // 1 and the mixed selectors
      w.AcCtl_AmpNsDSpt = s.arIn.AcCtl_AmpNsDQSptGm[0];
      w.AcCtl_AmpNsQSpt = s.arIn.AcCtl_AmpNsDQSptGm[1];
      break;
  }
  w.AcCtl_AmpNsDMeas = w.AmpGri_NsDQ[0];
  w.AcCtl_AmpNsQMeas = w.AmpGri_NsDQ[1];
  // 7: the negative-sequence current controller (constant resistance,
  // fixed rotation).
  switch (qtx_block(c.NsRan, mode == 5 && w.AcCtl_AmpNsDQCtlEna != 0)) {
    case QtxBlk::Enter:
      c.NsDone = 0;
      c.NsFil[0] = c.NsFil[1] = c.NsInt[0] = c.NsInt[1] = 0.0f;
      [[fallthrough]];
    case QtxBlk::Run: {
      const float ref[2] = {w.AcCtl_AmpNsDSpt, w.AcCtl_AmpNsQSpt};
      const float meas[2] = {w.AcCtl_AmpNsDMeas, w.AcCtl_AmpNsQMeas};
      float* u = c.AcCtl_AmpNsDQCtlOut;
      QTX_DQPi(ref, meas, c.NsFil, c.NsInt, u, c.NsDone, ka[0], w.AcCtl_AmpDQKiEff, ka[2], ka[3], L);
      c.AcCtl_AmpNsDQCtlVol[0] = R * ref[0] - X * ref[1] - u[1];
      c.AcCtl_AmpNsDQCtlVol[1] = X * ref[0] + R * ref[1] + u[0];
      break;
    }
    case QtxBlk::Leave:
      c.AcCtl_AmpNsDQCtlVol[0] = c.AcCtl_AmpNsDQCtlVol[1] = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
  // 8: the negative-sequence total.
  switch (qtx_block(c.NsTotRan, w.AcCtl_VolNsDQCtlEna != 0 || w.AcCtl_AmpNsDQCtlEna != 0)) {
    case QtxBlk::Enter:
    case QtxBlk::Run:
      mode_total(mode, nsSpt, vn.AcCtl_VolNsDQCorr, vn.AcCtl_VolNsDQMeas, c.AcCtl_AmpNsDQCtlVol, c.AcCtl_VolNsDRef,
                 c.AcCtl_VolNsQRef);
      break;
    case QtxBlk::Leave:
      c.AcCtl_VolNsDRef = c.AcCtl_VolNsQRef = 0.0f;
      break;
    case QtxBlk::Off:
      break;
  }
}

}  // namespace korva
