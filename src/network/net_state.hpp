// Network solution state of its own: global options and scalars of the
// solution, the fill-in index lists of the dense elimination, the working
// vectors of the node-voltage solution and the harmonic solution table.
#pragma once

#include <array>

#include "network/net_arrays.hpp"

namespace korva {

struct NetworkControl {
  // Map-file options (PARAMETERS:), reset at every run start.
  bool USE_MANA = false;           // ideal branches as extra rows of the nodal equations
  bool USE_SPARSE = false;         // large subsystems through the sparse LU interface
  int32 SPARSE_LIMIT = 2147483647; // BusCount above which USE_SPARSE selects sparse LU

  // Time reached by the solution of the subsystem being solved.
  f64 InterpTime = 0.0;
  // STORI index of the component record being served.
  int32 CurCompRec = 1;

  // Order of the largest extended matrix and length of the column lists.
  int32 MnaDim = 0;
  int32 SparsityLength = 0;

  // Rows of the harmonic solution table in use.
  int32 HarmCount = 0;
};

inline NetworkControl g_netctl;

// Fill-in index lists of the dense elimination (one column per subsystem)
// and the working vectors of the node-voltage solution.
struct SparsityLists {
  RtArray<int32> UpperFirst, UpperLast, LowerFirst, LowerLast;  // (MnaDim, ND2)
  RtArray<int32> UpperCols, LowerCols;                          // (SparsityLength, ND2)
  RtArray<f64> RhsWork;                                         // (MnaDim)
  RtArray<f64> MnaRhs, MnaSol;                                  // (MnaDim)
};

inline SparsityLists g_spars;

// Allocates the index lists and working vectors for `nsub` subsystems with
// matrices of order up to `order` and column lists of `length` positions.
// Sets MnaDim and SparsityLength. Lists already allocated are replaced.
void SPARS_ALLOC(int32 nsub, int32 order, int32 length);
// Releases them.
void FREE_SPARS();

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
