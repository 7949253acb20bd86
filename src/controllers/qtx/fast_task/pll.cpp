// The sequence-decoupled phase-locked loop of the fast task (one design for
// the grid-monitoring and the inverter loop), its record and its
// supervision chart.
#include <cmath>
#include <cstring>

#include "controllers/qtx/fast_task/fast_task.hpp"

namespace korva {

namespace {

// With equal bounds every number returns that bound, which lets the chart pin the loop frequency;
// a NaN passes through unchanged.
inline float clamp_hi_first(float x, float lo, float hi) {
  if (x > hi) return hi;
  if (x < lo) return lo;
  return x;
}

}  // namespace

// One step of the loop: the voltages are demodulated with the sine and cosine left by the previous
// step, the normalised q error drives a PI to a frequency, and integrating that gives the angle
// for the next step.
void QTX_PllCore(QtxPllState& st, const QtxPllCoef& k, QtxPllCoreOut& o, float va, float vb, float vc,
                 float pwmPrdRto, float volDrop) {
  if (st.In.Pll_RunEna == 0) {
    if (st.Pll_CoreRan) {
      std::memset(&o, 0, sizeof o);
      if (st.Pll_HzFilRan) st.Pll_HzFilSt = 0.0;
      st.Pll_HzFilRan = 0;
      st.Pll_CoreRan = 0;
    }
    return;
  }
  if (!st.Pll_CoreRan) {
    // Enable: every state from zero, the ring to be cleared.
    st.Pll_AngFirst = st.Pll_HzIntFirst = st.Pll_AngIntFirst = 1;
    // Sine and cosine both zero make c2 = -1 and s2 = 0, so on the first step d and q equal the
    // filters' start value and the measured voltages have no influence yet.
    st.Pll_AngSC[0] = st.Pll_AngSC[1] = 0.0f;
    st.Pll_VolNsFil[0] = st.Pll_VolNsFil[1] = 0.0f;
    st.Pll_VolPsFil[0] = st.Pll_VolPsFil[1] = 0.0f;
    st.Pll_HzInt = 0.0f;
    st.Pll_AngInt = 0.0f;
    st.Pll_RingFirst = 0;
    st.Pll_CoreRan = 1;
  }
  // 1-3
  const float alpha = (va - (vb + vc) * 0.5f) * kQtxTwoThirds;
  const float beta = (vb - vc) * kQtxInvSqrt3;
  const float s1 = st.Pll_AngSC[0], c1 = st.Pll_AngSC[1];
  float nd = st.Pll_VolNsFil[0], nq = st.Pll_VolNsFil[1];
  float pd = st.Pll_VolPsFil[0], pq = st.Pll_VolPsFil[1];
  if (st.Pll_AngFirst) nd = nq = pd = pq = k.Pll_SeqFilInit;
  const float c2 = 2.0f * c1 * c1 - 1.0f;
  const float s2 = 2.0f * s1 * c1;
  // 4, 5
  const float d = alpha * c1 + beta * s1 - (nd * c2 + nq * s2);
  // The negative sequence turns at twice the grid angle in this frame; subtracting its filtered
  // estimate keeps that ripple out of the phase error.
  const float q = beta * c1 - alpha * s1 - (nq * c2 - nd * s2);
  float a = std::fabs(pd);
  // The floor bounds the gain at low voltage: q = 5 with pd = 50 gives an error of 0.05, not 0.1.
  // The negated test also replaces a NaN.
  if (!(a > 100.0f)) a = 100.0f;
  const float e = q / a;
  // 6: the ring of the last 60 absolute errors.
  qtx_err_ring(st.Pll_ErrAbsRing, st.Pll_ErrAbsIdx, st.Pll_ErrAbsSum, st.Pll_RingFirst, std::fabs(e));
  // 7
  o.VolMagRaw = static_cast<float>(std::sqrt(static_cast<double>(d * d + q * q)));
  o.VolMag = static_cast<float>(std::sqrt(static_cast<double>(pd * pd + pq * pq)));
  // 8
  const float integ = st.Pll_HzIntFirst ? k.Pll_HzInit : st.Pll_HzInt;
  const float f = clamp_hi_first(integ, st.In.Pll_HzMin, st.In.Pll_HzMax);
  // 9: the frequency filter, in double precision.
  if (st.In.Pll_HzFilEna != 0) {
    if (!st.Pll_HzFilRan) {
      st.Pll_HzFilSt = 0.0;
      st.Pll_HzFilFirst = 1;
      st.Pll_HzFilRan = 1;
    }
    // Seeding with f makes the first filtered value equal f, so enabling the filter causes no
    // jump.
    const double y = st.Pll_HzFilFirst ? static_cast<double>(f) : st.Pll_HzFilSt;
    st.Pll_HzFilSt = (static_cast<double>(f) - y) * k.Pll_HzFilCoef + y;
    st.Pll_HzFilFirst = 0;
  } else if (st.Pll_HzFilRan) {
    st.Pll_HzFilSt = 0.0;
    st.Pll_HzFilRan = 0;
  }
  // 10, 11
  const float angOfs = volDrop / a;
  float hzFil, lim;
  if (st.In.Pll_HzFilEna >= 1) {
    hzFil = static_cast<float>(st.Pll_HzFilSt);
    lim = k.Pll_ErrLim;
  } else {
    hzFil = f;
    // The chart enables the filter at lock, so while it searches the loop has this wide limit and
    // can pull in on large errors.
    lim = 1000.0f;
  }
  // 12-14: PI with back-calculation.
  float el = e;
  if (e > lim) el = lim;
  else if (e < -lim) el = -lim;
  const float u = k.Pll_Kp * el + integ;
  const float usat = clamp_hi_first(u, st.In.Pll_HzMin, st.In.Pll_HzMax);
  // The excess over the limits is fed back against the error: u = 75 with a limit of 70 takes 5 *
  // Pll_Kaw from el. Without it the integrator would wind up while the chart holds both limits
  // equal.
  const float dI = (el - (u - usat) * k.Pll_Kaw) * k.Pll_KiTs;
  // 15: the angle, kept in (-pi, pi].
  float th = usat * pwmPrdRto * kQtx2Pi * kQtxTs + (st.Pll_AngIntFirst ? k.Pll_AngInit : st.Pll_AngInt);
  if (th > kQtxPi) th -= kQtx2Pi;
  else if (th <= -kQtxPi) th += kQtx2Pi;
  // The offset is added after integration and is not stored in Pll_AngInt, so it shifts the angle
  // without accumulating.
  const float angOut = th + angOfs;
  st.Pll_AngSC[0] = static_cast<float>(std::sin(static_cast<double>(angOut)));
  st.Pll_AngSC[1] = static_cast<float>(std::cos(static_cast<double>(angOut)));
  // 16
  const float kf = k.Pll_SeqFilCoef;
  st.Pll_VolNsFil[0] = nd + kf * ((alpha * c1 - beta * s1) - (pd * c2 - pq * s2) - nd);
  st.Pll_VolNsFil[1] = nq + kf * ((alpha * s1 + beta * c1) - (pd * s2 + pq * c2) - nq);
  st.Pll_VolPsFil[0] = pd + kf * (d - pd);
  st.Pll_VolPsFil[1] = pq + kf * (q - pq);
  st.Pll_HzInt = integ + dI;
  st.Pll_AngInt = th;
  st.Pll_AngFirst = st.Pll_HzIntFirst = st.Pll_AngIntFirst = 0;

  o.VolPsDQRaw[0] = d;
  o.VolPsDQRaw[1] = q;
  o.VolPsDQ[0] = pd;
  o.VolPsDQ[1] = pq;
  o.VolNsDQ[0] = nd;
  o.VolNsDQ[1] = nq;
  o.Hz = f;
  o.HzFil = hzFil;
  o.AngPsRad = angOut;
  o.AngOfs = angOfs;
  // This sine and cosine produced the d and q of this step; AngPsRad above already belongs to the
  // next one.
  o.AngPs[0] = s1;
  o.AngPs[1] = c1;
  o.Ang2Ps[0] = s2;
  o.Ang2Ps[1] = c2;
  o.VolQErr = e;
  o.VolQErrExc = e - el;
  o.VolQErrAbsSum = st.Pll_ErrAbsSum;
  o.VolAB[0] = alpha;
  o.VolAB[1] = beta;
}

// On a reversed phase sequence the loop itself runs at negative frequency; the sign turns -50 into
// a recorded 50. A negative recorded frequency therefore tells the chart that the assumed sequence
// is wrong.
void QTX_PllRecord(const QtxPllState& st, const QtxPllCoreOut& o, QtxPllOut& r, float pwmPrd, float hzWin) {
  const float s = st.In.Pll_PhsSeq >= 1 ? 1.0f : -1.0f;
  r.VolPsDQRaw[0] = o.VolPsDQRaw[0];
  r.VolPsDQRaw[1] = s * o.VolPsDQRaw[1];
  r.VolMagRaw = o.VolMagRaw;
  r.VolMag = o.VolMag;
  r.VolMagNom = 1.0f;
  r.VolPsDQ[0] = o.VolPsDQ[0];
  r.VolPsDQ[1] = s * o.VolPsDQ[1];
  r.VolNsDQ[0] = o.VolNsDQ[0];
  r.VolNsDQ[1] = -s * o.VolNsDQ[1];
  r.Hz = s * o.Hz;
  r.HzFil = s * o.HzFil;
  r.AngPsRad = o.AngPsRad;
  r.AngOfs = o.AngOfs;
  r.PhsSeq = st.In.Pll_PhsSeq;
  r.PhsSeqPad[0] = r.PhsSeqPad[1] = 0;
  r.AngPs[0] = o.AngPs[0];
  r.AngPs[1] = o.AngPs[1];
  r.Ang2Ps[0] = o.Ang2Ps[0];
  r.Ang2Ps[1] = o.Ang2Ps[1];
  r.VolQErr = o.VolQErr;
  r.VolQErrExc = o.VolQErrExc;
  r.VolQErrAbsSum = o.VolQErrAbsSum;
  r.PllSt = st.In.PllSt;
  r.PllStId = st.In.PllStId;
  r.PwmPrd = pwmPrd;
  r.HzWin = hzWin;
  r.VolAB[0] = o.VolAB[0];
  r.VolAB[1] = o.VolAB[1];
}

// Pll_CoreRan is not touched: a running core given a nonzero runEna carries on from its states,
// while zero makes its next call clear the outputs.
void QTX_PllEnter(QtxPllState& st, float hzMax, float hzMin, uint16_t runEna) {
  st.Pll_ChartWord = 0;
  st.Pll_Tmr = st.Pll_SrchTmr = 0;
  st.Pll_BadCnt = st.Pll_LoVolCnt = 0;
  st.Pll_FrzCnt = st.Pll_WtCnt = 0;
  st.In.Pll_RunEna = st.In.Pll_HzFilEna = runEna;
  st.In.Pll_PhsSeq = 1;
  st.In.PllSt = st.In.PllStId = 0.0f;
  st.In.Pll_HzMax = hzMax;
  st.In.Pll_HzMin = hzMin;
}

namespace {

inline void release(QtxPllChartOut& o) {
  // Negative frequencies must stay reachable, since the search recognises a reversed sequence by
  // them.
  o.Pll_HzMax = 70.0f;
  o.Pll_HzMin = -70.0f;
}
inline void freeze(QtxPllChartOut& o, float hf) {
  // hf comes from the record with the sequence sign applied; the loop needs its own sign back, so
  // 50 with sequence -1 sets both limits to -50.
  const float v = o.Pll_PhsSeq < 0 ? -hf : hf;
  o.Pll_HzMax = v;
  o.Pll_HzMin = v;
}
inline uint32_t sat_inc(uint32_t t) { return t == 4294967295u ? t : t + 1; }

}  // namespace

// Returns true only when Locked is held through the step; the step that enters or loses it returns
// false. The timers count calls, and the outputs go to st.Out, not to the st.In that the core
// reads.
bool QTX_PllChart(QtxPllState& st, const QtxPllCoef& k, const QtxPllOut& r, float u, float volRtg,
                  QtxFastSyncWork* nsp, const QtxParameters& par, float nspPrdFil) {
  bool locked = false;
  QtxPllChartOut& o = st.Out;
  uint32_t word = st.Pll_ChartWord;
  st.Pll_Tmr = sat_inc(st.Pll_Tmr);
  st.Pll_SrchTmr = sat_inc(st.Pll_SrchTmr);
  if (!qtx_pll_first_done(word)) {
    st.Pll_ChartWord = qtx_pll_word(kPllOff, 0, 0, true);
    o.PllSt = 1.0f;
    o.PllStId = 1.0f;
    release(o);
    o.Pll_PhsSeq = 1;
    o.Pll_HzFilEna = 0;
    o.Pll_RunEna = 0;
    if (nsp) {
      nsp->Nsp_St = 1;
      nsp->Nsp_EngOut = 0.0f;
    }
    return false;
  }
  const float f = r.Hz, hf = r.HzFil, vd = r.VolPsDQ[0], nd = r.VolNsDQ[0], nq = r.VolNsDQ[1];
  const float vm = r.VolMag, vr = r.VolMagRaw, sum = r.VolQErrAbsSum;
  uint32_t top = qtx_pll_top(word), srch = qtx_pll_srch(word), lck = qtx_pll_lck(word);
  // The enables are left to the caller: from Off the loop must be started, from Locked it keeps
  // running and just the filter is switched off.
  auto to_search = [&]() {
    top = kPllSearch;
    srch = 2;
    lck = 0;
    st.Pll_SrchTmr = 0;
    st.Pll_Tmr = 0;
    o.PllSt = 2.0f;
    release(o);
    o.Pll_PhsSeq = 1;
    o.PllStId = 11.0f;
  };
  auto to_off = [&]() {
    srch = 0;
    lck = 0;
    top = kPllOff;
    o.PllSt = 1.0f;
    o.PllStId = 1.0f;
    release(o);
    o.Pll_PhsSeq = 1;
    o.Pll_HzFilEna = 0;
    o.Pll_RunEna = 0;
  };
  // A move of a sub-chart: its new state, identifier and, where the
  // transition restarts it, the sub-state timer.
  auto go = [&](uint32_t& sub, uint32_t to, float id, bool restart) {
    sub = to;
    if (restart) st.Pll_Tmr = 0;
    o.PllStId = id;
  };
  if (top == kPllOff) {
    if (nsp) {
      nsp->Nsp_St = 1;
      nsp->Nsp_EngOut = 0.0f;
    }
    if (u > 100.0f) {
      o.Pll_RunEna = 1;
      to_search();
    }
  } else if (top == kPllSearch) {
    if (nsp) nsp->Nsp_St = 1;
    if (st.Pll_SrchTmr >= 30000u) {
      to_off();
      if (nsp) nsp->Nsp_EngOut = 0.0f;
    } else {
      switch (srch) {
        case 1:
          if (st.Pll_Tmr >= 300u) {
            go(srch, 4, 12.0f, false);
          }
          break;
        case 2:
          // A negative recorded frequency after 300 steps means the sequence was assumed the wrong
          // way round; it is reversed, and state 1 gives the loop another 300 steps.
          if (st.Pll_Tmr >= 300u && f < 0.0f) {
            srch = 1;
            st.Pll_Tmr = 0;
            const int ns = -static_cast<int>(o.Pll_PhsSeq);
            o.Pll_PhsSeq = static_cast<int16_t>(ns > 32767 ? 32767 : ns);
            o.PllStId = 15.0f;
          } else if (st.Pll_Tmr >= 300u) {
            go(srch, 4, 12.0f, false);
          }
          break;
        case 3:
          if (sum >= 4.0f) {
            go(srch, 4, 12.0f, false);
          } else if (vd > 0.1f * volRtg && std::fabs(nd) < 0.1f * vd && std::fabs(nq) < 0.1f * vd) {
            srch = 0;
            top = kPllLocked;
            lck = 3;
            st.Pll_BadCnt = st.Pll_LoVolCnt = 0;
            o.PllSt = 3.0f;
            o.Pll_HzFilEna = 1;
            st.Pll_WtCnt = 0;
            o.PllStId = 21.0f;
            if (nsp) {
              // Entering Locked: the carrier chart restarts from Off.
              nsp->Nsp_St = 1;
              nsp->Nsp_EngOut = 0.0f;
              nsp->Nsp_PrdMaxOut = par.Pll_Nsp_CntMaxHi;
              nsp->Nsp_PrdMinOut = par.Pll_Nsp_CntMaxLo;
              nsp->Nsp_ChartTop = 1;
              nsp->Nsp_ChartSub = 0;
            }
          }
          break;
        case 4:
          // The sum covers 60 absolute errors, so below 4 their mean is under about 0.067. State 5
          // then watches it for 600 steps before state 3 checks the voltages.
          if (f < 0.0f) {
            go(srch, 2, 11.0f, true);
          } else if (sum < 4.0f && f >= 30.0f) {
            go(srch, 5, 13.0f, true);
          }
          break;
        case 5:
          if (st.Pll_Tmr >= 600u) {
            go(srch, 3, 14.0f, false);
          } else if (sum >= 4.0f) {
            go(srch, 4, 12.0f, false);
          }
          break;
        default: break;
      }
    }
  } else if (top == kPllLocked) {
    // 1: loss check.
    const float l = 1.7320508f * vm + 10.0f;
    const bool bad = sum >= k.Pll_On2SrchSum || vd <= k.Pll_On2SrchVol || f < 30.0f || std::fabs(nd) >= l ||
                     std::fabs(nq) >= l;
    bool trip = false;
    if (bad) {
      // Good steps cancel bad ones, so scattered errors are forgiven while a disturbance that is
      // mostly bad still trips.
      if (st.Pll_BadCnt < 32767) ++st.Pll_BadCnt;
      trip = st.Pll_BadCnt > static_cast<int>(k.Pll_BadCntMax);
    } else if (st.Pll_BadCnt > -32768) {
      --st.Pll_BadCnt;
    }
    if (!trip && st.Pll_BadCnt < 0) st.Pll_BadCnt = 0;
    // 2: low-voltage check.
    bool trip2 = false;
    if (vd <= 0.1f * volRtg) {
      if (st.Pll_LoVolCnt < 32767) ++st.Pll_LoVolCnt;
      trip2 = st.Pll_LoVolCnt >= 30001;
    } else if (st.Pll_LoVolCnt > -32768) {
      --st.Pll_LoVolCnt;
    }
    if (!trip2 && st.Pll_LoVolCnt < 0) st.Pll_LoVolCnt = 0;
    if (trip || trip2) {
      lck = 0;
      o.Pll_HzFilEna = 0;
      to_search();
      if (nsp) {
        nsp->Nsp_St = 1;
        nsp->Nsp_ChartTop = nsp->Nsp_ChartSub = 0;
      }
    } else {
      locked = true;
      bool toSub2 = false;
      switch (lck) {
        case 3: {
          bool frz = false;
          if (vr < k.Pll_Off2OnVol * volRtg) {
            if (st.Pll_FrzCnt < 65535) ++st.Pll_FrzCnt;
            // Low steps must be consecutive, as one good step clears the count. Reaching the limit
            // also clears it, so if the error sum is too small to freeze, a full count is needed
            // again.
            if (st.Pll_FrzCnt >= k.Pll_FrzCntMax) {
              frz = true;
              st.Pll_FrzCnt = 0;
            }
          } else {
            st.Pll_FrzCnt = 0;
          }
          if (frz && sum > k.Pll_FrzSum) {
            go(lck, 2, 22.0f, true);
            freeze(o, hf);
            toSub2 = true;
          } else if (nsp) {
            nsp->Nsp_PrdMaxOut = par.Pll_Nsp_CntMaxHi;
            nsp->Nsp_PrdMinOut = par.Pll_Nsp_CntMaxLo;
          }
          break;
        }
        case 2:
          if (vm <= k.Pll_On2WtVol * volRtg) {
            if (sum > k.Pll_On2OffSum || st.Pll_Tmr >= 24000u) {
              go(lck, 1, 24.0f, true);
              release(o);
            }
          } else {
            if (st.Pll_WtCnt < 65535) ++st.Pll_WtCnt;
            go(lck, 4, 23.0f, true);
          }
          break;
        case 4:
          if (st.Pll_Tmr >= 300u) {
            go(lck, 1, 24.0f, true);
            release(o);
          } else if (vm < k.Pll_Wt2OnVol * volRtg && st.Pll_WtCnt < 3) {
            // Pll_WtCnt rises on each move from 2 to 4, so two returns are possible: it reads 1,
            // then 2. On the third entry it is 3, and state 4 runs out its 300 steps and releases
            // the limits.
            go(lck, 2, 22.0f, true);
            freeze(o, hf);
            toSub2 = true;
          }
          break;
        case 1:
          // For these 6000 steps a new dip cannot freeze the frequency, though the loss checks
          // above still run.
          if (st.Pll_Tmr >= 6000u) {
            go(lck, 3, 21.0f, false);
            st.Pll_WtCnt = 0;
          }
          break;
        default: break;
      }
      // The carrier period is pinned together with the frequency and stays so through states 4 and
      // 1, until state 3 restores the parameter limits.
      if (toSub2 && nsp) nsp->Nsp_PrdMaxOut = nsp->Nsp_PrdMinOut = nspPrdFil;
    }
  }
  st.Pll_ChartWord = qtx_pll_word(top, srch, lck, true);
  return locked;
}

}  // namespace korva
