// Transformer windings at the reached instant: winding currents from the
// winding voltages of the solution, and the history and saturation state of
// each transformer moved to the instant the sub-step reached.
#include <cstdlib>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva {

namespace {

[[noreturn]] void misaligned_transformers() {
  COMP_MESSAGE(0, 0, 2, 2, "Error during solution of transformers. ");
  COMP_MESSAGE(0, 0, 2, -1, "Transformer Subsystem Numbers are mis-aligned");
  ABNORMAL_END("INCALCVI", 0);
}

// Number of magnetic-branch values of the saturation state of a transformer.
constexpr int32 kSatStateCount = 23;

}  // namespace

void INCALC_WINDINGS(int32 ss, f64 F, bool Interpolated, bool StartSolve, bool InstantSolve) {
  auto& nd = g_nodes;
  auto& xf = g_xfmr;
  const int32 ntr = g_map.NumTransformers;
  const f64* sv = g_solvec.SolVoltage.data() - 1;
  int32 count = 0;
  for (int32 t = 1; t <= ntr; ++t) {
    if (std::abs(nd.TrfSubsys(t)) != ss) continue;
    if (++count > g_nodes.SsTrfCount(ss)) misaligned_transformers();
    const int32 nw = nd.TrfWindingCount(t);
    const bool saturable = nd.TrfModel(t) == 1;
    const int32* from = &nd.TrfNodeFrom(1, t) - 1;
    const int32* to = &nd.TrfNodeTo(1, t) - 1;
    auto vw = [&](int32 k) { return (from[k] != 0 ? sv[from[k]] : 0.0) - (to[k] != 0 ? sv[to[k]] : 0.0); };
    for (int32 j = 1; j <= nw; ++j) {
      // Off-diagonal terms before j, the history term with the diagonal
      // term, then the terms after j: the summation order is kept fixed.
      const f64 h = StartSolve ? nd.TrfHistCurPrev(j, t) : nd.TrfHistCur(j, t);
      f64 I = 0.0;
      for (int32 k = 1; k < j; ++k) I += nd.TrfHistVMat(j, k, t) * vw(k);
      I = I + h + nd.TrfHistVMat(j, j, t) * vw(j);
      for (int32 k = j + 1; k <= nw; ++k) I += nd.TrfHistVMat(j, k, t) * vw(k);

      if (!Interpolated) {
        nd.TrfWindingCur(j, t) = I;
        continue;
      }
      nd.TrfWindingCur(j, t) = nd.TrfWindingCur(j, t) + (I - nd.TrfWindingCur(j, t)) * F;
      if (InstantSolve) continue;
      nd.TrfHistCur(j, t) = nd.TrfHistCurPrev(j, t) + (nd.TrfHistCur(j, t) - nd.TrfHistCurPrev(j, t)) * F;
      if (saturable) {
        xf.UmecCompCur(j, t) = xf.UmecCompCurPrev(j, t) + (xf.UmecCompCur(j, t) - xf.UmecCompCurPrev(j, t)) * F;
        const f64 s = xf.UmecWindingVoltStart(j, t) + (xf.UmecWindingVoltPrev(j, t) - xf.UmecWindingVoltStart(j, t)) * F;
        xf.UmecWindingVoltPrev(j, t) = s;
        xf.UmecWindingVoltStart(j, t) = s;
      }
    }
    if (!InstantSolve && saturable) {
      for (int32 i = 1; i <= kSatStateCount; ++i)
        xf.UmecBranchFlux(i, t) = xf.UmecBranchFluxPrev(i, t) + (xf.UmecBranchFlux(i, t) - xf.UmecBranchFluxPrev(i, t)) * F;
    }
  }
}

}  // namespace korva
