// The transformer step: every winding's history current for the next
// solution, and for magnetic-circuit (UMEC) cores the flux and saturation
// state carried from step to step with the compensation currents that turn
// saturation into winding current sources (the network matrices never
// change with saturation).
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <immintrin.h>
#include <type_traits>
#include <vector>

#include "input/map_state.hpp"
#include "platform/cpu.hpp"
#include "run/abort_report.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

constexpr int32 L23 = kUmecOrder;
constexpr std::size_t kMat = static_cast<std::size_t>(L23) * static_cast<std::size_t>(L23);

inline f64 node_v(int32 n, int32 ss) { return n != 0 ? g_nodes.NodeVoltage(n, ss) : 0.0; }

// Work storage of TRF_WSOLVE (cleared at every call). The branch and
// winding vectors are one-based (element 0 unused).
struct WsolveWork {
  f64 phi[L23 + 1], F[L23 + 1], p[L23 + 1];
  int32 s[L23 + 1];
  f64 N[L23 + 1], v[L23 + 1], i[L23 + 1], x[L23 + 1], y1[L23 + 1], y2[L23 + 1], d[L23 + 1];
  f64 hsat[L23];
  f64 G[kMat];
};
WsolveWork g_ws;

}  // namespace

void TRF_BH_MMF(int32 trf, f64 phi, f64& F, int32& s, f64 A, f64 l, f64& p) {
  const XfmrGroup& x = g_xfmr;
  if (x.UmecSaturation(trf) != 1) {
    p = A * x.UmecMu(trf) / l;
    F = phi / p;
    s = 0;
    return;
  }
  const f64 B = phi / A;
  const f64 b = std::fabs(B);
  const f64 B1 = x.UmecBhB(1, trf), H1 = x.UmecBhH(1, trf);
  f64 mu = 0.0, h = 0.0;
  if (B1 > b || x.UmecBhB(2, trf) <= 0.0) {
    mu = B1 / H1;
    h = b / mu;
    s = 0;
  } else {
    s = 1;
    int32 n = kBhPoints;
    for (int32 k = 2; k <= kBhPoints; ++k) {
      if (x.UmecBhB(k, trf) <= 0.0) {
        n = k - 1;
        break;
      }
    }
    int32 k = n;
    for (int32 q = 2; q <= n; ++q) {
      if (x.UmecBhB(q, trf) > b) {
        k = q;
        break;
      }
    }
    mu = (x.UmecBhB(k, trf) - x.UmecBhB(k - 1, trf)) / (x.UmecBhH(k, trf) - x.UmecBhH(k - 1, trf));
    h = (b - x.UmecBhB(k - 1, trf)) / mu + x.UmecBhH(k - 1, trf);
  }
  F = B > 0.0 ? h * l : -l * h;
  p = F == 0.0 ? mu * A / l : phi / F;
}

void TRF_BH_FLUX(int32 trf, f64 F, f64& phi, int32& s, f64 A, f64 l, f64& p) {
  const XfmrGroup& x = g_xfmr;
  if (x.UmecSaturation(trf) != 1) {
    p = A * x.UmecMu(trf) / l;
    phi = F * p;
    s = 0;
    return;
  }
  const f64 H = F / l;
  const f64 h = std::fabs(H);
  const f64 B1 = x.UmecBhB(1, trf), H1 = x.UmecBhH(1, trf);
  f64 mu = 0.0, b = 0.0;
  if (H1 > h || x.UmecBhH(2, trf) <= 0.0) {
    mu = B1 / H1;
    b = h * mu;
    s = 0;
  } else {
    s = 1;
    int32 n = kBhPoints;
    for (int32 k = 2; k <= kBhPoints; ++k) {
      if (x.UmecBhH(k, trf) <= 0.0) {
        n = k - 1;
        break;
      }
    }
    int32 k = n;
    for (int32 q = 2; q <= n; ++q) {
      if (x.UmecBhH(q, trf) > h) {
        k = q;
        break;
      }
    }
    mu = (x.UmecBhB(k, trf) - x.UmecBhB(k - 1, trf)) / (x.UmecBhH(k, trf) - x.UmecBhH(k - 1, trf));
    b = (h - x.UmecBhH(k - 1, trf)) * mu + x.UmecBhB(k - 1, trf);
  }
  phi = H > 0.0 ? b * A : -A * b;
  p = F == 0.0 ? mu * A / l : phi / F;
}

