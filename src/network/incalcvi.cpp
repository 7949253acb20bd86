// Voltages and currents of one subsystem at the instant the sub-step reached.
#include "components/source_records.hpp"
#include "controls/branch_measures.hpp"
#include <cmath>
#include <cstddef>
#include <cstring>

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
    const f64 Vn = BR_VOLTAGE(ss, br);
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
      std::memcpy(nv + 1, sv + 1, static_cast<std::size_t>(NN) * sizeof(f64));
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
  if (NB >= 1) {
    // Column pointers of this subsystem's branch arrays, fetched once: the
    // loop below calls out (source voltages, arrester records) and would
    // otherwise recompute every (br, ss) offset from the array headers.
    const int32* thisbr = column1(THISBR, ss);
    const logical* source = column1(SOURCE, ss);
    const logical* idealbr = column1(IDEALBR, ss);
    const logical* defrd = column1(DEFRDBR, ss);
    const logical* inductor = column1(INDUCTOR, ss);
    const logical* capacitr = column1(CAPACITR, ss);
    const int32* ief = column1(IEF, ss);
    const int32* iet = column1(IET, ss);
    const int32* iorv = column1(IORV, ss);
    const f64* ebr = column1(EBR, ss);
    f64* ebrd = column1(EBRD, ss);
    const f64* geq = column1(GEQ, ss);
    f64* cbr = column1(CBR, ss);
    f64* ccbr = column1(CCBR, ss);
    const f64* ccbrd = column1(CCBRD, ss);
    const f64* rlg = column1(RLG, ss);
    const f64* rcg = column1(RCG, ss);
    const f64* rcl = column1(RCL, ss);
    const f64* rsc = column1(RSC, ss);
    const f64* rsl = column1(RSL, ss);
    f64* ccl = column1(CCL, ss);
    const f64* ccld = column1(CCLD, ss);
    f64* ccc = column1(CCC, ss);
    const f64* cccd = column1(CCCD, ss);
    f64* v12l = column1(V12L, ss);
    f64* v20l = column1(V20L, ss);
    f64* sbc = detect ? SolBranchCur.data() - 1 : nullptr;

    if (!Interpolated && !StartSolve && !InstantSolve && !detect) {
      // A regular sub-step to the end of the step (the quiet step): the
      // source voltage is EBR and the history term CCBR, as the general
      // loop below takes them in this case; the same operations on every
      // branch in the same order, without the per-branch case analysis.
      // The record of the branch being served is only read by the source
      // records, which this case does not call.
      for (int32 br = 1; br <= NB; ++br) {
        f64 E = 0.0;
        if (is_true(source[br])) {
          const int32 rec = thisbr[br];
          if (extrap && rec >= 1 && STORI(rec) == kSourceRecordAC) ebrd[br] = ebr[br];
          E = ebr[br];
        }
        if (is_true(idealbr[br])) continue;
        const int32 f = ief[br];
        const int32 t = iet[br];
        const f64 U = E + ((f != 0 ? sv[f] : 0.0) - (t != 0 ? sv[t] : 0.0));
        const f64 I = ccbr[br] + geq[br] * U;
        cbr[br] = I;
        if (!is_true(defrd[br])) {
          ccbr[br] = ccbrd[br] + (ccbr[br] - ccbrd[br]) * F;
          if (is_true(inductor[br])) {
            v12l[br] = rlg[br] * U + rcl[br] * ccc[br] - rsc[br] * ccl[br];
            ccl[br] = ccld[br] + (ccl[br] - ccld[br]) * F;
          }
          if (is_true(capacitr[br])) {
            v20l[br] = rcg[br] * U + rcl[br] * ccl[br] - rsl[br] * ccc[br];
            ccc[br] = cccd[br] + (ccc[br] - cccd[br]) * F;
          }
        }
        if (iorv[br] == 5) {
          g_netctl.CurCompRec = thisbr[br];
          INCALC_ARRESTER(ss, br);
        }
      }
      g_netctl.CurCompRec = thisbr[NB];
    } else {
    for (int32 br = 1; br <= NB; ++br) {
      const int32 rec = thisbr[br];
      g_netctl.CurCompRec = rec;
      const bool ac = rec >= 1 && STORI(rec) == kSourceRecordAC;
      f64 E = 0.0;
      if (is_true(source[br])) {
        if (!StartSolve && !InstantSolve && ac && extrap) {
          if (!Interpolated)
            ebrd[br] = ebr[br];
          else
            ebrd[br] = ebrd[br] + (ebr[br] - ebrd[br]) * F;
        }
        E = BR_SRCVOLT(br, ss, InstantSolve, ac, Interpolated, false, StartSolve, A);
      }
      if (is_true(idealbr[br])) continue;
      const int32 f = ief[br];
      const int32 t = iet[br];
      const f64 Vb = (f != 0 ? sv[f] : 0.0) - (t != 0 ? sv[t] : 0.0);
      const f64 U = E + Vb;
      const bool deferred = is_true(defrd[br]);
      const f64 H =
          HISTCUR_AT(ccbr[br], ccbrd[br], is_true(BrChanged(br)), deferred, InstantSolve, Interpolated, StartSolve, A);
      const f64 I = H + geq[br] * U;
      if (detect)
        sbc[br] = I;
      else
        cbr[br] = Interpolated ? cbr[br] + (I - cbr[br]) * F : I;

      if (!deferred) {
        if (!InstantSolve) ccbr[br] = ccbrd[br] + (ccbr[br] - ccbrd[br]) * F;
        if (is_true(inductor[br])) {
          const f64 V12 = rlg[br] * U + rcl[br] * ccc[br] - rsc[br] * ccl[br];
          v12l[br] = Interpolated ? v12l[br] + (V12 - v12l[br]) * F : V12;
          if (!InstantSolve) ccl[br] = ccld[br] + (ccl[br] - ccld[br]) * F;
        }
        if (is_true(capacitr[br])) {
          const f64 V20 = rcg[br] * U + rcl[br] * ccl[br] - rsl[br] * ccc[br];
          v20l[br] = Interpolated ? v20l[br] + (V20 - v20l[br]) * F : V20;
          if (!InstantSolve) ccc[br] = cccd[br] + (ccc[br] - cccd[br]) * F;
        }
      }
      if (iorv[br] == 5) INCALC_ARRESTER(ss, br);
    }
    }
  }

  if (detect) {
    CHATTER_DET(ss, 2);
    if (NB >= 1) {
      const logical* idealbr = column1(IDEALBR, ss);
      f64* cbr = column1(CBR, ss);
      const f64* sbc = SolBranchCur.data() - 1;
      for (int32 br = 1; br <= NB; ++br) {
        if (is_true(idealbr[br])) continue;
        cbr[br] = Interpolated ? cbr[br] + (sbc[br] - cbr[br]) * F : sbc[br];
      }
    }
  }

  if (SsTrfCount(ss) > 0 && NumTransformers > 0) INCALC_WINDINGS(ss, F, Interpolated, StartSolve, InstantSolve);
  if (IdealBrCount(ss) > 0) IDLBR_CURR(ss);
  // Currents of the ideal branches (nothing to do in a subsystem without them).
  f64 scratch = 0.0;
  IDLCUR(ss, F, 0, scratch, StepDone, InstantSolve);
}

}  // namespace korva
