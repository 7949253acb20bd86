// Design-environment interaction arrays: the meters that the design
// environment asks for. ALLOC_GUIARR allocates them when the run set-up
// receives their sizes; they stay unallocated in a run without link.
#pragma once

#include "storage/rt_array.hpp"

namespace korva {

struct GuiArrays {
  // The counts as received (also when 0 or negative).
  int32 NumMeters = 0;    // single-value meters (available size ND50)
  int32 NumMeters3 = 0;   // three-value meters (ND65)
  int32 MeterCount3 = 0;  // input-list entries of a three-value meter, per value (ND66)
  int32 MeterCount4 = 0;  // first pair-list entries, per value (ND67)
  int32 MeterCount5 = 0;  // second pair-list entries, per value (ND68)

  RtArray<f64> MeterValues;     // present value of each single-value meter (ND50)
  RtArray<int32> MeterDef;      // per single-value meter: type, number of inputs (ND50, 2)
  RtArray<int32> MeterInputs;   // per single-value meter up to three input indexes (ND50, 3)
  RtArray<int32> Meter3Source;  // per three-value meter its number in the set-up (ND65)
  RtArray<int32> Meter3Inputs;  // input list per meter and value (ND65, 3, ND66)
  RtArray<int32> Meter3PairsA;  // first pair list per meter and value (ND65, 3, ND67, 2)
  RtArray<int32> Meter3PairsB;  // second pair list per meter and value (ND65, 3, ND68, 2)
  RtArray<f64> Meter3Values;    // the three present values of each three-value meter (ND65, 3)

  template <typename F>
  void for_each_array(F&& f) {
    f("MeterValues", MeterValues);
    f("MeterDef", MeterDef);
    f("MeterInputs", MeterInputs);
    f("Meter3Source", Meter3Source);
    f("Meter3Inputs", Meter3Inputs);
    f("Meter3PairsA", Meter3PairsA);
    f("Meter3PairsB", Meter3PairsB);
    f("Meter3Values", Meter3Values);
  }
};
inline GuiArrays g_gui;

// Arrays of allocators that nothing in the program calls (ALLOC_INTW,
// ALLOC_IVEC, ALLOC_LMAT, ALLOC_CWDG); nothing else reads or writes them.
struct SpareArrays {
  int32 N = 0;                 // size of ALLOC_IVEC, ALLOC_LMAT, ALLOC_CWDG; never set
  RtArray<int32> IntWork1;     // (2 x ND2)
  RtArray<int32> IntWork2;     // (ND2)
  RtArray<int32> IntWork3;     // (n of ALLOC_INTW)
  RtArray<int32> IntVec;       // (N + 1)
  RtArray<blogical> ByteMat;   // (N, N)
  RtArray<c64> CplxVec;        // (N + 1)
  RtArray<c64> CplxWdg1;       // (ND3, ND3)
  RtArray<c64> CplxWdg2;       // (ND3, ND3)
  RtArray<c64> CplxWdg3;       // (ND3, ND3)
  RtArray<c64> CplxWdg4;       // (ND3, ND3)
  RtArray<c64> CplxWdg5;       // (ND3, ND3)
};
inline SpareArrays g_spare;

}  // namespace korva
