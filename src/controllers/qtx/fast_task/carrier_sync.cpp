// The carrier synchronisation to the grid: the window-length chart, the
// step-locked angle generator and the PI loop on the carrier period (run
// while the chart has engaged it), and the chart itself, which the grid
// loop's chart runs in its Locked state.
#include <cmath>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

// The selector word value that engages the synchronisation.
constexpr int16_t kPll_Nsp_SyncSel = 1;

// Guards the cast: converting a negative, NaN or too large float to uint16_t is undefined in C++.
// NaN and negatives give 0, 65536 and above give 65535, and the rest is truncated.
inline uint16_t sat16(float x) {
  if (!(x == x) || x < 0.0f) return 0;
  if (x >= 65536.0f) return 65535;
  return static_cast<uint16_t>(x);
}

// Shortens the window by r pulses and stretches the angle step so that length times step still
// spans PwmPlsNum times PwmPlsAng. With PwmPlsNum 200 and r 4 the window is 196 steps and each
// step grows by 200/196.
void set_window(QtxFastWork& w, const QtxFastHandOver& in, float r) {
  const float n0 = in.PwmPlsNum;
  if (r == 0.0f) {
    w.Nsp_WinLen = sat16(n0);
    w.Nsp_AngStep = in.PwmPlsAng;
  } else {
    w.Nsp_WinLen = sat16(n0 - r);
    w.Nsp_AngStep = in.PwmPlsAng * n0 / static_cast<float>(w.Nsp_WinLen);
  }
}

// States 1 to 4 take 0, 4, 8 and 10 pulses off the window; 5, 6 and 7 keep the window of 2, 3 and
// 4 while the frequency has dropped. The chart moves one state per call, so df = 7 needs three
// steps from 1 to 4. The gap between thresholds (up at 3, down at 2.5) and the dwell prevent
// toggling.
void window_chart(QtxFastWork& w, QtxFastSyncWork& y, const QtxFastHandOver& in, float df) {
  if (!y.Nsp_WinDone) {
    y.Nsp_WinDone = 1;
    y.Nsp_WinSt = 1;
    set_window(w, in, 0.0f);
    return;
  }
  auto go = [&](uint8_t st, float r) {
    y.Nsp_WinSt = st;
    set_window(w, in, r);
  };
  // Leaves length and step untouched and restarts the dwell. The caller counts before it runs the
  // chart, so the shorter window lasts 3000 more steps unless df recovers first.
  auto hold = [&](uint8_t st) {
    y.Nsp_WinSt = st;
    w.Nsp_WinDwell = 0;
  };
  switch (y.Nsp_WinSt) {
    case 1: df > 3.0f ? go(2, 4.0f) : go(1, 0.0f); break;
    case 2: df < 2.5f ? hold(5) : (df > 5.0f ? go(3, 8.0f) : go(2, 4.0f)); break;
    case 3: df < 4.0f ? hold(6) : (df > 6.0f ? go(4, 10.0f) : go(3, 8.0f)); break;
    case 4: df < 5.0f ? hold(7) : go(4, 10.0f); break;
    case 5:
      if (df >= 2.5f) go(2, 4.0f);
      else if (w.Nsp_WinDwell >= 3000) go(1, 0.0f);
      break;
    case 6:
      if (df >= 4.0f) go(3, 8.0f);
      else if (w.Nsp_WinDwell >= 3000) go(2, 4.0f);
      break;
    case 7:
      if (df >= 5.0f) go(4, 10.0f);
      else if (w.Nsp_WinDwell >= 3000) go(3, 8.0f);
      break;
    default: break;
  }
}

// Step, length and frequency change together and only where a window starts; a change inside a
// running window would make its steps miss the full span.
void reload(QtxFastWork& w, QtxFastSyncWork& y) {
  y.Nsp_AngStepAct = y.Nsp_AngStepSel;
  w.Nsp_WinLenAct = y.Nsp_WinLenSel;
  y.Nsp_WinHzAct = y.Nsp_WinHzSel;
}

}  // namespace

