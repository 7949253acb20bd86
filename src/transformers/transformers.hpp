// Transformers: the section reader of the map file, the coupled-winding
// matrices of magnetic-circuit (UMEC) cores, the transformer step of each
// subsystem inside the network solution, the core set-up and the set-up
// entries that the case's module code calls at time zero, and the tap
// changers.
//
// A transformer is a set of NW coupled windings; winding w lies between
// TrfNodeFrom(w, trf) and TrfNodeTo(w, trf) of subsystem |TrfSubsys(trf)|.
// In the step the windings obey i = W v + h with W = TrfHistVMat and the
// history current h = TrfHistIMat i' + TrfHistVMat v' formed from the last
// step's winding currents i' and voltages v' (TrfHistIMat = I - 2 W R).
#pragma once

#include <array>
#include <immintrin.h>
#include <string_view>
#include <vector>

#include "storage/rt_array.hpp"
#include "storage/ss_matrices.hpp"

namespace korva {

// Fixed storage of the magnetic-circuit routines: order 23.
inline constexpr int32 kUmecOrder = 23;
// Points of a B-H curve.
inline constexpr int32 kBhPoints = 10;

// The UMEC hand-over values that a UMEC set-up entry fills before it calls
// TRANSFORMER with table kind 3 (the windings' turns and leakage permeances
// go through UmecWindingData).
struct UmecHandOver {
  f64 UmecInLimbArea = 0.0;
  f64 UmecInLimbLength = 0.0;
  f64 UmecInYokeArea = 0.0;
  f64 UmecInYokeLength = 0.0;
  f64 UmecInOuterArea = 0.0;
  f64 UmecInOuterLength = 0.0;
  f64 UmecInAirPerm = 0.0;
  f64 UmecInMu = 0.0;
  std::array<f64, kBhPoints> UmecInBhH{};  // H axis of the hand-over curve
  std::array<f64, kBhPoints> UmecInBhB{};  // B axis of the hand-over curve
};
inline UmecHandOver g_umecin;

// ------------------------------------------------------ section reader ---

// Reads the "TRANSFORMERS:" section whose key line the record reader has just
// consumed and sets up the page's transformers (page map base by reference).
void DSMINT(int32& map_base);

// ---------------------------------------------------- winding matrices ---

// Magnetic-circuit winding matrices. Matrices are 23 x 23 by columns.
// g(1..nw, 1..nw) := (DELT/2) Gamma, hist(1..nw) the history currents of the
// given winding voltages and limb fluxes; flag -1 when an inversion met a
// pivot below 1e-20 (the results are then meaningless), else 0.
void TRF_WMAT(const f64* perm, const f64* turns, const f64* volt, const f64* flux, int32 nw, int32 nb, f64* g,
              f64* hist, int32 coretype, int32& flag);
// Gamma(i, j), i, j = 1..NW, of the unsaturated core of transformer trf;
// Gamma has leading dimension ND3. Flag as TRF_WMAT.
void TRF_WSETUP(int32 trf, RtArray<f64>& Gamma, int32& flag);
// C(1..m, 1..n) := A(1..m, 1..k) B(1..k, 1..n), leading dimension 23.
void TRF_MATMUL23(int32 m, int32 k, int32 n, const f64* A, const f64* B, f64* C);
// In-place Gauss-Jordan inversion of the leading n x n block (ld 23), no
// pivot search; flag -1 when a pivot was below 1e-20 (its step skipped).
void GJ_INVERT(f64* A, int32 n, int32& flag);

// Checks the UMEC data of transformer trf against the core-type table
// (core type 0 to 5, its winding and branch counts, nonzero turns, positive
// areas, lengths and permeability). Returns 0 when they fit, 1 when the
// winding count differs from the core type's, 2 for any other fault; `what`
// then tells the fault.
int32 umec_data_fault(int32 trf, const char*& what);

// ------------------------------------------------------------- the step ---

// The arrays of transformer trf that the step's loops over the transformers
// of a subsystem read and write: one-based pointers to its windings' entries
// (TrfNodeFrom, TrfNodeTo, TrfWindingCur, TrfHistCur, TrfHistCurPrev,
// UmecCompCur, TrfWindingCurOut), and its sections of TrfHistIMat and
// TrfHistVMat (zero-based, leading dimensions as in SubsystemTransformers).
struct TrfStepColumns {
  int32 trf = 0;
  int32 nw = 0;
  // TrfModel(trf) == 1: a UMEC core with its magnetic-branch state.
  bool umec = false;
  const int32 *from = nullptr, *to = nullptr;
  f64 *wcur = nullptr, *hist = nullptr, *hist_prev = nullptr, *comp = nullptr, *out = nullptr;
  const f64 *imat = nullptr, *vmat = nullptr;
};
// The lanes of windings 1..kNw (two to four) of a transformer in AVX2
// words, winding w in lane w - 1, as 32-bit (winding_lanes32) and 64-bit
// masks.
template <int32 kNw>
[[gnu::target("avx2"), gnu::always_inline]] inline __m128i winding_lanes32() {
  static_assert(kNw >= 2 && kNw <= 4);
  return _mm_setr_epi32(-1, -1, kNw > 2 ? -1 : 0, kNw > 3 ? -1 : 0);
}
template <int32 kNw>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256i winding_lanes() {
  return _mm256_cvtepi32_epi64(winding_lanes32<kNw>());
}
// The voltages of windings 1..kNw of a transformer whose windings run from
// nodes from[w] to to[w] (one-based), from the node voltages nv
// (one-based): nv[from[w]] less nv[to[w]] in lane w - 1, a node 0 (ground)
// read as 0.0 through masked loads, the lanes after kNw 0.0; on a processor
// that has AVX2.
template <int32 kNw>
[[gnu::target("avx2"), gnu::always_inline]] inline __m256d winding_volts(const int32* from, const int32* to,
                                                                        const f64* nv) {
  auto ends = [nv](const int32* n) __attribute__((target("avx2"), always_inline)) {
    const __m128i i = _mm_maskload_epi32(n + 1, winding_lanes32<kNw>());
    const __m128i ground = _mm_cmpeq_epi32(i, _mm_setzero_si128());
    const __m256d read = _mm256_castsi256_pd(_mm256_cvtepi32_epi64(_mm_xor_si128(ground, _mm_set1_epi32(-1))));
    return _mm256_mask_i32gather_pd(_mm256_setzero_pd(), nv, i, read, 8);
  };
  return _mm256_sub_pd(ends(from), ends(to));
}

// The transformers of one subsystem in number order (those whose TrfSubsys
// is the subsystem, either sign) with their arrays, and the leading
// dimensions of TrfHistIMat and TrfHistVMat.
struct SubsystemTransformers {
  std::vector<TrfStepColumns> list;
  std::size_t ld_imat = 0, ld_vmat = 0;
};
// Those of subsystem ss, kept from call to call rather than looked up and
// addressed anew at every step: formed again where any run-time array moved
// since (RtMemory::Changes) or a transformer's subsystem, winding count or
// model differs from what they were formed from.
const SubsystemTransformers& subsystem_transformers(int32 ss);

// Transformer step of subsystem ss at the start of each history update: moves
// the nodal history currents into their previous values and clears them,
// then adds the transformers' history currents.
void DSMDYN(int32 ss);
// Magnetic state of UMEC transformer trf over one step and its saturation
// compensation currents.
void TRF_WSOLVE(int32 ss, int32 trf);
// B-H lookups of one magnetic branch: flux to MMF and MMF to flux.
void TRF_BH_MMF(int32 trf, f64 phi, f64& F, int32& s, f64 A, f64 l, f64& p);
void TRF_BH_FLUX(int32 trf, f64 F, f64& phi, int32& s, f64 A, f64 l, f64& p);

// ------------------------------------------------- set-up and the entries ---

// Replaces the matrices of transformer trf from TrfDataTable (kind 1: pairs
// of R and inverse inductance, 2: pairs of R and inductance) or from the UMEC
// hand-over data (kind 3), adding the change into GM.
void TRANSFORMER(int32 trf, int32 kind);
// Ends the run when set-up entry `entry` would build transformer trf (kind
// as TRANSFORMER's; kind 1 reads its resistances from TrfDataTable) in
// another form than its "TRANSFORMERS:" declaration gives it: the tap
// changers choose their formulas by that declaration.
void check_declared_form(std::string_view entry, int32 trf, int32 kind);

// Inverse inductance matrix G (nw x nw, leading dimension ldg) of an ideal
// transformer from its pair leakages X (packed by columns of the upper
// triangle) and rated voltages V.
void TF_MATBUILD(int32 nw, f64 f, f64 S, const f64* X, const f64* V, f64* G, int32 ldg);

void TF_2WDG(int32 trf, int32 ideal, f64 S, f64 f, f64 X, f64 P, f64 V1, f64 V2, f64 Im);
void TF_3WDG(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X23, f64 P12, f64 P13, f64 P23, f64 V1,
             f64 V2, f64 V3, f64 Im);
void AUTO_TF_3WDG_SET(int32 trf, int32 ideal, f64 S, f64 f, f64 XHL, f64 XHT, f64 XLT, f64 unused, f64 VH, f64 VL,
                      f64 VT, f64 Im);
void TF_4WDG(int32 trf, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P, f64 V1, f64 V2,
             f64 V3, f64 V4, f64 Im);
void TF_4WDG_2(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P,
               f64 V1, f64 V2, f64 V3, f64 V4, f64 Im);
void TF_4WDG_3(int32 trf, int32 ideal, f64 S, f64 f, f64 X12, f64 X13, f64 X14, f64 X23, f64 X24, f64 X34, f64 P1,
               f64 P2, f64 P3, f64 P4, f64 V1, f64 V2, f64 V3, f64 V4, f64 Im);
void TF_NWDG(int32 trf, int32 nw, f64 S, f64 f, const f64* X, const f64* P, const f64* V, f64 Im);
void TF_3WDG_SYM(int32 trf, int32 kind, f64 Rs, f64 Ls, f64 Rm, f64 Lm);

// N-winding transformers trfA and, when not 0, trfB and trfC from rated
// values and the winding data file fname (type 1 pair leakages in pu, 2 the
// inductance matrix in henry; then a resistance flag and the resistances).
// DataFileName, DataSectionKey and DataUnit are as before after the call.
void N_WDG_TF_CFG(int32 trfA, int32 trfB, int32 trfC, int32 type, int32 nw, f64 f, f64 S, const f64* V,
                  std::string_view fname);

// ------------------------------------------------------- UMEC entries ---
//
// UMEC transformers from nameplate values (S MVA, f Hz, X pu, V kV, Im %)
// and core ratios to the winding limb (Ay yoke area, Ly yoke length, Lo,
// Ao outer limbs). The raw B-H curve (per-unit flux against percent
// magnetising current) goes into g_umecin before every call: it is scaled
// in place.
void UMEC_TF_2WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 Im, f64 Ay, f64 Ly);
void UMEC_TF_3WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 V3, f64 Im, f64 Ay, f64 Ly);
void UMEC_TF_3WDG_2(int32 trf, f64 S, f64 f, f64 X12, f64 X13, f64 X23, f64 V1, f64 V2, f64 V3, f64 Im, f64 Ay,
                    f64 Ly);