void TRF_WSOLVE(int32 ss, int32 trf) {
  NodeGroup& nd = g_nodes;
  XfmrGroup& x = g_xfmr;
  if (nd.TrfModel(trf) != 1) return;
  WsolveWork& w = g_ws;
  const f64 DELT = g_run.DELT;
  const int32 NW = nd.TrfWindingCount(trf);
  const int32 NB = x.UmecBranchCount(trf);
  const int32 t = x.UmecCoreType(trf);
  // 1. Work storage cleared.
  for (int32 b = 0; b <= L23; ++b) {
    w.phi[b] = w.F[b] = w.p[b] = 0.0;
    w.s[b] = 0;
    w.N[b] = w.v[b] = w.i[b] = w.x[b] = w.y1[b] = w.y2[b] = w.d[b] = 0.0;
  }
  for (int32 b = 0; b < L23; ++b) w.hsat[b] = 0.0;
  for (std::size_t k = 0; k < kMat; ++k) w.G[k] = 0.0;
  // 2. The fluxes of the last step kept.
  for (int32 b = 1; b <= L23; ++b) x.UmecBranchFluxPrev(b, trf) = x.UmecBranchFlux(b, trf);
  // 3. Turns, winding voltages and currents, leakage permeances.
  f64* phi = w.phi;
  f64* F = w.F;
  f64* p = w.p;
  int32* s = w.s;
  f64* N = w.N;
  f64* v = w.v;
  f64* cur = w.i;
  for (int32 k = 1; k <= NW; ++k) {
    N[k] = x.UmecTurns(k, trf);
    x.UmecCompCurPrev(k, trf) = x.UmecCompCur(k, trf);
    v[k] = node_v(nd.TrfNodeFrom(k, trf), ss) - node_v(nd.TrfNodeTo(k, trf), ss);
    cur[k] = nd.TrfWindingCur(k, trf) + x.UmecCompCur(k, trf);
    p[NW + k] = x.UmecLeakPerm(k, trf);
  }
  // 4. Limb sections (trapezoidal flux integration) and leakage paths.
  const f64 limbA = x.UmecLimbArea(trf), limbL = x.UmecLimbLength(trf);
  const f64 yokeA = x.UmecYokeArea(trf), yokeL = x.UmecYokeLength(trf);
  const f64 outA = x.UmecOuterArea(trf), outL = x.UmecOuterLength(trf);
  for (int32 k = 1; k <= NW; ++k) {
    phi[k] = x.UmecBranchFlux(k, trf) + (DELT / (2.0 * N[k])) * 1000.0 * (v[k] + x.UmecWindingVoltPrev(k, trf));
    TRF_BH_MMF(trf, phi[k], F[k], s[k], limbA, limbL, p[k]);
    phi[NW + k] = (1000.0 * N[k] * cur[k] - F[k]) * p[NW + k];
    s[NW + k] = 0;
  }
  // 5. The branches of the core type.
  auto W = [&](int32 k) { return 1000.0 * (N[2 * k - 1] * cur[2 * k - 1] + N[2 * k] * cur[2 * k]); };
  auto yoke_mmf = [&](int32 b) { TRF_BH_MMF(trf, phi[b], F[b], s[b], yokeA, yokeL, p[b]); };
  const f64 air = x.UmecAirPerm(trf);
  switch (t) {
    case 0:
      for (int32 k = 1; k <= 3; ++k) {
        phi[12 + k] = phi[2 * k - 1] - phi[2 * k + 5];
        yoke_mmf(12 + k);
      }
      break;
    case 1:
      p[15] = p[16] = p[17] = air;
      phi[15] = (W(1) - F[1] - F[2]) * p[15];
      phi[16] = (W(2) - F[3] - F[4]) * p[16];
      phi[17] = (W(3) - F[5] - F[6]) * p[17];
      s[15] = s[16] = s[17] = 0;
      phi[13] = phi[1] - phi[7] - phi[15];
      phi[14] = phi[5] - phi[11] - phi[17];
      yoke_mmf(13);
      yoke_mmf(14);
      break;
    case 2:
      F[15] = W(1) - (F[1] + F[2]) * limbL;
      F[17] = W(3) - (F[5] + F[6]) * limbL;
      TRF_BH_FLUX(trf, F[15], phi[15], s[15], outA, outL, p[15]);
      TRF_BH_FLUX(trf, F[17], phi[17], s[17], outA, outL, p[17]);
      F[16] = W(2) - (F[3] + F[4]) * limbL;
      F[13] = F[15] - F[16];
      F[14] = F[17] - F[16];
      TRF_BH_FLUX(trf, F[13], phi[13], s[13], yokeA, yokeL, p[13]);
      TRF_BH_FLUX(trf, F[14], phi[14], s[14], yokeA, yokeL, p[14]);
      phi[16] = phi[3] - phi[9] + phi[13] + phi[14];
      phi[18] = phi[1] - phi[7] - phi[13] - phi[15];
      phi[19] = phi[5] - phi[11] - phi[14] - phi[17];
      s[16] = s[18] = s[19] = 0;
      p[16] = p[18] = p[19] = air;
      break;
    case 3:
      phi[5] = phi[1] - phi[3];
      yoke_mmf(5);
      break;
    case 4:
      phi[7] = phi[1] - phi[4];
      yoke_mmf(7);
      break;
    case 5:
      phi[9] = phi[1] - phi[5];
      yoke_mmf(9);
      break;
    default: break;
  }
  // 6., 7. The unsaturated companion's predictions.
  f64* xv = w.x;
  f64* y1 = w.y1;
  f64* y2 = w.y2;
  for (int32 k = 1; k <= NW; ++k) xv[k] = (2.0 / (1000.0 * DELT)) * N[k] * phi[k] + v[k];
  for (int32 r = 1; r <= NW; ++r) {
    f64 a1 = 0.0, a2 = 0.0;
    for (int32 c = 1; c <= NW; ++c) {
      const f64 wrc = nd.TrfHistVMat(r, c, trf);
      a1 += wrc * xv[c];
      a2 += wrc * v[c];
    }
    y1[r] = a1;
    y2[r] = a2;
  }
  // 8. Segment changes.
  bool saturated = false;
  for (int32 b = 1; b <= NB; ++b) {
    if (std::abs(x.UmecSegment(b, trf) - s[b]) == 1) g_taps.ChatterPending(ss) = kTrue;
    if (s[b] == 1) saturated = true;
  }
  // 9. Compensation: the saturated companion's prediction minus the
  // unsaturated one's.
  if (saturated && x.UmecRebuild(trf) == 1) {
    int32 flag = 0;
    TRF_WMAT(w.p + 1, w.N + 1, w.v + 1, w.phi + 1, NW, NB, w.G, w.hsat, t, flag);
    if (flag != 0) {
      textio::FreeLine().text("ERROR during solution of transformers!").write();
      textio::FreeLine().text("The saturated core matrix of transformer ").integer(trf).text(" is singular.").write();
      ABNORMAL_END("TRF_WSOLVE", 0);
    }
    const f64 ramp = x.TrfRampFactor(trf);
    for (int32 r = 1; r <= NW; ++r) {
      f64 gv = 0.0;
      for (int32 c = 1; c <= NW; ++c)
        gv += w.G[static_cast<std::size_t>(r - 1) + static_cast<std::size_t>(c - 1) * L23] * v[c];
      const f64 d = gv + w.hsat[r - 1] - y2[r] - y1[r];
      w.d[r] = d;
      x.UmecCompCur(r, trf) = ramp * d;
    }
  } else {
    for (int32 r = 1; r <= NW; ++r) x.UmecCompCur(r, trf) = 0.0;
  }
  // 10. The state for the next step. The winding voltage it replaces is kept
  // as the start value against which a switching instant interpolates.
  for (int32 k = 1; k <= NW; ++k) {
    x.UmecWindingVoltStart(k, trf) = x.UmecWindingVoltPrev(k, trf);
    x.UmecWindingVoltPrev(k, trf) = v[k];
  }
  for (int32 b = 1; b <= NB; ++b) {
    x.UmecBranchFlux(b, trf) = phi[b];
    x.UmecSegment(b, trf) = s[b];
  }
}

