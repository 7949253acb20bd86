// Control block FrqDroop: activation by a frequency outside the dead band
// (after the action delay), latching by the reset rule, the curve in one of
// four modes on a base power frozen while active, and the POI limits.
#include "controllers/mardo/blocks/frq_droop.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// The divisor of the scaled curves, its magnitude floored at 1e-9 with its
// sign kept (a first curve value of exactly 100 % would divide by zero).
float scaleDivisor(float d) {
  if (std::fabs(d) < 1e-9f) return std::signbit(d) ? -1e-9f : 1e-9f;
  return d;
}

}  // namespace

void FrqDroop_init(FrqDroopState* st) {
  // The holds start at 1.0, which is 100 % on the curve, so a minimum hold reacts to values below
  // 100 % and a maximum hold to values above it.
  st->HoldMaxAPrev = st->HoldMinAPrev = st->HoldMaxBPrev = st->HoldMinBPrev = 1.0f;
  st->FiltState = 0.0f;
  st->ResetTimer = st->DelayTimer = 0;
  st->FiltReset = 1;
  st->ResetChartStarted = st->ResetBranch = st->ResetState = st->Reset6State = 0;
  st->DelayChartStarted = st->DelayState = 0;
}

// Clearing the started flag is enough: the next FrqDroop_step then enters that chart at its idle
// state. The two charts are checked separately, so one can restart while the other keeps its
// state.
bool FrqDroop_check(FrqDroopState* st) {
  bool bad = false;
  if (st->DelayChartStarted && (st->DelayState < 1 || st->DelayState > 3)) {
    st->DelayChartStarted = 0;
    bad = true;
  }
  if (st->ResetChartStarted &&
      (st->ResetBranch < 1 || st->ResetBranch > 2 || st->ResetState > 5 || st->Reset6State > 3)) {
    st->ResetChartStarted = 0;
    bad = true;
  }
  return bad;
}

void FrqDroop_curve(const MardoParameters* P, const MardoSignals* S, float aprPwrMpp, float* X, float* Yc) {
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  float Y[10], Yp[10];
  for (int k = 0; k < 10; ++k) {
    X[k] = P->f(kP_FrqDroop_FrqOffsets + k);
    Y[k] = P->f(kP_FrqDroop_PwrAtDataPc + k);
    Yp[k] = Y[k];
  }
  if (P->i(kP_FrqDroop_DroopMode) == 4) {
    const float x0 = X[0];
    // Mode 4 uses just the first data point: Y[0] is held from -20 Hz up to x0, falls linearly to
    // 0 at the nominal frequency and stays 0 above. With x0 = -0.5 and Y[0] = 40, an offset of
    // -0.25 gives 20 %.
    const float xs[10] = {-20.0f, x0, 0.0f, 10.0f, 11.0f, 12.0f, 13.0f, 14.0f, 15.0f, 16.0f};
    for (int k = 0; k < 10; ++k) {
      X[k] = xs[k];
      Yp[k] = k < 2 ? Y[0] : 0.0f;
    }
  }
  mrd_TrailingBreakpoints(X, 10);
  const float* use = Yp;
  float scaled[10];
  if (P->i(kP_Apr_Ena) != 0) {
    float first = 0.0f;
    bool scale = true;
    // A valid PwrAtSpntAuxB takes precedence over the reserve mode. With Pn = 1000, a value of 50
    // makes the first point 105 %; otherwise Y[0] = 120 and aprPwrMpp = 600 make it 112 %.
    if (S->PwrAtSpntAuxB.valid()) {
      first = 100.0f + 100.0f * S->PwrAtSpntAuxB.f() / Pn;
    } else if (P->i(kP_Apr_PwrResMode) == 1) {
      first = 100.0f + (Y[0] - 100.0f) * aprPwrMpp / Pn;
    } else {
      scale = false;
    }
    if (scale) {
      const float div = scaleDivisor(Y[0] - 100.0f);
      for (int k = 0; k < 10; ++k) scaled[k] = Yp[k];
      scaled[0] = first;
      // Points above 100 % keep their share of the first point's excess: with Y[0] = 120 and first
      // = 105, a point at 110 becomes 100 + 10 / 20 * 5 = 102.5. Points at or below 100 % and the
      // last point are unchanged.
      for (int k = 1; k < 9; ++k) {
        if (Yp[k] > 100.0f) scaled[k] = 100.0f + (Yp[k] - 100.0f) / div * (first - 100.0f);
      }
      use = scaled;
    }
  }
  for (int k = 0; k < 10; ++k) Yc[k] = use[k] * 0.01f;
}