void UMEC_TF_4WDG(int32 trf, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 V3, f64 V4, f64 Im, f64 Ay, f64 Ly);
// Three-phase, two windings per phase (A1, A2, B1, B2, C1, C2); core 2 has
// outer limbs. Note the order: yoke length before yoke area.
void UMEC_TF_3P2W(int32 trf, int32 core, f64 S, f64 f, f64 X, f64 V1, f64 V2, f64 Im, f64 Ly, f64 Ay, f64 Lo,
                  f64 Ao);

// ---------------------------------------------------------- utilities ---

// y(1..n) := A(1..n, 1..m) x(1..m), A with 23 rows; n <= 0 does nothing.
void TRF_MATVEC23(int32 n, int32 m, const f64* A, const f64* x, f64* y);
// STOR(NEXC + k) := UmecBranchFlux(k, trf) for the core's branches (at most
// 19); NEXC += 19.
void TRF_FLUX_OUT(int32 trf);
// Ramp of TrfRampFactor(trf) towards 1 (state 1) or 0 over half a cycle of
// f, state in STOR (NEXC += 5); below 0.01 Hz it takes 50 Hz with a line.
void TRF_RAMP_STOR(int32 state, int32 trf, f64 f);
// The set-up half of TRF_RAMP: rate and duration into RTCF (NRTCF += 2);
// below 0.01 Hz it takes 60 Hz with a warning.
void TRF_RAMP_FREQ(f64 f);
// The step half: NRTCF += 2, NSTORI += 1, NSTORF += 2.
void TRF_RAMP(int32 state, int32 trf);