namespace {

// The transformers of each subsystem (index ss - 1) as subsystem_transformers
// keeps them, with the count of array changes and the subsystems, winding
// counts and models of transformers 1..NumTransformers they were formed at.
struct KeptTransformers {
  SubsystemTransformers kept;
  std::uint64_t changes = ~std::uint64_t{0};
  std::vector<int32> subsys, windings, models;
};
std::vector<KeptTransformers> g_kept_transformers;

// Whether the subsystems, winding counts and models of transformers 1..n
// are those k was formed at: one pass over the three arrays, inline (the
// check runs three times a step).
bool same_transformers(const NodeGroup& nd, int32 n, const KeptTransformers& k) {
  if (static_cast<std::size_t>(n) != k.subsys.size()) return false;
  const int32 *a = nd.TrfSubsys.data(), *b = nd.TrfWindingCount.data(), *c = nd.TrfModel.data();
  const int32 *ka = k.subsys.data(), *kb = k.windings.data(), *kc = k.models.data();
  std::uint32_t differ = 0;
  for (int32 i = 0; i < n; ++i)
    differ |= static_cast<std::uint32_t>((a[i] ^ ka[i]) | (b[i] ^ kb[i]) | (c[i] ^ kc[i]));
  return differ == 0;
}

// One-based pointer to the windings of transformer trf in a (winding,
// transformer) array: windings_of(a, trf)[w] is a(w, trf); null for an array
// that is not allocated (a set-up that gives a model no such state), which
// the loops that read it then never reach.
template <typename T>
T* windings_of(RtArray<T>& a, int32 trf) {
  if (a.data() == nullptr) return nullptr;
  return a.data() + static_cast<std::size_t>(trf - 1) * static_cast<std::size_t>(a.extent(1)) - 1;
}

// Transformer trf's section of a winding matrix, or null where the matrix is
// not allocated.
const f64* matrix_of(RtArray<f64>& a, int32 trf) { return a.data() == nullptr ? nullptr : a.section(trf); }

}  // namespace