void FrqDroop_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* frt,
                   const MardoParameters* P, const MardoSignals* S, float resUp, float resLo, float aprPwrMpp,
                   std::uint8_t aprResActive, float frq, const MardoSignalRecord* aprPwrAtSpnt,
                   const MardoSignalRecord* poiLimRecB, float poiPwrAtLim, std::uint16_t* active,
                   std::uint16_t* underFrq, std::uint16_t* recovRamp, MardoSignalRecord* spntA,
                   MardoSignalRecord* spntB, std::uint8_t* curveOk, const MardoConstData* cd, FrqDroopState* st) {
  (void)cd;
  const float f = frq;
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  const float Ts = MardoSampleTime;
  const float Sv = aprPwrAtSpnt->f();
  // 1, 2, 9. Curve.
  float X[10], Yc[10];
  FrqDroop_curve(P, S, aprPwrMpp, X, Yc);
  // 3. Nominal frequency.
  const float fN = S->FrqSpntExt.valid() ? S->FrqSpntExt.f() : static_cast<float>(P->rec[kP_Meas_FacNom].u());
  // 4. Dead band.
  float fHi = 0.0f, fLo = 0.0f;
  // Finds the breakpoints nearest to nominal on each side: offsets -0.5, -0.2, 0.2 and 0.5 around
  // 50 Hz give 49.8 and 50.2. A side without points falls back to 0 or twice nominal, and an
  // offset of 0 counts for neither side.
  for (int k = 0; k < 10; ++k) {
    const float a = fN + X[k];
    const float hi = a > fN ? a : 2.0f * fN;
    const float lo = a < fN ? a : 0.0f;
    fHi = k == 0 ? hi : mrd_Min(fHi, hi);
    fLo = k == 0 ? lo : mrd_Max(fLo, lo);
  }
  const bool outside = f > fHi || f < fLo;
  // 5. Action delay chart.
  mrd_CountUp(st->DelayTimer);
  const bool blk = frt->i() != 0 && P->i(kP_FrqDroop_EnaActFrt) == 0;
  const float actDelay = P->f(kP_FrqDroop_ActDelay);
  // States are 1 active, 2 inside the band and 3 waiting. While waiting, FrqUsed isn't updated, so
  // the logic below keeps working on the earlier frequency until the delay has passed.
  if (!st->DelayChartStarted) {
    st->DelayChartStarted = 1;
    st->DelayState = 2;
    st->FrqUsed = f;
  } else if (st->DelayState == 1) {
    st->FrqUsed = f;
    if (!outside) st->DelayState = 2;
  } else if (st->DelayState == 2) {
    if (!outside) {
      st->FrqUsed = f;
    } else if (actDelay == 0.0f && !blk) {
      st->DelayState = 1;
      st->FrqUsed = f;
    } else {
      st->DelayState = 3;
      st->DelayTimer = 0;
    }
  } else {
    // A return into the band cancels the wait, and the next excursion starts the delay from zero.
    // A blocking fault postpones activation past the delay but does not end one already in state
    // 1.
    if (!outside) {
      st->DelayState = 2;
      st->FrqUsed = f;
    } else if (mrd_CountReached(st->DelayTimer, actDelay) && !blk) {
      st->DelayState = 1;
      st->FrqUsed = f;
    }
  }
  // 6. Frequency flags.
  const float fu = st->FrqUsed;
  const bool OF = fu > fHi, UF = fu < fLo;
  const float fRLo = fN + P->f(kP_FrqDroop_ResetFrqOffset), fRHi = fN + P->f(kP_FrqDroop_ResetFrqOffset + 1);
  // 7. Reset chart.
  mrd_CountUp(st->ResetTimer);
  const std::int32_t R = P->i(kP_FrqDroop_ResetMode);
  const float TRs = P->f(kP_FrqDroop_ResetTm), THs = P->f(kP_FrqDroop_MinHoldTm);
  // Branch 1 serves reset mode 6 and branch 2 the other modes. Branch 2 idles in state 3; states 1
  // and 2 are over- and underfrequency, 4 and 5 the timed returns from them.
  if (!st->ResetChartStarted) {
    st->ResetChartStarted = 1;
    st->ResetBranch = 2;
    st->ResetState = 3;
    st->Latched = 0;
    st->RecoveryRamp = 0;
  } else if (st->ResetBranch == 1) {
    if (R != 6) {
      st->Reset6Block = 0;
      st->Reset6State = 0;
      st->ResetBranch = 2;
      st->ResetState = 3;
      st->Latched = 0;
      st->RecoveryRamp = 0;
    } else if (st->Reset6State == 1) {
      // After the reset time the latch falls but Reset6Block stays set, so a frequency that is
      // still low can't reactivate the response until it has risen above fRLo. The other exit
      // needs both the minimum hold time and that rise, and goes straight back to idle.
      if (mrd_CountReached(st->ResetTimer, TRs)) {
        st->Reset6State = 2;
        st->Latched = 0;
      } else if (mrd_CountReached(st->ResetTimer, THs) && fu > fRLo) {
        st->Reset6State = 3;
        st->Latched = st->RecoveryRamp = st->Reset6Block = 0;
      }
    } else if (st->Reset6State == 2) {
      if (fu > fRLo) {
        st->Reset6State = 3;
        st->Latched = st->RecoveryRamp = st->Reset6Block = 0;
      }
    } else if (UF) {
      st->Reset6State = 1;
      st->ResetTimer = 0;
      st->Latched = 1;
      st->Reset6Block = 1;
    }
  } else {
    // Mode 2 watches overfrequency, mode 3 underfrequency, modes 4 and 5 both. Mode 5 walks the
    // same states without latching and marks the recovery ramp instead; a mode outside 2 to 6
    // stays idle in state 3.
    const bool OFm = R == 2 || R == 4 || R == 5, UFm = R == 3 || R == 4 || R == 5;
    const auto latch = [&]() {
      if (R != 5) st->Latched = 1;
    };
    const auto mark = [&]() {
      if (R == 5) st->RecoveryRamp = 1;
    };
    const bool timeUp = mrd_CountReached(st->ResetTimer, TRs);
    if (R == 6) {
      st->ResetState = 0;
      st->ResetBranch = 1;
      st->Reset6State = 3;
      st->Latched = st->RecoveryRamp = st->Reset6Block = 0;
    } else if (st->ResetState == 1) {
      if (fu <= fRHi) {
        st->ResetState = 4;
        st->ResetTimer = 0;
        mark();
      }
    } else if (st->ResetState == 2) {
      if (fu >= fRLo) {
        st->ResetState = 5;
        st->ResetTimer = 0;
        mark();
      }
    } else if (st->ResetState == 3) {
      if (OF && OFm) {
        st->ResetState = 1;
        latch();
      } else if (UF && UFm) {
        st->ResetState = 2;
        latch();
      }
    } else if (st->ResetState == 4) {
      // An opposite excursion switches sides at once. Rising above fRHi again before the time is
      // up returns to state 1, so the reset time has to pass uninterrupted: with 300 s, a relapse
      // after 200 s means a full 300 s again. State 5 mirrors this.
      if (UF && UFm) {
        st->ResetState = 2;
        latch();
      } else if (!timeUp) {
        if (fu > fRHi) {
          st->ResetState = 1;
          latch();
        }
      } else {
        st->ResetState = 3;
        st->Latched = 0;
        st->RecoveryRamp = 0;
      }
    } else {
      if (OF && OFm) {
        st->ResetState = 1;
        latch();
      } else if (!timeUp) {
        if (fu < fRLo) {
          st->ResetState = 2;
          latch();
        }
      } else {
        st->ResetState = 3;
        st->Latched = 0;
        st->RecoveryRamp = 0;
      }
    }
  }
  // 8. Activity.
  const bool act = st->Latched != 0 || (fu > 0.0f && (OF || UF) && st->Reset6Block == 0);
  // A latch keeps the response active even when the frequency is back inside the band. While
  // active, quantities such as MppFrozen are frozen by copying their Prev field, which depends on
  // FrqDroop_update running after each step.
  st->Active = act ? 1 : 0;
  st->MppFrozen = act ? st->MppFrozenPrev : aprPwrMpp;
  // 10. Curve value.
  float bp[10];
  for (int k = 0; k < 10; ++k) bp[k] = fN + X[k];
  float frac = 0.0f;
  const std::uint32_t idx = mrd_LookupIdxExtrap(fu, bp, 9, &frac);
  float v = mrd_Interp1D(idx, frac, Yc);
  // 11. Holds.
  const bool release = st->LatchedPrev > st->Latched;
  // The holds are running extremes of the curve value. When the latch falls from 1 to 0 they
  // restart from the present value.
  st->HoldMaxA = (v > st->HoldMaxAPrev || release) ? v : st->HoldMaxAPrev;
  st->HoldMaxB = (v > st->HoldMaxBPrev || release) ? v : st->HoldMaxBPrev;
  st->HoldMaxC = (v > st->HoldMaxCPrev || release) ? v : st->HoldMaxCPrev;
  st->HoldMinA = (v < st->HoldMinAPrev || release) ? v : st->HoldMinAPrev;
  st->HoldMinB = (v < st->HoldMinBPrev || release) ? v : st->HoldMinBPrev;
  switch (R) {
    case 6: v = st->HoldMaxC; break;
    case 5: break;
    case 4: v = (v < 1.0f || st->HoldMinB < 1.0f) ? st->HoldMinB : st->HoldMaxB; break;
    // In mode 2, a curve value that fell to 0.6 stays at 0.6 while the frequency recovers, even
    // when the curve itself is back at 0.9, until the latch releases. Mode 3 does the same with
    // the maximum above 100 %.
    case 2: if (v <= 1.0f) v = st->HoldMinA; break;
    case 3: if (v >= 1.0f) v = st->HoldMaxA; break;
    default: break;
  }
  // 12, 13. Clamp and the absolute result.
  const float batNom = S->BatPwrAtNom.f(), hybNom = S->HybPwrAtNom.f();
  // Negative power is allowed only when battery use is enabled and a battery or hybrid rating
  // exists; otherwise the floor is 0.
  const float lo = (P->i(kP_FrqDroop_UseBatPwr) != 0 && (batNom > 0.0f || hybNom > 0.0f)) ? -Pn : 0.0f;
  const auto clampP = [&](float x) { return x > Pn ? Pn : mrd_Max(x, lo); };
  const float Pabs = Pn * v;
  float P1;
  // Above 100 % the excess is added to the setpoint, below it the curve acts as a ceiling. With Pn
  // = 1000 and Sv = 600, v = 1.05 gives 50 + 600 = 650 and v = 0.5 gives 500.
  if (Pabs > Pn) {
    P1 = (Pabs - Pn) + mrd_Min(Pabs, Sv);
  } else {
    P1 = mrd_Min(Pabs, Sv);
  }
  P1 = clampP(P1);
  // 14. Base power.
  const bool batOnly = batNom > 0.0f && S->PvPwrAtNom.f() == 0.0f;
  if (act) {
    st->PwrBase = st->PwrBasePrev;
  } else if (resUp == 0.0f || batOnly) {
    st->PwrBase = batOnly ? st->PvSpntPrev : S->PoiPwrAt.f();
  } else if (batNom == 0.0f && hybNom > 0.0f) {
    st->PwrBase = Sv - resUp;
  } else {
    const float t = P->i(kP_EgyShift_Ena) != 0 ? Sv - resUp : Sv;
    const float pv = S->PvPwrAtMeas.f();
    // The smaller of setpoint and measured PV power; the self-comparison catches a NaN setpoint
    // and takes the measurement.
    st->PwrBase = (t > pv || t != t) ? pv : t;
  }
  // 15. Tracked setpoint.
  const float ext = S->PoiPwrAtSpntExt.f();
  // Tracking switches to the external setpoint once that changes during a response, and back in
  // the step where the activity ends.
  if (!st->TrackExt) {
    st->TrackExt = (act && !(ext == st->PoiSpntExtPrev)) ? 1 : 0;
  } else if (st->Active < st->ActivePrev) {
    st->TrackExt = 0;
  }
  const float u = st->TrackExt ? ext : st->PwrBase;
  // 16. Rate limit.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  // While inactive or starting, the limiter gets an unbounded rate and the filter a time constant
  // of 0, so both follow the input and a response begins without lag from an earlier ramp.
  const bool noLimit = phase == kStartPhase || phase == kStartHold || !act;
  const std::int32_t ps = plantState->i();
  const bool gate = mrd_ShapeGate(P->i(kP_SpntRamp_PwrAtMode), ps);
  float rate;
  if (noLimit || !gate) {
    rate = kMrdFltMax;
  } else if (st->RecoveryRamp) {
    rate = P->f(kP_FrqDroop_PwrAtRateMax) * kMrdRateKey;
  } else if (S->PwrAtSpntAuxC.valid()) {
    rate = S->PwrAtSpntAuxC.f() * kMrdRateKey;
  } else {
    rate = P->f(kP_SpntRamp_PwrAtRateMax) * kMrdRateKey;
  }
  mrd_RateLimit(st->RateOut, u, rate * Ts);
  // 17. Filter.
  const float filtTm = P->f(kP_SpntRamp_PwrAtSpntFilterTm);
  const float tau = (noLimit || !gate) ? 0.0f : filtTm;
  const bool ran = mrd_Filter(u, tau, Ts, st->FiltOut, st->FiltState, st->FiltReset, st->FiltEnabled);
  // 18. Shift.
  float ut = filtTm == 0.0f ? st->RateOut : (ran ? st->FiltOut : u);
  // TrackAtStart follows the tracked setpoint while inactive and freezes on activation, so ut
  // becomes the change since then: 500 at the start and 600 now give a shift of 100.
  if (act) ut = ut - st->TrackAtStartPrev;
  st->TrackAtStart = act ? st->TrackAtStartPrev : ut;
  const float shift = (act && P->i(kP_FrqDroop_EnaShiftPreFaultVal) != 0) ? ut : 0.0f;
  const float B = st->PwrBase + shift;
  // 19, 20, 21. Relative, delta and mode-4 results.
  const float P2 = clampP(v * B);
  // The delta is taken against 100 %: v = 0.9 with Pn = 1000 gives -100 on top of B. UnderFrqMode
  // 1 caps an increase at a share of the remaining headroom, so B = 600 and 50 % allow at most
  // 200.
  float d = Pabs - Pn;
  if (P->i(kP_FrqDroop_UnderFrqMode) == 1) d = mrd_Min(d, (Pn - B) * 0.01f * P->f(kP_FrqDroop_MaxRelPwrIncrease));
  float P3 = B + d;
  if (P->i(kP_FrqDroop_OverFrqMode) != 0) {
    P3 = mrd_Max(P3, B - 0.01f * P->f(kP_FrqDroop_MaxPwrDecrease) * Pn);
    P3 = mrd_Max(P3, 0.01f * P->f(kP_FrqDroop_MinPwrSpnt) * Pn);
  }
  P3 = clampP(P3);
  const float P4 = act ? Pabs : Sv;
  // 22. Selection.
  float Pr;
  switch (P->i(kP_FrqDroop_DroopMode)) {
    case 4: Pr = P4; break;
    case 3: Pr = P3; break;
    case 2: Pr = P2; break;
    default: Pr = P1; break;
  }
  // MppFrozen equals aprPwrMpp while inactive, so this adds only the change since activation.
  if (P->i(kP_Apr_EnaShiftMpp) != 0 && aprResActive) Pr = Pr + (aprPwrMpp - st->MppFrozen);
  // 23. Limits.
  float apLim = S->PoiPwrApLim.valid() ? S->PoiPwrApLim.f() : kMrdFltMax;
  apLim = std::fabs(mrd_Min(apLim, P->f(kP_GridService_PwrApNomPoi)));
  const float up0 =
      (S->PoiPwrAtLimUp.valid() && P->i(kP_FrqDroop_UnderFrqMode) == 2) ? S->PoiPwrAtLimUp.f() : Pn;
  const float lo0 =
      (S->PoiPwrAtLimLo.valid() && P->i(kP_FrqDroop_OverFrqMode) == 2) ? S->PoiPwrAtLimLo.f() : -Pn;
  // Only the negative part of the lower limit counts here, and NaN becomes 0. It keeps the upper
  // limit from starting below a negative lower limit, before the rating and apparent-power limits
  // tighten it.
  const float lo0n = lo0 != lo0 ? 0.0f : (lo0 < 0.0f ? lo0 : 0.0f);
  float Up = mrd_Max(up0, lo0n);
  Up = mrd_Min(Up, poiPwrAtLim);
  Up = mrd_Min(Up, Pn);
  Up = mrd_Min(Up, apLim);
  const float up0p = mrd_Max(up0, 0.0f);
  const float lraw = lo0 != lo0 ? up0p : mrd_Min(up0p, lo0);
  float LB = mrd_Max(-apLim, -Pn);
  LB = mrd_Max(LB, -poiPwrAtLim);
  float L = mrd_Max(lraw, LB);
  if (!batOnly) {
    Up = Up - resUp;
    L = L + resLo;
  }
  const float pout = Pr > Up ? Up : mrd_Max(Pr, L);
  // 24. Curve check.
  float ymax = 0.0f, ymin = 0.0f;
  bool have = false;
  for (float y : Yc) {
    // NaN points are skipped; if no point is left, both extremes stay 0.
    if (y != y) continue;
    if (!have) {
      ymax = ymin = y;
      have = true;
    } else {
      ymax = y > ymax ? y : ymax;
      ymin = y < ymin ? y : ymin;
    }
  }
  const std::int32_t dm = P->i(kP_FrqDroop_DroopMode);
  // In modes 2 and 3 the curve is relative to 100 %, so 1 is subtracted: extremes of 1.1 and 0.4
  // with Pn = 1000 need 100 of discharge and 600 of charge power. Exactly matching availability
  // passes.
  const float c = (dm == 2 || dm == 3) ? 1.0f : 0.0f;
  const float dis = S->BatPwrAtDisAvail.f() + S->HybPwrAtDisAvail.f();
  const float chr = S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f();
  *curveOk = (dis < (ymax - c) * Pn || (ymin - c) * Pn < -chr) ? 0 : 1;
  // 25. Held limit inputs.
  const bool preFault0 = P->i(kP_FrqDroop_EnaShiftPreFaultVal) == 0;
  // Element 0 is the activity three steps ago. Once set, a hold selection ends only when this
  // delayed signal falls, so the pre-response value is kept for three steps after the activity has
  // gone.
  st->ActiveLateA = st->ActiveLineA[0];
  st->ActiveLateB = st->ActiveLineB[0];
  if (st->HoldSelA) {
    st->HoldSelA = ((preFault0 && act) || st->ActiveLateA >= st->ActiveLateAPrev) ? 1 : 0;
  } else {
    st->HoldSelA = (preFault0 && act) ? 1 : 0;
  }
  st->SpntHoldA = st->HoldSelA ? st->SpntHoldAPrev : Sv;
  if (st->HoldSelB) {
    st->HoldSelB = ((preFault0 && act) || st->ActiveLateB >= st->ActiveLateBPrev) ? 1 : 0;
  } else {
    st->HoldSelB = (preFault0 && act) ? 1 : 0;
  }
  st->SpntHoldB = st->HoldSelB ? st->SpntHoldBPrev : poiLimRecB->f();
  // 26. Outputs.
  const bool en = ena != 0 && ps == kPlantGrid;
  *active = (act && en) ? 1 : 0;
  *underFrq = (UF && en) ? 1 : 0;
  *recovRamp = (st->RecoveryRamp && en) ? 1 : 0;
  const bool prio = P->i(kP_FrqDroop_EnaPrioFrqResp) != 0;
  float a;
  if (!en) {
    a = Sv;
  } else {
    // With priority, underfrequency responses go out through spntB and the remaining ones through
    // spntA; without it, both follow the activity. An output that isn't selected carries its held
    // or passed-through input.
    const bool selA = prio ? (act && !UF) : act;
    a = selA ? pout : st->SpntHoldA;
  }
  *spntA = mrd_RecordF(kStatusValid, kKindFloat, a);
  float b;
  if (!en || (P->i(kP_FrqDroop_UseBatPwr) == 0 && !prio)) {
    b = poiLimRecB->f();
  } else {
    const bool selB = prio ? (act && UF) : act;
    b = selB ? pout : st->SpntHoldB;
  }
  *spntB = mrd_RecordF(kStatusValid, kKindFloat, b);
}

