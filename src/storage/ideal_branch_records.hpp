// Records of the ideal-branch tables: one MANA: section entry, and one row of
// the ideal-branch table of the extended (modified nodal) equations.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

// One entry of the map file's MANA: section: fourteen 32-bit integers.
struct ManaRecord {
  int32 Subsystem;  // subsystem of the record's nodes
  int32 Reserved;   // not written or read
  int32 Nodes[10];  // up to five node pairs (0 = ground); node(k) for k = 1..10
  int32 Row;        // the record's row in IdealBrTable
  int32 PairCount;  // node pairs given, 0 to 5

  int32& node(int k) { return Nodes[k - 1]; }
  int32 node(int k) const { return Nodes[k - 1]; }
};
static_assert(sizeof(ManaRecord) == 14 * 4);

// One row of the ideal-branch table: eighteen 32-bit integers, then six f64.
struct IdealBrRow {
  int32 Subsystem;     // subsystem of the row
  int32 Kind;          // 0 ideal branch, 1 VCVS, 2 VCCS, 3 CCCS, 4 ideal transformer, 5 source-driven, 9 switch-driven
  int32 Nodes[10];     // node pairs copied from the record; node(k) for k = 1..10
  int32 IdealFlag;     // 1 when the last processing found a zero-resistance ideal branch
  int32 SrcBranch;     // kind 5: network branch whose source voltage drives the row
  int32 StoreCurrent;  // kind 5: 1 = the row's current is copied into that branch's current
  int32 SwBranch;      // kind 9: network branch whose ideal state switches the row
  int32 SwAux;         // set by the switch set-up, read by nothing else
  int32 Reserved1;     // zeroed, not used
  f64 Value;           // kind 0: source voltage of the row's equation
  f64 Param1;          // series resistance / gain / transconductance / turns ratio (by kind)
  f64 Param2;          // kind 1: series resistance of the controlled voltage; kind 4: series impedance
  f64 Reserved2[2];    // zeroed, not used
  f64 Current;         // the row's solved variable (branch current)

  int32& node(int k) { return Nodes[k - 1]; }
  int32 node(int k) const { return Nodes[k - 1]; }
};
static_assert(sizeof(IdealBrRow) == 18 * 4 + 6 * 8);

}  // namespace korva