const SubsystemTransformers& subsystem_transformers(int32 ss) {
  NodeGroup& nd = g_nodes;
  const int32 ntr = g_map.NumTransformers > 0 ? g_map.NumTransformers : 0;
  std::vector<KeptTransformers>& all = g_kept_transformers;
  if (all.size() < static_cast<std::size_t>(ss)) all.resize(static_cast<std::size_t>(ss));
  KeptTransformers& k = all[static_cast<std::size_t>(ss - 1)];
  if (k.changes == g_rtmem.Changes && same_transformers(nd, ntr, k)) return k.kept;
  auto values = [ntr](const RtArray<int32>& a, std::vector<int32>& v) { v.assign(a.data(), a.data() + ntr); };
  values(nd.TrfSubsys, k.subsys);
  values(nd.TrfWindingCount, k.windings);
  values(nd.TrfModel, k.models);
  k.kept.list.clear();
  k.kept.ld_imat = static_cast<std::size_t>(nd.TrfHistIMat.extent(1));
  k.kept.ld_vmat = static_cast<std::size_t>(nd.TrfHistVMat.extent(1));
  for (int32 trf = 1; trf <= ntr; ++trf) {
    if (std::abs(nd.TrfSubsys(trf)) != ss) continue;
    k.kept.list.push_back({trf, nd.TrfWindingCount(trf), nd.TrfModel(trf) == 1, windings_of(nd.TrfNodeFrom, trf),
                           windings_of(nd.TrfNodeTo, trf), windings_of(nd.TrfWindingCur, trf),
                           windings_of(nd.TrfHistCur, trf), windings_of(nd.TrfHistCurPrev, trf),
                           windings_of(g_xfmr.UmecCompCur, trf), windings_of(nd.TrfWindingCurOut, trf),
                           matrix_of(nd.TrfHistIMat, trf), matrix_of(nd.TrfHistVMat, trf)});
  }
  k.changes = g_rtmem.Changes;
  return k.kept;
}

