// Winding matrices of magnetic-circuit (UMEC) cores: the inverse winding
// inductance matrix from the branch permeances, the turns and the incidence
// matrix of the core type, scaled into the companion conductance of the
// coupled windings, and the matching history currents.
//
// Branch order of one transformer: limb sections 1..NW, leakage paths
// NW+1..2NW, then the branches of the core type. Fluxes are carried as 1000
// times the time integral of winding voltage over turns.
#include <cmath>
#include <cstddef>

#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "transformers/transformers.hpp"

namespace korva {

namespace {

// Leading dimension of the square matrices here: column j starts at (j - 1) * L23 however small
// the block in use, so routines can work on a leading n x n block without repacking.
constexpr int32 L23 = kUmecOrder;
constexpr std::size_t kMat = static_cast<std::size_t>(L23) * static_cast<std::size_t>(L23);

// Takes 1-based indices into column-major storage, with no range check.
inline f64& at(f64* a, int32 i, int32 j) {
  return a[static_cast<std::size_t>(i - 1) + static_cast<std::size_t>(j - 1) * static_cast<std::size_t>(L23)];
}

// One nonzero element of A. For example, the first three entries of kType3 say that the flux of
// branch 1 equals the sum of the fluxes of branches 3 and 5.
struct Incidence {
  int8_t row, branch, sign;
};

// Nonzero entries of the incidence matrix of each core type: every row is a
// magnetic node whose branch fluxes, with these signs, sum to zero.
constexpr Incidence kType0[] = {{1, 1, 1},  {1, 7, -1},  {1, 13, -1}, {2, 1, -1},  {2, 2, 1},   {2, 7, 1},
                                {2, 8, -1}, {3, 3, 1},   {3, 9, -1},  {3, 14, -1}, {4, 3, -1},  {4, 4, 1},
                                {4, 9, 1},  {4, 10, -1}, {5, 5, 1},   {5, 11, -1}, {5, 15, -1}, {6, 5, -1},
                                {6, 6, 1},  {6, 11, 1},  {6, 12, -1}};
// Unlike type 0, whose winding pairs share no branch, branches 13 and 14 appear in two nodes each
// (1 and 3, 5 and 3), which couples the three pairs.
constexpr Incidence kType1[] = {{1, 1, 1},   {1, 7, -1}, {1, 13, -1}, {1, 15, -1}, {2, 1, -1},  {2, 2, 1},
                                {2, 7, 1},   {2, 8, -1}, {3, 3, 1},   {3, 9, -1},  {3, 13, 1},  {3, 14, 1},
                                {3, 16, -1}, {4, 3, -1}, {4, 4, 1},   {4, 9, 1},   {4, 10, -1}, {5, 5, 1},
                                {5, 11, -1}, {5, 14, -1}, {5, 17, -1}, {6, 5, -1},  {6, 6, 1},   {6, 11, 1},
                                {6, 12, -1}};
// Nodes 1 and 5 each have two return branches (15 with 18, 17 with 19), while node 3 has only
// branch 16.
constexpr Incidence kType2[] = {{1, 1, 1},   {1, 7, -1},  {1, 13, -1}, {1, 15, -1}, {1, 18, -1}, {2, 1, -1},
                                {2, 2, 1},   {2, 7, 1},   {2, 8, -1},  {3, 3, 1},   {3, 9, -1},  {3, 13, 1},
                                {3, 14, 1},  {3, 16, -1}, {4, 3, -1},  {4, 4, 1},   {4, 9, 1},   {4, 10, -1},
                                {5, 5, 1},   {5, 11, -1}, {5, 14, -1}, {5, 17, -1}, {5, 19, -1}, {6, 5, -1},
                                {6, 6, 1},   {6, 11, 1},  {6, 12, -1}};
constexpr Incidence kType3[] = {{1, 1, 1}, {1, 3, -1}, {1, 5, -1}, {2, 1, -1}, {2, 2, 1}, {2, 3, 1}, {2, 4, -1}};
constexpr Incidence kType4[] = {{1, 1, 1},  {1, 4, -1}, {1, 7, -1}, {2, 1, -1}, {2, 2, 1}, {2, 4, 1},
                                {2, 5, -1}, {3, 2, -1}, {3, 3, 1},  {3, 5, 1},  {3, 6, -1}};
constexpr Incidence kType5[] = {{1, 1, 1}, {1, 5, -1}, {1, 9, -1}, {2, 1, -1}, {2, 2, 1},  {2, 5, 1},
                                {2, 6, -1}, {3, 2, -1}, {3, 3, 1}, {3, 6, 1},  {3, 7, -1}, {4, 3, -1},
                                {4, 4, 1}, {4, 7, 1},  {4, 8, -1}};

// The winding count nw is also the number of incidence rows, which is why TRF_WMAT can size its
// node matrix by nw.
struct CoreTypeRow {
  const Incidence* entries;
  std::size_t count;
  int32 nw, nb;
};
// Indexed directly by the core type, so the order of the rows is part of the data. The branch
// count is two per winding plus the core's own branches: type 2 has 12 + 7 = 19.
constexpr CoreTypeRow kCoreTypes[] = {
    {kType0, std::size(kType0), 6, 15}, {kType1, std::size(kType1), 6, 17}, {kType2, std::size(kType2), 6, 19},
    {kType3, std::size(kType3), 2, 5},  {kType4, std::size(kType4), 3, 7},  {kType5, std::size(kType5), 4, 9}};

// Work storage of TRF_WMAT (cleared at every call).
struct WmatWork {
  f64 A[kMat], At[kMat], N[kMat], P[kMat], T1[kMat], T2[kMat], T3[kMat], T4[kMat], T5[kMat], T6[kMat], Z[kMat];
  f64 u[L23];
};
// One shared instance, so two calls of TRF_WMAT must not overlap.
WmatWork g_wmat;

void clear(f64* a, std::size_t n) {
  for (std::size_t k = 0; k < n; ++k) a[k] = 0.0;
}

}  // namespace

// C := A B, with A of m x k and B of k x n. C must not overlap A or B, because each of its columns
// is zeroed before the products are summed. Rows of C beyond m keep their old contents.
void TRF_MATMUL23(int32 m, int32 k, int32 n, const f64* A, const f64* B, f64* C) {
  if (m < 1 || n < 1) return;
  for (int32 j = 1; j <= n; ++j) {
    f64* cj = C + static_cast<std::size_t>(j - 1) * L23;
    for (int32 i = 0; i < m; ++i) cj[i] = 0.0;
    for (int32 l = 1; l <= k; ++l) {
      const f64 b = B[static_cast<std::size_t>(l - 1) + static_cast<std::size_t>(j - 1) * L23];
      const f64* al = A + static_cast<std::size_t>(l - 1) * L23;
      for (int32 i = 0; i < m; ++i) cj[i] += al[i] * b;
    }
  }
}

// Inverts the leading n x n block in place by exchanging one variable per pass, without row
// interchanges. [[2, 1], [1, 2]] becomes [[0.5, -0.5], [0.5, 1.5]] after the first pass and [[2/3,
// -1/3], [-1/3, 2/3]] after the second.
void GJ_INVERT(f64* A, int32 n, int32& flag) {
  flag = 0;
  if (n < 1) return;
  if (n == 1) {
    at(A, 1, 1) = 1.0 / at(A, 1, 1);
    return;
  }
  for (int32 k = 1; k <= n; ++k) {
    const f64 p = at(A, k, k);
    // A pivot this small is passed over and the remaining passes still run, so with flag -1 the
    // block holds a partly exchanged matrix and not an inverse.
    if (std::fabs(p) < 1e-20) {
      flag = -1;
      continue;
    }
    const f64 r = 1.0 / p;
    at(A, k, k) = r;
    for (int32 i = 1; i <= n; ++i) {
      if (i == k) continue;
      const f64 m = at(A, i, k) * r;
      at(A, i, k) = m;
      // The multiplier is already stored; only its negligible effect on the rest of the row is
      // left out.
      if (std::fabs(m) < 1e-20) continue;
      for (int32 j = 1; j <= n; ++j)
        if (j != k) at(A, i, j) = at(A, i, j) - at(A, k, j) * m;
    }
    // Row k is rescaled last because the elimination above needs its old elements.
    for (int32 j = 1; j <= n; ++j)
      if (j != k) at(A, k, j) = -at(A, k, j) * r;
  }
}

// Solves the magnetic circuit for branch flux per winding current, Z = (P - P At (A P At)^-1 A P)
// N, and inverts its winding block to get current from flux. The trapezoidal rule then turns that
// into the conductance g and the history currents. Both g (L23 x L23) and hist (L23) are cleared
// in full, so the caller must supply full-size arrays. They are filled even when flag returns -1,
// so flag has to be tested before they are used.
void TRF_WMAT(const f64* perm, const f64* turns, const f64* volt, const f64* flux, int32 nw, int32 nb, f64* g,
              f64* hist, int32 coretype, int32& flag) {
  WmatWork& w = g_wmat;
  const f64 DELT = g_run.DELT;
  flag = 0;
  // 1. Results and work storage cleared.
  clear(hist, L23);
  clear(w.u, L23);
  clear(g, kMat);
  for (f64* a : {w.A, w.At, w.N, w.P, w.T1, w.T2, w.T3, w.T4, w.T5, w.T6, w.Z}) clear(a, kMat);
  // 2. Incidence matrix of the core type.
  if (coretype >= 0 && coretype <= 5) {
    const CoreTypeRow& t = kCoreTypes[coretype];
    for (std::size_t e = 0; e < t.count; ++e) at(w.A, t.entries[e].row, t.entries[e].branch) = t.entries[e].sign;
  }
  // 3. Turns, their reciprocals, permeances, the transpose.
  for (int32 i = 1; i <= nw; ++i) at(w.N, i, i) = turns[i - 1];
  for (int32 i = 1; i <= nb; ++i) at(w.P, i, i) = perm[i - 1];
  for (int32 i = 1; i <= L23; ++i)
    for (int32 j = 1; j <= L23; ++j) at(w.At, i, j) = at(w.A, j, i);
  // 4. Magnetic node matrix A P At and its inverse.
  TRF_MATMUL23(nb, nb, nw, w.P, w.At, w.T1);
  // The node matrix is nw x nw because each core type has as many magnetic nodes as windings.
  TRF_MATMUL23(nw, nb, nw, w.A, w.T1, w.T2);
  int32 f1 = 0;
  GJ_INVERT(w.T2, nw, f1);
  // 6. At (A P At)^-1 A.
  TRF_MATMUL23(nw, nw, nb, w.T2, w.A, w.T3);
  TRF_MATMUL23(nb, nw, nb, w.At, w.T3, w.T4);
  // 7. P At (A P At)^-1 A P.
  TRF_MATMUL23(nb, nb, nb, w.P, w.T4, w.T6);
  TRF_MATMUL23(nb, nb, nb, w.T6, w.P, w.T5);
  // 8. Branch fluxes per unit winding current.
  TRF_MATMUL23(nb, nb, nb, w.T5, w.N, w.Z);
  // Z holds T5 N here; negating it and adding P N on the diagonal gives (P - T5) N without another
  // work matrix.
  for (std::size_t k = 0; k < kMat; ++k) w.Z[k] = -w.Z[k];
  for (int32 i = 1; i <= nb; ++i) at(w.Z, i, i) = at(w.Z, i, i) + at(w.P, i, i) * at(w.N, i, i);
  // 9. Limb-section fluxes to winding currents.
  int32 f2 = 0;
  // Only the leading nw x nw block is inverted: limb sections come first in the branch order, so
  // these rows are the fluxes linked with the windings.
  GJ_INVERT(w.Z, nw, f2);
  flag = (f1 != 0 || f2 != 0) ? -1 : 0;
  // 10. Gamma, then the companion conductance.
  for (int32 j = 1; j <= nw; ++j) {
    // Column j is divided by the turns of winding j because its voltage over its turns is the rate
    // of change of its flux; half of DELT is the trapezoidal weight.
    const f64 ninv = 1.0 / turns[j - 1];
    for (int32 i = 1; i <= nw; ++i) at(g, i, j) = at(w.Z, i, j) * ninv * 0.5 * DELT;
  }
  // 11., 12. History currents.
  for (int32 i = 1; i <= nw; ++i) w.u[i - 1] = flux[i - 1] + 500.0 * DELT * volt[i - 1] / turns[i - 1];
  // The 500 DELT in u is half a step times the flux scale of 1000, and the 0.001 below removes
  // that scale again. With DELT = 50e-6 and 10 V on 10 turns, u gains 0.025.
  for (int32 i = 1; i <= nw; ++i) {
    f64 s = 0.0;
    for (int32 k = 1; k <= nw; ++k) s += at(w.Z, i, k) * w.u[k - 1];
    hist[i - 1] = 0.001 * s;
  }
}

// Builds the permeances from the core data and returns Gamma, the inverse inductance without the
// time step. Voltages and fluxes are passed as zero since the history currents are not used here.
// The static buffers, like the work storage of TRF_WMAT, rule out overlapping calls.
void TRF_WSETUP(int32 trf, RtArray<f64>& Gamma, int32& flag) {
  static f64 perm[L23], turns[L23], volt[L23], flux[L23], hist[L23], g[kMat];
  const XfmrGroup& x = g_xfmr;
  const int32 nw = g_nodes.TrfWindingCount(trf);
  clear(perm, L23);
  clear(turns, L23);
  clear(volt, L23);
  clear(flux, L23);
  const f64 mu = x.UmecMu(trf);
  // Permeance is mu times area over length; each winding's limb section gets the same value.
  const f64 limb = mu * x.UmecLimbArea(trf) / x.UmecLimbLength(trf);
  for (int32 w = 1; w <= nw && w <= L23; ++w) {
    turns[w - 1] = x.UmecTurns(w, trf);
    perm[w - 1] = limb;
    if (nw + w <= L23) perm[nw + w - 1] = x.UmecLeakPerm(w, trf);
  }
  const int32 type = x.UmecCoreType(trf);
  // Evaluated only in the cases that need them, so a core without outer limbs may carry an outer
  // length of 0 without a division by it.
  auto yoke = [&] { return mu * x.UmecYokeArea(trf) / x.UmecYokeLength(trf); };
  auto outer = [&] { return mu * x.UmecOuterArea(trf) / x.UmecOuterLength(trf); };
  switch (type) {
    case 0:
      // The indices are 0-based: perm[12] is branch 13 of the incidence tables, the first after
      // six limb sections and six leakage paths.
      perm[12] = perm[13] = perm[14] = yoke();
      break;
    case 1:
      perm[12] = perm[13] = yoke();
      perm[14] = perm[15] = perm[16] = x.UmecAirPerm(trf);
      break;
    case 2:
      perm[12] = perm[13] = yoke();
      // Branches 15 and 17 are the outer returns at nodes 1 and 5; 18 and 19 lie beside them, and
      // 16 is the return of node 3.
      perm[14] = perm[16] = outer();
      perm[15] = perm[17] = perm[18] = x.UmecAirPerm(trf);
      break;
    case 3: perm[4] = yoke(); break;
    case 4: perm[6] = yoke(); break;
    case 5: perm[8] = yoke(); break;
    default: break;
  }
  TRF_WMAT(perm, turns, volt, flux, nw, x.UmecBranchCount(trf), g, hist, type, flag);
  const f64 DELT = g_run.DELT;
  // Multiplying by 2 / DELT undoes the trapezoidal factor that TRF_WMAT put into g, so DELT must
  // not be zero.
  for (int32 j = 1; j <= nw; ++j)
    for (int32 i = 1; i <= nw; ++i) Gamma(i, j) = 2.0 * at(g, i, j) / DELT;
}

// Returns 0 for usable data, 1 for a wrong winding count and 2 for other faults, stopping at the
// first one found. `what` points to a string literal and stays valid after the return.
int32 umec_data_fault(int32 trf, const char*& what) {
  const XfmrGroup& x = g_xfmr;
  const int32 type = x.UmecCoreType(trf);
  what = "";
  // Tested first because the type indexes kCoreTypes below.
  if (type < 0 || type > 5) {
    what = "UMEC core type is not 0 to 5";
    return 2;
  }
  const CoreTypeRow& t = kCoreTypes[type];
  const int32 nw = g_nodes.TrfWindingCount(trf);
  if (nw != t.nw) {
    what = "UMEC winding count does not fit the core type";
    return 1;
  }
  if (x.UmecBranchCount(trf) != t.nb) {
    what = "UMEC branch count does not fit the core type";
    return 2;
  }
  for (int32 w = 1; w <= nw; ++w) {
    // The turns are divisors in TRF_WMAT.
    if (x.UmecTurns(w, trf) == 0.0) {
      what = "UMEC winding with zero turns";
      return 2;
    }
  }
  const bool outer = type == 2;
  // Written as !(x > 0) so that a NaN is rejected too. The outer limb is tested only for type 2,
  // the one type whose permeances use it.
  if (!(x.UmecLimbArea(trf) > 0.0) || !(x.UmecLimbLength(trf) > 0.0) || !(x.UmecYokeArea(trf) > 0.0) ||
      !(x.UmecYokeLength(trf) > 0.0) || (outer && (!(x.UmecOuterArea(trf) > 0.0) || !(x.UmecOuterLength(trf) > 0.0)))) {
    what = "UMEC core areas and lengths must be positive";
    return 2;
  }
  if (!(x.UmecMu(trf) > 0.0)) {
    what = "UMEC core permeability must be positive";
    return 2;
  }
  return 0;
}

}  // namespace korva
