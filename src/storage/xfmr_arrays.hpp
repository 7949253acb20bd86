// Transformer arrays (ALLOC_XFMR) and the work arrays of ALLOC_TAPS.
//
// Every array is a run-time array with one-based indices, first index
// fastest; the comment of each gives its meaning and its extents in
// dimension values (g_dims). The allocators and release routines are
// declared in storage/storage.hpp.
#pragma once

#include "storage/fixed_text.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Transformer group: UMEC core data, magnetising curves and the energising ramp (per transformer, per winding, per magnetic branch).
struct XfmrGroup {
  RtArray<f64> UmecLimbArea;  // cross-section area of a winding limb (ND4)
  RtArray<f64> UmecLimbLength;  // length of a winding limb (ND4)
  RtArray<f64> UmecYokeArea;  // cross-section area of a yoke (ND4)
  RtArray<f64> UmecYokeLength;  // length of a yoke (ND4)
  RtArray<f64> UmecOuterArea;  // cross-section area of an outer limb (ND4)
  RtArray<f64> UmecOuterLength;  // length of an outer limb (ND4)
  RtArray<f64> UmecTurns;  // number of turns of each winding (ND3, ND4)
  RtArray<f64> UmecMu;  // unsaturated permeability of the core (ND4)
  RtArray<f64> UmecLeakPerm;  // permeance of each winding's leakage path (ND3, ND4)
  RtArray<f64> UmecAirPerm;  // permeance of an air (zero-sequence) path (ND4)
  RtArray<f64> UmecWindingVoltPrev;  // winding voltage kept for the next step (ND3, ND4)
  RtArray<f64> UmecWindingVoltStart;  // value against which UmecWindingVoltPrev is interpolated (ND3, ND4)
  RtArray<f64> UmecBranchFlux;  // flux of each magnetic branch (23, ND4)
  RtArray<f64> UmecBranchFluxPrev;  // UmecBranchFlux at the start of the step (23, ND4)
  RtArray<f64> UmecBhH;  // field strength H of each B-H point (10, ND4)
  RtArray<f64> UmecBhB;  // flux density B of each B-H point, ascending (10, ND4)
  RtArray<f64> UmecCompCur;  // compensation current of each winding (ND3, ND4)
  RtArray<f64> UmecCompCurPrev;  // UmecCompCur of the previous step (ND3, ND4)
  RtArray<int32> UmecSaturation;  // 1 = saturation by the B-H curve (ND4)
  RtArray<int32> UmecCoreSpare;  // first integer of the core-type record (ND4)
  RtArray<int32> UmecBranchCount;  // number of magnetic branches (at most 23) (ND4)
  RtArray<int32> UmecCoreType;  // core type 0 to 5 (ND4)
  RtArray<int32> UmecSegment;  // B-H segment of each magnetic branch (23, ND4)
  RtArray<int32> UmecRebuild;  // 1 while TrfRampFactor is at least 1e-10 (ND4)
  RtArray<f64> TrfRampFactor;  // energising ramp factor, 0 to 1 (ND4)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("UmecLimbArea", UmecLimbArea);
    f("UmecLimbLength", UmecLimbLength);
    f("UmecYokeArea", UmecYokeArea);
    f("UmecYokeLength", UmecYokeLength);
    f("UmecOuterArea", UmecOuterArea);
    f("UmecOuterLength", UmecOuterLength);
    f("UmecTurns", UmecTurns);
    f("UmecMu", UmecMu);
    f("UmecLeakPerm", UmecLeakPerm);
    f("UmecAirPerm", UmecAirPerm);
    f("UmecWindingVoltPrev", UmecWindingVoltPrev);
    f("UmecWindingVoltStart", UmecWindingVoltStart);
    f("UmecBranchFlux", UmecBranchFlux);
    f("UmecBranchFluxPrev", UmecBranchFluxPrev);
    f("UmecBhH", UmecBhH);
    f("UmecBhB", UmecBhB);
    f("UmecCompCur", UmecCompCur);
    f("UmecCompCurPrev", UmecCompCurPrev);
    f("UmecSaturation", UmecSaturation);
    f("UmecCoreSpare", UmecCoreSpare);
    f("UmecBranchCount", UmecBranchCount);
    f("UmecCoreType", UmecCoreType);
    f("UmecSegment", UmecSegment);
    f("UmecRebuild", UmecRebuild);
    f("TrfRampFactor", TrfRampFactor);
  }
};
inline XfmrGroup g_xfmr;

// Work arrays of the node-voltage solution, switching state of the subsystem being solved, transformer work matrices.
struct TapGroup {
  RtArray<f64> TrfWorkMat;  // work matrix of the tap-change routines and set-ups (ND3, ND3)
  RtArray<f64> VarSpare;  // allocated and released only (ND11)
  RtArray<f64> RhsWork;  // work copy of RhsCurrent, overwritten by the substitution (ND1)
  RtArray<f64> IdlSrcOffset;  // accumulated voltage offset of each ideal-source entry (ND15)
  RtArray<f64> NodeSpareReal;  // allocated and released only (ND1)
  RtArray<int32> SwStepCount;  // switching counter of this step (subsystem being solved) (ND15)
  RtArray<logical> ChatterPending;  // chatter removal is pending for the subsystem (ND2)
  RtArray<logical> SwEnable;  // the switching test is enabled this step (false after allocation) (ND15)
  RtArray<f64> TrfWorkVolt;  // winding voltages of one transformer (ND3)
  RtArray<f64> TrfWorkCur;  // winding currents of one transformer (ND3)
  RtArray<f64> TrfWorkR;  // resistance matrix of the transformer being set up (ND3, ND3)
  RtArray<f64> TrfWorkZ;  // matrix inverted into W, or W itself (ND3, ND3)
  RtArray<f64> TrfWorkA;  // intermediate product (ND3, ND3)
  RtArray<f64> TrfWorkB;  // intermediate product (ND3, ND3)
  RtArray<int32> SparsityRowWork;  // one row of SparsityMatrix as integers 1 / 0 (snapshots) (ND1)
  RtArray<logical> NodeMerged;  // per-node marks of the ideal-source handling (ND1)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("TrfWorkMat", TrfWorkMat);
    f("VarSpare", VarSpare);
    f("RhsWork", RhsWork);
    f("IdlSrcOffset", IdlSrcOffset);
    f("NodeSpareReal", NodeSpareReal);
    f("SwStepCount", SwStepCount);
    f("ChatterPending", ChatterPending);
    f("SwEnable", SwEnable);
    f("TrfWorkVolt", TrfWorkVolt);
    f("TrfWorkCur", TrfWorkCur);
    f("TrfWorkR", TrfWorkR);
    f("TrfWorkZ", TrfWorkZ);
    f("TrfWorkA", TrfWorkA);
    f("TrfWorkB", TrfWorkB);
    f("SparsityRowWork", SparsityRowWork);
    f("NodeMerged", NodeMerged);
  }
};
inline TapGroup g_taps;

}  // namespace korva
