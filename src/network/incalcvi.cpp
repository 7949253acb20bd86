// Voltages and currents of one subsystem at the instant the sub-step reached.
#include "components/source_records.hpp"
#include <cmath>

#include "network/network.hpp"
#include "run/run_state.hpp"

namespace korva {

using namespace net;

// Energy of a surge arrester accumulated up to the reached instant.
void INCALC_ARRESTER(int32 ss, int32 br) {
  const int32 rec = THISBR(br, ss);
  if (rec < 1) return;
  const int32 p = STORI(rec + 1);
  const f64 t = g_run.InterpTime;
  if (t < STOR(p + 2)) STOR(p + 2) = t;
  if (std::lround(STOR(p + 3)) == 1) {
    const int32 k = static_cast<int32>(std::lround(STOR(p + 1)));
    const f64 dt = t - STOR(p + 2);
    const int32 f = IEF(br, ss);
    const int32 to = IET(br, ss);
    const f64 Vn = (f != 0 ? NodeVoltage(f, ss) : 0.0) - (to != 0 ? NodeVoltage(to, ss) : 0.0);
    STOR(k) = STOR(k) + 250.0 * dt * std::fabs((STOR(k - 1) + Vn) * (STOR(k - 2) + CBR(br, ss)));
    STOR(k - 2) = CBR(br, ss);
    STOR(k - 1) = Vn;
  }
  STOR(p + 2) = t;
}

void INCALCVI(int32 ss, f64 A, f64 F, bool StepDone, bool Interpolated, bool StartSolve, bool InstantSolve) {
  const int32 NN = BusCount(ss);
  const int32 NB = BranchCount(ss);
  const bool detect = StepDone && is_true(SsDetectChatter(ss));

  if (detect) CHATTER_DET(ss, 1);

  const f64* sv = SolVoltage.data() - 1;
  if (NN >= 1) {
    f64* nv = &NodeVoltage(1, ss) - 1;
    if (!Interpolated) {
      for (int32 i = 1; i <= NN; ++i) nv[i] = sv[i];
    } else {
      if (!InstantSolve) {
        f64* nh = &NodeHistCur(1, ss) - 1;
        const f64* nhp = &NodeHistCurPrev(1, ss) - 1;
        for (int32 i = 1; i <= NN; ++i) nh[i] = nhp[i] + (nh[i] - nhp[i]) * F;
      }
      for (int32 i = 1; i <= NN; ++i) nv[i] = nv[i] + (sv[i] - nv[i]) * F;
    }
  }

  const bool extrap = is_true(SsExtrapolate(ss));
  for (int32 br = 1; br <= NB; ++br) {
    const int32 rec = THISBR(br, ss);
    g_netctl.CurCompRec = rec;
    const bool ac = rec >= 1 && STORI(rec) == kSourceRecordAC;
    f64 E = 0.0;
    if (is_true(SOURCE(br, ss))) {
      if (!StartSolve && !InstantSolve && ac && extrap) {
        if (!Interpolated)
          EBRD(br, ss) = EBR(br, ss);
        else
          EBRD(br, ss) = EBRD(br, ss) + (EBR(br, ss) - EBRD(br, ss)) * F;
      }
      E = BR_SRCVOLT(br, ss, InstantSolve, ac, Interpolated, false, StartSolve, A);
    }
    if (is_true(IDEALBR(br, ss))) continue;
    const int32 f = IEF(br, ss);
    const int32 t = IET(br, ss);
    const f64 Vb = (f != 0 ? sv[f] : 0.0) - (t != 0 ? sv[t] : 0.0);
    const f64 U = E + Vb;
    const f64 H = BR_HISTCUR(br, ss, InstantSolve, Interpolated, StartSolve, A);
    const f64 I = H + GEQ(br, ss) * U;
    if (detect)
      SolBranchCur(br) = I;
    else
      CBR(br, ss) = Interpolated ? CBR(br, ss) + (I - CBR(br, ss)) * F : I;

    if (!is_true(DEFRDBR(br, ss))) {
      if (!InstantSolve) CCBR(br, ss) = CCBRD(br, ss) + (CCBR(br, ss) - CCBRD(br, ss)) * F;
      if (is_true(INDUCTOR(br, ss))) {
        const f64 V12 = RLG(br, ss) * U + RCL(br, ss) * CCC(br, ss) - RSC(br, ss) * CCL(br, ss);
        V12L(br, ss) = Interpolated ? V12L(br, ss) + (V12 - V12L(br, ss)) * F : V12;
        if (!InstantSolve) CCL(br, ss) = CCLD(br, ss) + (CCL(br, ss) - CCLD(br, ss)) * F;
      }
      if (is_true(CAPACITR(br, ss))) {
        const f64 V20 = RCG(br, ss) * U + RCL(br, ss) * CCL(br, ss) - RSL(br, ss) * CCC(br, ss);
        V20L(br, ss) = Interpolated ? V20L(br, ss) + (V20 - V20L(br, ss)) * F : V20;
        if (!InstantSolve) CCC(br, ss) = CCCD(br, ss) + (CCC(br, ss) - CCCD(br, ss)) * F;
      }
    }
    if (IORV(br, ss) == 5) INCALC_ARRESTER(ss, br);
  }

  if (detect) {
    CHATTER_DET(ss, 2);
    for (int32 br = 1; br <= NB; ++br) {
      if (is_true(IDEALBR(br, ss))) continue;
      CBR(br, ss) = Interpolated ? CBR(br, ss) + (SolBranchCur(br) - CBR(br, ss)) * F : SolBranchCur(br);
    }
  }

  if (SsTrfCount(ss) > 0 && NumTransformers > 0) INCALC_WINDINGS(ss, F, Interpolated, StartSolve, InstantSolve);
  if (IdealBrCount(ss) > 0) IDLBR_CURR(ss);
  // Currents of the ideal branches (nothing to do in a subsystem without them).
  f64 scratch = 0.0;
  IDLCUR(ss, F, 0, scratch, StepDone, InstantSolve);
}

}  // namespace korva