void QTX_NspBlockStep(QtxFastStep& s) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  QtxInstanceBlock* b = s.b;
  const QtxFastHandOver& in = w.In;
  // Written as a negated comparison so that NaN counts as not engaged. The exit values, nominal
  // period and ratio 1, are put out once, in the first step after the engagement ends.
  if (!(w.Nsp_Eng > 0.0f)) {
    if (y.Nsp_BlkRan) {
      qtx_work_put<float>(b, kW_Nsp_Prd, kQtxNomPrd);
      qtx_work_put<float>(b, kW_Nsp_PrdFilPub, kQtxNomPrd);
      y.Nsp_ErrAbsSum = 0.0f;
      w.Nsp_VolPs[0] = w.Nsp_VolPs[1] = 0.0f;
      y.Nsp_Hz = 0.0f;
      qtx_work_put<float>(b, kW_Nsp_PrdRto, 1.0f);
      y.Nsp_AngOut = 0.0f;
      y.Nsp_BlkRan = 0;
    }
    return;
  }
  const bool first = !y.Nsp_BlkRan;
  if (first) {
    w.Nsp_VolPs[0] = w.Nsp_VolPs[1] = w.Nsp_VolNs[0] = w.Nsp_VolNs[1] = 0.0f;
    y.Nsp_PrdInt = y.Nsp_PrdSat = y.Nsp_PrdDly = 0.0f;
    y.Nsp_Ang = y.Nsp_AngDly = 0.0f;
    w.Nsp_AngIdx = 0;
    y.Nsp_WinDone = y.Nsp_GenDone = y.Nsp_RingDone = 0;
    w.Nsp_PrdFil = 0.0;
    y.Nsp_BlkRan = 1;
  }
  // 1, 2
  const float alpha = (s.va - (s.vb + s.vc) * 0.5f) * kQtxTwoThirds;
  // With va = 1 and vb = vc = -0.5 this pair gives alpha = 1 and beta = 0, so the amplitude is
  // kept.
  const float beta = (s.vb - s.vc) * kQtxInvSqrt3;
  const float df = y.GriMonCore.Hz - b->par.HzRtg;
  if (w.Nsp_WinDwell != 65535) ++w.Nsp_WinDwell;
  // 3, 4
  window_chart(w, y, in, df);
  y.Nsp_WinLenSel = w.Nsp_WinLen;
  y.Nsp_AngStepSel = w.Nsp_AngStep;
  y.Nsp_WinHzSel = (1.0f / static_cast<float>(w.Nsp_WinLen)) / kQtxTs;
  // 5: the step-locked angle.
  if (!y.Nsp_GenDone) {
    y.Nsp_GenDone = 1;
    float q;
    // Runs once per engagement, from the angle that QTX_NspChart captured; the limits it returns
    // are where the generator wraps later.
    QTX_AngleStepAlign(w.Nsp_AngStart[0], y.Nsp_AngStepSel, &y.Nsp_Ang, &y.Nsp_AngMin, &y.Nsp_AngMax, &q);
    w.Nsp_AngIdx = sat16(q);
    y.Nsp_AngStepAct = y.Nsp_AngStepSel;
    w.Nsp_WinLenAct = y.Nsp_WinLenSel;
    y.Nsp_WinHzAct = y.Nsp_WinHzSel;
  } else if (w.GriMonPll.In.Pll_PhsSeq >= 1) {
    // The index runs from 0 to Nsp_WinLenAct - 1: with 196 steps, index 195 is followed by 0 and
    // the minimum angle, and the newly selected window takes over.
    if (w.Nsp_AngIdx + 1 < w.Nsp_WinLenAct) {
      y.Nsp_Ang += y.Nsp_AngStepAct;
      if (w.Nsp_AngIdx != 65535) ++w.Nsp_AngIdx;
    } else {
      y.Nsp_Ang = y.Nsp_AngMin;
      w.Nsp_AngIdx = 0;
      reload(w, y);
    }
  } else {
    if (w.Nsp_AngIdx > 0) {
      y.Nsp_Ang -= y.Nsp_AngStepAct;
      --w.Nsp_AngIdx;
    } else {
      // Counting down, the new window starts at its far end, so the selected step and length are
      // used here, before reload makes them the active ones.
      y.Nsp_Ang = y.Nsp_AngMax - y.Nsp_AngStepSel;
      w.Nsp_AngIdx = sat16(static_cast<float>(y.Nsp_WinLenSel) - 1.0f);
      reload(w, y);
    }
  }
  // 6, 7: the positive sequence at the generator's angle of the previous step.
  const float th = first ? y.Nsp_Ang : y.Nsp_AngDly;
  const float s1 = std::sin(th), c1 = std::cos(th);
  // Cosine and sine of the double angle. The opposite sequence appears in this frame at twice the
  // angle, so its filtered value from the previous step is turned by it and subtracted.
  const float c2 = 2.0f * c1 * c1 - 1.0f, s2 = 2.0f * s1 * c1;
  const float pd = first ? w.Nsp_VolPsStart[0] : w.Nsp_VolPs[0];
  const float pq = first ? w.Nsp_VolPsStart[1] : w.Nsp_VolPs[1];
  const float nd = first ? 0.0f : w.Nsp_VolNs[0];
  const float nq = first ? 0.0f : w.Nsp_VolNs[1];
  const float d = alpha * c1 + beta * s1 - (nd * c2 + nq * s2);
  const float q = beta * c1 - alpha * s1 - (nq * c2 - nd * s2);
  // 8
  float a = std::fabs(pd);
  // The floor of 100 keeps the error finite when the voltage collapses, and the negated test also
  // catches NaN. With both offsets 0, q = 10 and pd = 20 give 0.1 instead of 0.5.
  if (!(a > 100.0f)) a = 100.0f;
  const float e = (y.Nsp_Ofs + q) / a + b->par.Pll_Nsp_VolQNomOfs;
  y.Nsp_Err = e > 0.5f ? 0.5f : (e < -0.5f ? -0.5f : e);
  // 9: the loop on the carrier period.
  const float sgn = w.GriMonPll.In.Pll_PhsSeq >= 1 ? 1.0f : -1.0f;
  // The angle step is fixed within a window, so the loop corrects through the period: for a
  // sequence of 1 or more a positive error lowers it, for the other direction it raises it.
  const float x = -sgn * y.Nsp_Err;
  // The integrator takes over the handed-over period in the first step, so the loop starts without
  // a jump.
  const float integ = first ? in.PwmPrdCnt : y.Nsp_PrdInt;
  const float u = in.PwmPll_Kp * x + integ;
  const float hi = qtx_work_get<float>(b, kW_Nsp_PrdMax), lo = qtx_work_get<float>(b, kW_Nsp_PrdMin);
  y.Nsp_PrdSat = u > hi ? hi : (u < lo ? lo : u);
  // 10, 11
  y.Nsp_Hz = 1e8f / (std::floor(integ) * in.PwmPlsNum);
  qtx_work_put<float>(b, kW_Nsp_PrdRto, (first ? kQtxNomPrd : y.Nsp_PrdDly) / kQtxNomPrd);
  const float prd = std::floor(y.Nsp_PrdSat);
  qtx_work_put<float>(b, kW_Nsp_Prd, prd);
  // The filter starts from its start value 16666.
  const double yf = first ? 16666.0 : w.Nsp_PrdFil;
  qtx_work_put<float>(b, kW_Nsp_PrdFilPub, static_cast<float>(yf));
  // 12: the ring of the unclamped errors.
  qtx_err_ring(w.Nsp_ErrAbsRing, w.Nsp_ErrAbsIdx, y.Nsp_ErrAbsSum, y.Nsp_RingDone, std::fabs(e));
  y.Nsp_AngOut = y.Nsp_Ang;
  // 13
  const float k = in.Pll_Inv_VolDQFilCoefB;
  // The states are written last since everything above needs the previous step's values. The
  // negative sequence below likewise uses the copies pd and pq, not the values just stored.
  w.Nsp_VolPs[0] = pd + k * (d - pd);
  w.Nsp_VolPs[1] = pq + k * (q - pq);
  y.Nsp_AngDly = y.Nsp_Ang;
  w.Nsp_VolNs[0] = nd + k * ((alpha * c1 - beta * s1) - (pd * c2 - pq * s2) - nd);
  w.Nsp_VolNs[1] = nq + k * ((alpha * s1 + beta * c1) - (pd * s2 + pq * c2) - nq);
  // The part of u cut off by the limits is fed back through PwmPll_GainInv, so the integrator does
  // not wind up at a limit; within the limits the term is 0.
  y.Nsp_PrdInt = integ + (x - (u - y.Nsp_PrdSat) * in.PwmPll_GainInv) * in.PwmPll_Ki;
  y.Nsp_PrdDly = prd;
  w.Nsp_PrdFil = (static_cast<double>(y.Nsp_PrdSat) - yf) * in.Nsp_PrdFilCoef + yf;
}

