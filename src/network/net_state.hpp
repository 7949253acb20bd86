// Network solution state of its own beyond the storage blocks: the set-up of
// the fill-in index lists and the harmonic solution table.
#pragma once

#include <array>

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
