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