// Top state 1 is off, 2 locked and 3 engaging. Engaging starts in sub-state 2 (error too large),
// passes 3 (error must stay small) and 1 (voltage check), and then locks. Nsp_EngOut stays 1 in 2
// and 3, so the period loop keeps running through a relock.
void QTX_NspChart(QtxFastStep& s, const QtxPllOut& r) {
  QtxFastWork& w = s.w;
  QtxFastSyncWork& y = s.y;
  const QtxParameters& par = s.b->par;
  const float vr = par.VolRtg;
  // QTX_NspBlockStep takes these values over in its first step; a capture while it already runs
  // does not move its angle.
  auto capture = [&]() {
    w.Nsp_AngStart[0] = r.AngPsRad;
    w.Nsp_VolPsStart[0] = r.VolPsDQ[0];
    w.Nsp_VolPsStart[1] = r.VolPsDQ[1];
    y.Nsp_EngOut = 1.0f;
  };
  auto engage = [&]() {
    y.Nsp_ChartTop = 3;
    y.Nsp_ChartSub = 2;
    w.Nsp_Tmr = 0;
    y.Nsp_St = 2;
    capture();
  };
  auto off = [&]() {
    y.Nsp_ChartSub = 0;
    y.Nsp_ChartTop = 1;
    y.Nsp_St = 1;
    y.Nsp_EngOut = 0.0f;
  };
  switch (y.Nsp_ChartTop) {
    case 1:
      y.Nsp_St = 1;
      y.Nsp_EngOut = 0.0f;
      if (par.Pll_Nsp_Mod != 0 && w.MeasSyncSel == kPll_Nsp_SyncSel) engage();
      break;
    case 2:
      y.Nsp_St = 3;
      // Loss of lock is tested before the mode, so with mode 0 and a large error the chart goes to
      // 3 first and switches off one step later.
      if (y.Nsp_ErrAbsSum >= 60.0f || w.Nsp_VolPs[0] <= -0.05f * vr) engage();
      else if (par.Pll_Nsp_Mod == 0) off();
      break;
    case 3:
      y.Nsp_St = 2;
      // An attempt that does not lock in time ends in the off state, which may engage again in the
      // next step with a fresh capture and timer.
      if (w.Nsp_Tmr >= 30000u || par.Pll_Nsp_Mod == 0) {
        off();
        break;
      }
      switch (y.Nsp_ChartSub) {
        case 1:
          if (y.Nsp_ErrAbsSum >= 3.0f) {
            y.Nsp_ChartSub = 2;
            capture();
          } else if (w.Nsp_VolPs[0] > 0.1f * vr) {
            y.Nsp_ChartSub = 0;
            y.Nsp_ChartTop = 2;
            y.Nsp_St = 3;
          }
          break;
        case 2:
          y.Nsp_EngOut = 1.0f;
          if (y.Nsp_ErrAbsSum < 3.0f) {
            y.Nsp_ChartSub = 3;
            w.GriMonPll.Pll_SrchTmr = 0;
          }
          break;
        case 3:
          // The error sum must stay below 3 until the timer reaches 600; one larger value sends
          // the chart back to sub-state 2, which clears the timer on its next pass.
          if (w.GriMonPll.Pll_SrchTmr < 600u) {
            if (y.Nsp_ErrAbsSum >= 3.0f) {
              y.Nsp_ChartSub = 2;
              capture();
            }
          } else {
            y.Nsp_ChartSub = 1;
          }
          break;
        default: break;
      }
      break;
    default: break;
  }
}

// The window mode words: latched while the synchronisation of the previous
// step engages; the mode word is published one step after its latch, the
// configuration word in the step of its latch.
void QTX_NspWinModStep(QtxFastStep& s) {
  QtxInvAmpWork& a = s.a;
  // Copied before the latch is refreshed, which gives the one-step delay. While not engaged both
  // latches hold their last words.
  a.Nsp_WinModOut = a.Nsp_WinModLatch;
  if (s.w.Nsp_Eng > 0.0f) {
    // Task 3's window mode: 2 with the reduced pulse numbers, else 1.
    a.Nsp_WinModLatch = static_cast<uint16_t>(
        qtx_work_get<int32_t>(s.b, kQtxAlloc[kRecTask3Coef].off + offsetof(QtxTask3Coef, PwmPlsSel)));
    a.Nsp_WinCfgLatch = s.h.Nsp_WinCfg;
  }
  a.Nsp_WinCfgOut = a.Nsp_WinCfgLatch;
}

}  // namespace korva