namespace {

// The arrays of one transformer read and written by its history step
// (one-based pointers; IMat and VMat are the leading-dimension-ld sections,
// zero-based, element (i, j) at (i - 1) + (j - 1) ld).
struct TrfHistory {
  const int32* from;
  const int32* to;
  const f64* wcur;
  const f64* im;
  const f64* vm;
  std::size_t ld;
  f64* h;
  f64* hprev;
  const f64* comp;
};

// The history step of transformer trf of subsystem ss: winding voltages v
// from the node voltages nv and currents c, the magnetic state of a UMEC
// core, then every winding's history current sum_j IMat(i, j) c(j) +
// VMat(i, j) v(j) (terms in the order j = 1..nw), its previous value kept,
// and its injection with the compensation current into the nodal history
// currents hc. kNw is the number of windings where it is known when
// compiled (the loops then unrolled), else 0 and nw gives it; v and c have
// room for the windings 1..nw.
template <int32 kNw>
[[gnu::always_inline]] inline void history_currents(int32 ss, int32 trf, int32 nw, bool umec, const TrfHistory& t,
                                                    const f64* nv, f64* v, f64* c, f64* hc) {
  if constexpr (kNw > 0) nw = kNw;
  for (int32 k = 1; k <= nw; ++k) {
    v[k] = (t.from[k] != 0 ? nv[t.from[k]] : 0.0) - (t.to[k] != 0 ? nv[t.to[k]] : 0.0);
    c[k] = t.wcur[k];
  }
  if (umec) TRF_WSOLVE(ss, trf);
  for (int32 i = 1; i <= nw; ++i) {
    f64 sum = 0.0;
    for (int32 j = 1; j <= nw; ++j) {
      const std::size_t o = static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * t.ld;
      sum += t.im[o] * c[j] + t.vm[o] * v[j];
    }
    t.hprev[i] = t.h[i];
    t.h[i] = sum;
    const f64 ci = sum + t.comp[i];
    if (t.from[i] != 0) hc[t.from[i]] += ci;
    if (t.to[i] != 0) hc[t.to[i]] -= ci;
  }
}

// The history step of transformer k as history_currents gives it, in the
// unrolled form for two and three windings, else in the general one (v and
// c: the work columns of more windings).
[[gnu::always_inline]] inline void transformer_history(int32 ss, const TrfStepColumns& k, std::size_t ld,
                                                      const f64* nv, f64* wv, f64* wc, f64* hc) {
  const TrfHistory t{k.from, k.to, k.wcur, k.imat, k.vmat, ld, k.hist, k.hist_prev, k.comp};
  if (k.nw == 2) {
    f64 v[3], c[3];
    history_currents<2>(ss, k.trf, 2, k.umec, t, nv, v, c, hc);
  } else if (k.nw == 3) {
    f64 v[4], c[4];
    history_currents<3>(ss, k.trf, 3, k.umec, t, nv, v, c, hc);
  } else {
    history_currents<0>(ss, k.trf, k.nw, k.umec, t, nv, wv, wc, hc);
  }
}

// The history step of transformer k of kNw windings (two or three) without
// a UMEC core, winding w in lane w - 1 of AVX2 words (the lanes after kNw
// neither read nor written): history_currents<kNw>'s operations on each
// winding in their order, no fused operations, so the results are the
// same. The winding voltages come from winding_volts; the injections into
// the nodes stay scalar, in history_currents' order.
template <int32 kNw>
[[gnu::target("avx2"), gnu::always_inline]] inline void lane_history(const TrfStepColumns& k, std::size_t ld,
                                                                    const f64* nv, f64* hc) {
  static_assert(kNw >= 2 && kNw <= 4);
  // Local copies: the stores below may alias anything, k included.
  const int32 *from = k.from, *to = k.to;
  const f64 *wcur = k.wcur, *im = k.imat, *vm = k.vmat, *comp = k.comp;
  f64 *hist = k.hist, *hist_prev = k.hist_prev;
  const __m256i lanes = winding_lanes<kNw>();
  const __m256d v = winding_volts<kNw>(from, to, nv);
  const __m256d c = _mm256_maskload_pd(wcur + 1, lanes);
  // sum: 0 plus, for j = 1..kNw, column j of both matrices times winding
  // j's current and voltage.
  __m256d sum = _mm256_setzero_pd();
  auto term = [&](auto j, __m256d cj, __m256d vj) __attribute__((target("avx2"), always_inline)) {
    const std::size_t o = static_cast<std::size_t>(decltype(j)::value - 1) * ld;
    sum = _mm256_add_pd(sum, _mm256_add_pd(_mm256_mul_pd(_mm256_maskload_pd(im + o, lanes), cj),
                                           _mm256_mul_pd(_mm256_maskload_pd(vm + o, lanes), vj)));
  };
  term(std::integral_constant<int32, 1>{}, _mm256_permute4x64_pd(c, 0x00), _mm256_permute4x64_pd(v, 0x00));
  term(std::integral_constant<int32, 2>{}, _mm256_permute4x64_pd(c, 0x55), _mm256_permute4x64_pd(v, 0x55));
  if constexpr (kNw > 2)
    term(std::integral_constant<int32, 3>{}, _mm256_permute4x64_pd(c, 0xAA), _mm256_permute4x64_pd(v, 0xAA));
  if constexpr (kNw > 3)
    term(std::integral_constant<int32, 4>{}, _mm256_permute4x64_pd(c, 0xFF), _mm256_permute4x64_pd(v, 0xFF));
  alignas(32) f64 ci[4];
  _mm256_store_pd(ci, _mm256_add_pd(sum, _mm256_maskload_pd(comp + 1, lanes)));
  _mm256_maskstore_pd(hist_prev + 1, lanes, _mm256_maskload_pd(hist + 1, lanes));
  _mm256_maskstore_pd(hist + 1, lanes, sum);
  for (int32 i = 1; i <= kNw; ++i) {
    const int32 f = from[i], t = to[i];
    if (f != 0) hc[f] += ci[i - 1];
    if (t != 0) hc[t] -= ci[i - 1];
  }
}

// transformer_history out of line, for the transformers the AVX2 loop
// does not take itself (which then keeps its registers for its own).
[[gnu::noinline]] void other_transformer_history(int32 ss, const TrfStepColumns& k, std::size_t ld,
                                                 const f64* nv, f64* wv, f64* wc, f64* hc) {
  transformer_history(ss, k, ld, nv, wv, wc, hc);
}

// The history steps of the transformers of subsystem ss in number order;
// the AVX2 form takes the two- and three-winding ones without a UMEC core
// in lane_history.
[[gnu::target("avx2")]] void transformer_histories_avx2(int32 ss, const SubsystemTransformers& trfs,
                                                        const f64* nv, f64* wv, f64* wc, f64* hc) {
  const std::size_t ld = trfs.ld_imat;
  for (const TrfStepColumns& k : trfs.list) {
    if (k.nw == 2 && !k.umec)
      lane_history<2>(k, ld, nv, hc);
    else if (k.nw == 3 && !k.umec)
      lane_history<3>(k, ld, nv, hc);
    else
      other_transformer_history(ss, k, ld, nv, wv, wc, hc);
  }
}

}  // namespace

