// Network solution state of its own beyond the storage blocks: the set-up of
// the fill-in index lists and the harmonic solution table.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "network/net_arrays.hpp"

namespace korva {

// Allocates the fill-in index lists (g_spars) for `nsub` subsystems with
// matrices of order up to `order` and column lists of `length` positions,
// and the extended-equation vectors MnaRhs and MnaSol (order entries). Sets
// MnaDim and SparsityLength. Lists already allocated are replaced.
void SPARS_ALLOC(int32 nsub, int32 order, int32 length);

// The fill-in index lists of one subsystem as one-based pointers:
// row r's upper columns are uc[uf[r]..ul[r]], its lower columns
// lc[lf[r]..ll[r]]. For the inner loops of the rebuild and the substitution.
struct ElimLists {
  int32 *uf, *ul, *lf, *ll, *uc, *lc;
};
inline ElimLists elim_lists(int32 ss) {
  const std::size_t lds = static_cast<std::size_t>(g_spars.UpperFirst.extent(1));
  const std::size_t ldc = static_cast<std::size_t>(g_spars.UpperCols.extent(1));
  const std::size_t s = static_cast<std::size_t>(ss - 1);
  return {g_spars.UpperFirst.data() + s * lds - 1, g_spars.UpperLast.data() + s * lds - 1,
          g_spars.LowerFirst.data() + s * lds - 1, g_spars.LowerLast.data() + s * lds - 1,
          g_spars.UpperCols.data() + s * ldc - 1,  g_spars.LowerCols.data() + s * ldc - 1};
}

// The dense factors at the positions of the fill-in index lists, packed in
// list order so that the substitution of every sub-step reads them with unit
// stride: UpperVal(p, ss) = T(r, UpperCols(p, ss)), LowerVal(p, ss) =
// T(r, LowerCols(p, ss)) for the row r that owns position p, and DiagInv(r, ss)
// = T(r, r) (the reciprocal pivot). Refreshed by every dense triangularisation.
struct PackedFactors {
  RtArray<f64> UpperVal, LowerVal;  // (SparsityLength, ND2)
  RtArray<f64> DiagInv;             // (MnaDim, ND2)
};
inline PackedFactors g_packed;

// The packed factors of one subsystem as one-based pointers.
struct PackedPtrs {
  f64 *uv, *lv, *dv;
};
inline PackedPtrs packed_factors(int32 ss) {
  const std::size_t s = static_cast<std::size_t>(ss - 1);
  return {g_packed.UpperVal.data() + s * static_cast<std::size_t>(g_packed.UpperVal.extent(1)) - 1,
          g_packed.LowerVal.data() + s * static_cast<std::size_t>(g_packed.LowerVal.extent(1)) - 1,
          g_packed.DiagInv.data() + s * static_cast<std::size_t>(g_packed.DiagInv.extent(1)) - 1};
}

// The order in which the four-lane substitution (dense_substitution_avx2)
// takes the rows of a dense subsystem. The rows of one pass go in groups of
// four, one row to a lane, each group after the groups of every row its
// terms read (forward: its lower columns; back: its upper ones), so that
// the rows of a group are independent of each other; each lane takes its
// row's terms in list order, with the products and the subtractions of the
// one-row form: the results are the same bit for bit. A group of fewer rows
// repeats its first row in the lanes left over (the same values, stored
// twice); a lane whose row has fewer terms than the group's longest takes
// no value past its last term (masked off: it subtracts the product
// +0 * +0, which leaves any sum as it is).
//
// Block k of a pass holds the term k of each lane of one group: its column,
// its mask (all ones where the lane has the term) and its factor. The
// factors are those of the packed factors (g_packed), taken in again by
// subst_schedule_values whenever a triangularisation repacks them.
//
// A group's record holds what the pass reads of it, in one line: the row of
// each lane, the end of its blocks as a lane position (four a block; its
// blocks follow the group before), the count of them taken one by one before
// the rest go four at a time (the count less a multiple of four) and,
// forward, the reciprocal pivot of each lane's row.
struct alignas(64) SubstGroup {
  int32 rows[4];
  std::int64_t end;
  int32 lead;
  f64 diag[4];
};
struct SubstPass {
  std::vector<SubstGroup> group;   // 1 a group
  std::vector<int32> first;        // 4 a group: the list position of each lane's first term
  std::vector<int32> cols;         // 4 a block
  std::vector<std::int64_t> mask;  // 4 a block
  std::vector<f64> vals;           // 4 a block
  int32 groups = 0;
};
struct SubstSchedule {
  int32 order = 0;       // the order N it was built for; 0: none (a one-row form solves)
  SubstPass fwd, back;
};
inline std::vector<SubstSchedule> g_subst;  // one a subsystem, sized by SPARS_ALLOC

// Builds the schedule of subsystem ss for the substitution of order N from
// its fill-in lists (after their symbolic pass), with the packed factors of
// rows 1..N; none where the four-lane form would take more instructions
// than the one-row form (rows that mostly read the row before them: few
// rows to a group). The lists are read as the one-row form reads them: row r's
// lower terms from LowerLast(r - 1) + 1 to LowerLast(r) (r >= 2), its upper
// terms from UpperFirst(r) to UpperFirst(r + 1) - 1 (r < N); row 1 has no
// lower terms and row N no upper ones.
void subst_schedule_build(int32 ss, int32 N);
// Takes the packed factors of rows from..N into the schedule (after a
// triangularisation that repacked those rows).
void subst_schedule_values(int32 ss, int32 from);
// True when subsystem ss has a schedule for order N.
inline bool subst_schedule_ready(int32 ss, int32 N) {
  return ss >= 1 && static_cast<std::size_t>(ss) <= g_subst.size() &&
         g_subst[static_cast<std::size_t>(ss - 1)].order == N;
}

// Harmonic solution table: carried to the snapshot, never read by the solution.
inline constexpr int32 kHarmRows = 10000;
struct HarmonicRow {
  int32 HarmKind = 0;
  std::array<int32, 6> HarmIndex{};  // HarmIndex1..HarmIndex6
  int32 HarmSubsystem = 0;
  std::array<f64, 5> HarmValue{};    // HarmValue1..HarmValue5
};
inline std::array<HarmonicRow, kHarmRows> HarmonicTables{};

// Appends one row (HarmCount + 1) and returns it. A full table ends the run
// through the abort reporter under `name` with a message naming the table.
HarmonicRow& HARM_APPEND(const char* name, int32 kind);

}  // namespace korva
