// Transformer windings at the reached instant: winding currents from the
// winding voltages of the solution, and the history and saturation state of
// each transformer moved to the instant the sub-step reached.
#include <cstddef>
#include <cstdlib>
#include <vector>

#include "network/network.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

[[noreturn]] void misaligned_transformers() {
  COMP_MESSAGE(0, 0, 2, 2, "Error during solution of transformers. ");
  COMP_MESSAGE(0, 0, 2, -1, "Transformer Subsystem Numbers are mis-aligned");
  ABNORMAL_END("INCALCVI", 0);
}

// Number of magnetic-branch values of the saturation state of a transformer.
constexpr int32 kSatStateCount = 23;

// The magnetic-branch state of saturable transformer t moved to the reached
// instant (the taken fraction F of the way from the step's start).
void move_flux(int32 t, f64 F) {
  auto& xf = g_xfmr;
  for (int32 i = 1; i <= kSatStateCount; ++i)
    xf.UmecBranchFlux(i, t) = xf.UmecBranchFluxPrev(i, t) + (xf.UmecBranchFlux(i, t) - xf.UmecBranchFluxPrev(i, t)) * F;
}

// The winding currents of one transformer at a regular sub-step (see
// INCALC_WINDINGS): W v + h, with the winding voltages v worked out once for
// all the terms that use them. kNw is the number of windings where it is
// known when compiled (the loops then unrolled), else 0 and nw gives it; v
// has room for the windings 1..nw. W(j, k) is w[j + (k - 1) ld].
template <int32 kNw>
[[gnu::always_inline]] inline void winding_currents(int32 nw, const int32* from, const int32* to, const f64* sv,
                                                    const f64* w, std::size_t ld, const f64* hist, f64* cur,
                                                    f64* v) {
  if constexpr (kNw > 0) nw = kNw;
  for (int32 k = 1; k <= nw; ++k) v[k] = (from[k] != 0 ? sv[from[k]] : 0.0) - (to[k] != 0 ? sv[to[k]] : 0.0);
  for (int32 j = 1; j <= nw; ++j) {
    // The terms before j, the history and diagonal terms, then the terms
    // after j, as below.
    const f64* row = w + j;
    f64 I = 0.0;
    for (int32 k = 1; k < j; ++k) I += row[static_cast<std::size_t>(k - 1) * ld] * v[k];
    I = I + hist[j] + row[static_cast<std::size_t>(j - 1) * ld] * v[j];
    for (int32 k = j + 1; k <= nw; ++k) I += row[static_cast<std::size_t>(k - 1) * ld] * v[k];
    cur[j] = I;
  }
}

}  // namespace

void INCALC_WINDINGS(int32 ss, f64 F, bool Interpolated, bool StartSolve, bool InstantSolve) {
  auto& nd = g_nodes;
  auto& xf = g_xfmr;
  const int32 ntr = g_map.NumTransformers;
  const f64* sv = g_solvec.SolVoltage.data() - 1;
  int32 count = 0;
  if (!Interpolated) {
    // The step's regular sub-step: the winding currents (in unrolled forms
    // for two and three windings) and the magnetic-branch state.
    const SubsystemTransformers& trfs = subsystem_transformers(ss);
    if (trfs.list.size() > static_cast<std::size_t>(nd.SsTrfCount(ss))) misaligned_transformers();
    const std::size_t ld = trfs.ld_vmat;
    static std::vector<f64> volts;  // the winding voltages of more windings
    for (const TrfStepColumns& k : trfs.list) {
      const int32 nw = k.nw;
      const f64* w = k.vmat - 1;
      const f64* hist = StartSolve ? k.hist_prev : k.hist;
      f64 v[4];
      if (nw == 2) {
        winding_currents<2>(nw, k.from, k.to, sv, w, ld, hist, k.wcur, v);
      } else if (nw == 3) {
        winding_currents<3>(nw, k.from, k.to, sv, w, ld, hist, k.wcur, v);
      } else {
        if (volts.size() < static_cast<std::size_t>(nw) + 1) volts.resize(static_cast<std::size_t>(nw) + 1);
        winding_currents<0>(nw, k.from, k.to, sv, w, ld, hist, k.wcur, volts.data());
      }
      if (!InstantSolve && k.umec) move_flux(k.trf, F);
    }
    return;
  }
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
    if (!InstantSolve && saturable) move_flux(t, F);
  }
}

}  // namespace korva