void DSMDYN(int32 ss) {
  NodeGroup& nd = g_nodes;
  const int32 nn = nd.BusCount(ss);
  if (nn >= 1) {
    // The previous history currents take the present ones, which are
    // cleared for the sums below: one pass over the two columns (which are
    // apart), eight nodes at a time in SSE2 words, instead of a block copy
    // and a block clear one after the other, which would read the present
    // column twice. Intrinsics, as a plain loop is split back into the two.
    f64* hc = &nd.NodeHistCur(1, ss);
    f64* hp = &nd.NodeHistCurPrev(1, ss);
    const __m128d zero = _mm_setzero_pd();
    int32 i = 0;
    for (; i + 8 <= nn; i += 8) {
      const __m128d a = _mm_loadu_pd(hc + i), b = _mm_loadu_pd(hc + i + 2);
      const __m128d c = _mm_loadu_pd(hc + i + 4), d = _mm_loadu_pd(hc + i + 6);
      _mm_storeu_pd(hp + i, a);
      _mm_storeu_pd(hp + i + 2, b);
      _mm_storeu_pd(hp + i + 4, c);
      _mm_storeu_pd(hp + i + 6, d);
      _mm_storeu_pd(hc + i, zero);
      _mm_storeu_pd(hc + i + 2, zero);
      _mm_storeu_pd(hc + i + 4, zero);
      _mm_storeu_pd(hc + i + 6, zero);
    }
    for (; i < nn; ++i) {
      hp[i] = hc[i];
      hc[i] = 0.0;
    }
  }
  const int32 own = nd.SsTrfCount(ss);
  if (own == 0 || g_map.NumTransformers <= 0) return;
  f64* wv = g_taps.TrfWorkVolt.data() - 1;
  f64* wc = g_taps.TrfWorkCur.data() - 1;
  const f64* nv = &nd.NodeVoltage(1, ss) - 1;
  f64* hc = &nd.NodeHistCur(1, ss) - 1;
  // The transformers of the subsystem (see transformer_history).
  const SubsystemTransformers& trfs = subsystem_transformers(ss);
  if (trfs.list.size() > static_cast<std::size_t>(own)) {
    textio::FreeLine().text("ERROR during solution of transformers!").write();
    textio::FreeLine().text("Transformer Subsystem Numbers are mis-aligned!").write();
    ABNORMAL_END("DSMDYN", 0);
  }
  if (kAvx2) {
    transformer_histories_avx2(ss, trfs, nv, wv, wc, hc);
    return;
  }
  for (const TrfStepColumns& k : trfs.list) transformer_history(ss, k, trfs.ld_imat, nv, wv, wc, hc);
}

}  // namespace korva