// ---------------------------------------------------------- tap changers ---

void TRTAP5(int32 trf, int32 WT, int32 SS, f64 TAP);
void AUTO_TF_2WDG(int32 trf, int32 J, int32 I, f64 VA, f64 VB);
void AUTO_TF_2WDG_TAP(int32 trf, int32 J, int32 I, f64 TAP);
void AUTO_TF_3WDG(int32 trf, f64 S, f64 F, f64 V1, f64 V2, f64 V3, f64 IMPCT, f64 X1, f64 X2, f64 X3);
void AUTO_TF_3WDG_TAP(int32 trf, int32 J, int32 I, int32 M, f64 TAP);
// New companion admittance of transformer trf from the tapped TrfWorkZ, its
// change stamped into GM, new history matrices, MXINV lowered.
void TAP_REBUILD(int32 SS, int32 trf, int32 MODEL, int32 NW);

// ------------------------------------------------ shared winding rules ---

// How the winding-pair rule writes into GM.
struct WindingStampForm {
  SpView* marks = nullptr;  // pattern to mark for node pairs (the section reader), or none
  f64* ground_diag = nullptr;          // one-based GmDiagonal column of the subsystem to follow, or none
  bool nodal = false;                  // GM is in nodal form: couplings also go to their row's diagonal
};
// Adds the winding admittance matrix D (NW x NW by columns, leading dimension
// ld) of transformer trf into gm by the winding-pair rule: for every pair of
// windings (k, j), row a = from(k) gains +d at column from(j) and -d at
// to(j), row b = to(k) the opposite, written in branch form (ground columns
// go to the row's diagonal, a pair of equal nodes is skipped).
void stamp_winding_pairs(int32 trf, const f64* D, int32 ld, GmView& gm, const WindingStampForm& form);

// In-place inversion of the leading n x n block of a (leading dimension ld)
// by Gauss-Jordan elimination on the diagonal without pivot search. Returns
// 0, or the first pivot whose magnitude is below `threshold` (a is then
// partly processed).
int32 invert_diagonal_pivots(f64* a, int32 ld, int32 n, f64 threshold);

}  // namespace korva