// Call once after each FrqDroop_step: the step reads the Prev fields and delay lines as values of
// the step before, so a skipped call would leave its freezes and edge detection on old data.
void FrqDroop_update(const MardoSignals* S, const MardoSignalRecord* batSched, FrqDroopState* st) {
  st->MppFrozenPrev = st->MppFrozen;
  st->HoldMaxAPrev = st->HoldMaxA;
  st->LatchedPrev = st->Latched;
  st->HoldMinAPrev = st->HoldMinA;
  st->HoldMaxBPrev = st->HoldMaxB;
  st->HoldMinBPrev = st->HoldMinB;
  st->HoldMaxCPrev = st->HoldMaxC;
  st->PwrBasePrev = st->PwrBase;
  st->PvSpntPrev = batSched->f();
  st->TrackAtStartPrev = st->TrackAtStart;
  st->PoiSpntExtPrev = S->PoiPwrAtSpntExt.f();
  st->ActivePrev = st->Active;
  // Shifted from the oldest element on; in the reverse order the new value would overwrite the
  // whole line and the delay would be lost.
  st->ActiveLineA[0] = st->ActiveLineA[1];
  st->ActiveLineA[1] = st->ActiveLineA[2];
  st->ActiveLineA[2] = st->Active;
  st->ActiveLateAPrev = st->ActiveLateA;
  st->SpntHoldAPrev = st->SpntHoldA;
  st->ActiveLineB[0] = st->ActiveLineB[1];
  st->ActiveLineB[1] = st->ActiveLineB[2];
  st->ActiveLineB[2] = st->Active;
  st->ActiveLateBPrev = st->ActiveLateB;
  st->SpntHoldBPrev = st->SpntHoldB;
}

}  // namespace korva::mardo
