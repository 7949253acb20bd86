// Transformer windings at the reached instant: winding currents from the
// winding voltages of the solution, and the history and saturation state of
// each transformer moved to the instant the sub-step reached.
#include <cstddef>
#include <cstdlib>
#include <immintrin.h>
#include <type_traits>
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

// The regular sub-step's winding currents of transformer k (winding_currents
// in its unrolled forms for two and three windings, else the general one)
// and its magnetic-branch state. volts: the winding voltages of more windings.
[[gnu::always_inline]] inline void regular_windings(const TrfStepColumns& k, std::size_t ld, const f64* sv,
                                                   f64 F, bool StartSolve, bool InstantSolve,
                                                   std::vector<f64>& volts) {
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

// winding_currents<kNw> (two or three windings) of transformer k with
// winding j in lane j - 1 of AVX2 words, on a processor that has it (the
// lanes after kNw neither read nor written). Winding j's current is 0 plus
// its terms in winding_currents' order: W(j, 1) v1 .. W(j, j - 1) v(j - 1),
// its history current h(j), then W(j, j) vj .. W(j, kNw) v(kNw). So the
// s-th addition takes, in lane j - 1, the product of column s (j > s),
// h(j) (j = s) or the product of column s - 1 (j < s): the same operations
// in the same order (no fused operations), the same results.
template <int32 kNw>
[[gnu::target("avx2"), gnu::always_inline]] inline void lane_winding_currents(const TrfStepColumns& k,
                                                                             std::size_t ld, const f64* sv,
                                                                             const f64* hist) {
  const f64* w = k.vmat;
  f64* cur = k.wcur;
  const __m256i lanes = winding_lanes<kNw>();
  const __m256d v = winding_volts<kNw>(k.from, k.to, sv);
  const __m256d h = _mm256_maskload_pd(hist + 1, lanes);
  // Column j of W times vj, for j = 1..kNw (p[0] unused).
  __m256d p[kNw + 1];
  p[0] = _mm256_setzero_pd();
  p[1] = _mm256_mul_pd(_mm256_maskload_pd(w, lanes), _mm256_permute4x64_pd(v, 0x00));
  p[2] = _mm256_mul_pd(_mm256_maskload_pd(w + ld, lanes), _mm256_permute4x64_pd(v, 0x55));
  if constexpr (kNw > 2) p[3] = _mm256_mul_pd(_mm256_maskload_pd(w + 2 * ld, lanes), _mm256_permute4x64_pd(v, 0xAA));
  __m256d I = _mm256_setzero_pd();
  auto add = [&](auto step) __attribute__((target("avx2"), always_inline)) {
    constexpr int32 s = decltype(step)::value;
    // Lanes below s - 1 take column s - 1, lane s - 1 the history current,
    // the lanes from s on column s.
    const __m256d before = _mm256_blend_pd(p[s - 1], h, 1 << (s - 1));
    if constexpr (s <= kNw)
      I = _mm256_add_pd(I, _mm256_blend_pd(before, p[s], 0xF & ~((1 << s) - 1)));
    else
      I = _mm256_add_pd(I, before);
  };
  add(std::integral_constant<int32, 1>{});
  add(std::integral_constant<int32, 2>{});
  add(std::integral_constant<int32, 3>{});
  if constexpr (kNw > 2) add(std::integral_constant<int32, 4>{});
  _mm256_maskstore_pd(cur + 1, lanes, I);
}

// regular_windings out of line, for the transformers the AVX2 loop does not
// take itself (which then keeps its registers for its own).
[[gnu::noinline]] void other_regular_windings(const TrfStepColumns& k, std::size_t ld, const f64* sv, f64 F,
                                              bool StartSolve, bool InstantSolve, std::vector<f64>& volts) {
  regular_windings(k, ld, sv, F, StartSolve, InstantSolve, volts);
}

// regular_windings of the transformers of a subsystem, the two- and
// three-winding ones without a UMEC core in lane_winding_currents.
[[gnu::target("avx2")]] void regular_windings_avx2(const SubsystemTransformers& trfs, const f64* sv, f64 F,
                                                   bool StartSolve, bool InstantSolve, std::vector<f64>& volts) {
  const std::size_t ld = trfs.ld_vmat;
  for (const TrfStepColumns& k : trfs.list) {
    if (k.nw == 2 && !k.umec)
      lane_winding_currents<2>(k, ld, sv, StartSolve ? k.hist_prev : k.hist);
    else if (k.nw == 3 && !k.umec)
      lane_winding_currents<3>(k, ld, sv, StartSolve ? k.hist_prev : k.hist);
    else
      other_regular_windings(k, ld, sv, F, StartSolve, InstantSolve, volts);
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
    static std::vector<f64> volts;  // the winding voltages of more windings
    if (kAvx2) {
      regular_windings_avx2(trfs, sv, F, StartSolve, InstantSolve, volts);
    } else {
      for (const TrfStepColumns& k : trfs.list)
        regular_windings(k, trfs.ld_vmat, sv, F, StartSolve, InstantSolve, volts);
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
