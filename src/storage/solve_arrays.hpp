// Solution, chatter, switch, branch and ideal-branch arrays, and the sparsity index lists.
//
// Every array is a run-time array with one-based indices, first index
// fastest; the comment of each gives its meaning and its extents in
// dimension values (g_dims). The allocators and release routines are
// declared in storage/storage.hpp.
#pragma once

#include "storage/fixed_text.hpp"
#include "storage/ideal_branch_records.hpp"
#include "storage/rt_array.hpp"

namespace korva {

// Solution arrays: per-subsystem options and counters, switching data of each branch, Norton bus lists and previous values.
struct SolveGroup {
  RtArray<int32> IORV;  // switching type of each switched branch (ND15, ND2)
  RtArray<int32> SsSpareInt;  // allocated and released only (ND2)
  RtArray<f64> SwFraction;  // fraction of the step at which the branch switches (1.5 = none) (ND15, ND2)
  RtArray<f64> BrSpareReal;  // set to 0 by the branch readers, read by nothing (ND15, ND2)
  RtArray<int32> BranchCount;  // number of branches of each subsystem (ND2)
  RtArray<int32> TriangCount;  // triangularisations of each subsystem so far (ND2)
  RtArray<int32> NortonBusCount;  // number of Norton buses of each subsystem (ND2)
  RtArray<int32> NortonBusList;  // node numbers of the Norton buses (ND1, ND2)
  RtArray<logical> SmallDiag;  // a very small diagonal was met at the node (ND1, ND2)
  RtArray<f64> SsChatterLevel;  // CHATTER_LEVEL of each subsystem (ND2)
  RtArray<logical> UseKlu;  // the subsystem is solved by sparse LU (ND2)
  RtArray<f64> NortonIPrev;  // NortonI of the previous step (ND1, ND2)
  RtArray<f64> NortonGPrev;  // NortonG of the previous step (ND1, ND2)
  RtArray<f64> NodeLineCurPrev;  // NodeLineCur of the previous step (ND1, ND2)
  RtArray<logical> NodeChanged;  // the node's Norton conductance changed (subsystem being solved) (ND1)
  RtArray<int32> SsSolution;  // SOLUTION of each subsystem (ND2)
  RtArray<logical> SsInterpolate;  // INTERPOLATE of each subsystem (ND2)
  RtArray<logical> SsExtrapolate;  // EXTRAPOLATE of each subsystem (ND2)
  RtArray<logical> SsRemoveChatter;  // REMOVE_CHATTER of each subsystem (ND2)
  RtArray<logical> SsDetectChatter;  // DETECT_CHATTER of each subsystem (ND2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("IORV", IORV);
    f("SsSpareInt", SsSpareInt);
    f("SwFraction", SwFraction);
    f("BrSpareReal", BrSpareReal);
    f("BranchCount", BranchCount);
    f("TriangCount", TriangCount);
    f("NortonBusCount", NortonBusCount);
    f("NortonBusList", NortonBusList);
    f("SmallDiag", SmallDiag);
    f("SsChatterLevel", SsChatterLevel);
    f("UseKlu", UseKlu);
    f("NortonIPrev", NortonIPrev);
    f("NortonGPrev", NortonGPrev);
    f("NodeLineCurPrev", NodeLineCurPrev);
    f("NodeChanged", NodeChanged);
    f("SsSolution", SsSolution);
    f("SsInterpolate", SsInterpolate);
    f("SsExtrapolate", SsExtrapolate);
    f("SsRemoveChatter", SsRemoveChatter);
    f("SsDetectChatter", SsDetectChatter);
  }
};
inline SolveGroup g_solve;

// Chatter detector.
struct ChatterGroup {
  RtArray<int32> NodeChatterCount;  // signed alternation count of the node voltage (ND1, ND2)
  RtArray<int32> BranchChatterCount;  // signed alternation count of the branch current (ND15, ND2)
  RtArray<logical> NodeChatterMsg;  // the node's chatter line may still be written (ND1, ND2)
  RtArray<logical> BranchChatterMsg;  // the branch's chatter line may still be written (ND15, ND2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("NodeChatterCount", NodeChatterCount);
    f("BranchChatterCount", BranchChatterCount);
    f("NodeChatterMsg", NodeChatterMsg);
    f("BranchChatterMsg", BranchChatterMsg);
  }
};
inline ChatterGroup g_chatter;

// Switch and ideal-source arrays.
struct SwitchGroup {
  RtArray<f64> GmDiagonal;  // copy of each subsystem's GM diagonal at time zero (ND1, ND2)
  RtArray<f64> SsShortCircuit;  // SHORT_CIRCUIT of each subsystem (ND2)
  RtArray<int32> IdlSrcNodes;  // node pair of each ideal-source entry (subsystem being solved) (ND15, 2)
  RtArray<int32> IdlSrcList;  // ideal-source entries as signed branch numbers (ND15, ND2)
  RtArray<int32> IdlSrcCount;  // number of entries of IdlSrcList (ND2)
  RtArray<int32> IdlSrcFloatCount;  // leading entries with both ends at non-ground nodes (ND2)
  RtArray<int32> IdlLoopWork;  // work list of the currents of ideal-branch loops (ND15)
  RtArray<logical> ScTestWork;  // the ideal branch under the short-circuit test has a source (ND15)
  RtArray<int32> ScTestPairs;  // from-node and to-node of each ideal branch under that test (ND15, 2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("GmDiagonal", GmDiagonal);
    f("SsShortCircuit", SsShortCircuit);
    f("IdlSrcNodes", IdlSrcNodes);
    f("IdlSrcList", IdlSrcList);
    f("IdlSrcCount", IdlSrcCount);
    f("IdlSrcFloatCount", IdlSrcFloatCount);
    f("IdlLoopWork", IdlLoopWork);
    f("ScTestWork", ScTestWork);
    f("ScTestPairs", ScTestPairs);
  }
};
inline SwitchGroup g_switch;

// Solution vectors of the subsystem being solved.
struct SolVecGroup {
  RtArray<f64> SolVoltage;  // node voltages of the present solution (ND1)
  RtArray<f64> SolBranchCur;  // branch currents of the present solution (ND15)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("SolVoltage", SolVoltage);
    f("SolBranchCur", SolBranchCur);
  }
};
inline SolVecGroup g_solvec;

// A branch column of the series R-L-C parts (the inductor and capacitor
// coefficients and history), stored in its subsystem's slot order rather
// than by branch number: the branches of a subsystem are given slots grouped
// by what they hold (see ORDER_BRANCH_SLOTS), so that the step's inductor
// and capacitor loops read runs of slots of one kind whatever the order the
// page lists its branches in. (br, ss) is branch br's entry, as for every
// other branch array; in_slot_order() is the stored array, for the step's
// loops and the storage routines.
class SlotColumn {
 public:
  inline f64& operator()(int32 br, int32 ss);
  inline const f64& operator()(int32 br, int32 ss) const;
  RtArray<f64>& in_slot_order() { return a_; }
  const RtArray<f64>& in_slot_order() const { return a_; }
  bool allocated() const { return a_.allocated(); }
  int32 extent(int dim) const { return a_.extent(dim); }

 private:
  RtArray<f64> a_;
};

// Branch arrays (branch, subsystem).
struct BranchGroup {
  RtArray<f64> CBR;  // branch current of the last solution, from IEF to IET (ND15, ND2)
  RtArray<f64> CCBR;  // history current source, present step (ND15, ND2)
  RtArray<f64> CCBRD;  // CCBR of the previous step (ND15, ND2)
  RtArray<f64> EBR;  // series source voltage, present step (ND15, ND2)
  RtArray<f64> EBRD;  // EBR of the previous step (ND15, ND2)
  RtArray<f64> SwEOn;  // series source voltage in the ON state (ND15, ND2)
  RtArray<f64> SwEOff;  // series source voltage in the OFF state (ND15, ND2)
  RtArray<f64> SwThreshold;  // threshold of the switching test (ND15, ND2)
  RtArray<f64> GEQ;  // companion conductance entering GM (ND15, ND2)
  RtArray<f64> SwGOn;  // conductance in the ON state (0 = ideal) (ND15, ND2)
  RtArray<f64> SwGOff;  // conductance in the OFF state (ND15, ND2)
  RtArray<f64> GEQD;  // GEQ of the previous step (ND15, ND2)
  RtArray<logical> FLIPIDLBR;  // the ideal branch is taken in the opposite direction (ND15, ND2)
  RtArray<logical> BrChanged;  // the branch's conductance changed (subsystem being solved) (ND15)
  SlotColumn RLG;  // RL G of the series R-L-C branch (ND15, ND2)
  SlotColumn RCG;  // RC G (ND15, ND2)
  SlotColumn RCL;  // RL RC G (ND15, ND2)
  SlotColumn RSC;  // RL (RC + R) G (ND15, ND2)
  SlotColumn RSL;  // RC (RL + R) G (ND15, ND2)
  SlotColumn CCL;  // history current of the inductor part, present step (ND15, ND2)
  SlotColumn CCLD;  // CCL of the previous step (ND15, ND2)
  SlotColumn CCC;  // history current of the capacitor part, present step (ND15, ND2)
  SlotColumn CCCD;  // CCC of the previous step (ND15, ND2)
  SlotColumn G2L;  // 1 / RL (0 without inductance) (ND15, ND2)
  SlotColumn G2C;  // 1 / RC (0 without capacitance) (ND15, ND2)
  SlotColumn V12L;  // voltage across the inductor part (ND15, ND2)
  SlotColumn V20L;  // voltage across the capacitor part (ND15, ND2)
  RtArray<int32> SwitchCount;  // number of switched branches of each subsystem (ND2)
  RtArray<int32> SwitchList;  // branch numbers of the switched branches (ND15, ND2)
  RtArray<int32> IET;  // to-node of the branch (0 = ground) (ND15, ND2)
  RtArray<int32> IEF;  // from-node of the branch (0 = ground) (ND15, ND2)
  RtArray<int32> THISBR;  // driving record: > 0 STORI index, < 0 minus an RTCI index (ND15, ND2)
  RtArray<logical> RESISTOR;  // the branch has a resistive part (ND15, ND2)
  RtArray<logical> INDUCTOR;  // the branch has an inductive part (ND15, ND2)
  RtArray<logical> CAPACITR;  // the branch has a capacitive part (ND15, ND2)
  RtArray<logical> SOURCE;  // the branch has a non-zero series source (ND15, ND2)
  RtArray<logical> SWITCH;  // switched branch (ND15, ND2)
  RtArray<logical> IDEALBR;  // ideal (zero-resistance) branch (ND15, ND2)
  RtArray<logical> OPENBR;  // switched branch in its OFF state (ND15, ND2)
  RtArray<logical> DEFRDBR;  // deferred branch, set by a component model (ND15, ND2)
  RtArray<f64> BRANCH_R;  // resistance (ohm) (ND15, ND2)
  RtArray<f64> BRANCH_L;  // inductance (henry) (ND15, ND2)
  RtArray<f64> BRANCH_C;  // capacitance (farad) (ND15, ND2)
  // Slot of each branch in the slot columns (SlotColumn) less its branch
  // number, and the branch of each slot less the slot number: all zero (the
  // cleared arrays) is every branch in its own slot (ND15, ND2).
  RtArray<int32> BranchSlotShift;
  RtArray<int32> SlotBranchShift;

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("CBR", CBR);
    f("CCBR", CCBR);
    f("CCBRD", CCBRD);
    f("EBR", EBR);
    f("EBRD", EBRD);
    f("SwEOn", SwEOn);
    f("SwEOff", SwEOff);
    f("SwThreshold", SwThreshold);
    f("GEQ", GEQ);
    f("SwGOn", SwGOn);
    f("SwGOff", SwGOff);
    f("GEQD", GEQD);
    f("FLIPIDLBR", FLIPIDLBR);
    f("BrChanged", BrChanged);
    f("RLG", RLG.in_slot_order());
    f("RCG", RCG.in_slot_order());
    f("RCL", RCL.in_slot_order());
    f("RSC", RSC.in_slot_order());
    f("RSL", RSL.in_slot_order());
    f("CCL", CCL.in_slot_order());
    f("CCLD", CCLD.in_slot_order());
    f("CCC", CCC.in_slot_order());
    f("CCCD", CCCD.in_slot_order());
    f("G2L", G2L.in_slot_order());
    f("G2C", G2C.in_slot_order());
    f("V12L", V12L.in_slot_order());
    f("V20L", V20L.in_slot_order());
    f("SwitchCount", SwitchCount);
    f("SwitchList", SwitchList);
    f("IET", IET);
    f("IEF", IEF);
    f("THISBR", THISBR);
    f("RESISTOR", RESISTOR);
    f("INDUCTOR", INDUCTOR);
    f("CAPACITR", CAPACITR);
    f("SOURCE", SOURCE);
    f("SWITCH", SWITCH);
    f("IDEALBR", IDEALBR);
    f("OPENBR", OPENBR);
    f("DEFRDBR", DEFRDBR);
    f("BRANCH_R", BRANCH_R);
    f("BRANCH_L", BRANCH_L);
    f("BRANCH_C", BRANCH_C);
    f("BranchSlotShift", BranchSlotShift);
    f("SlotBranchShift", SlotBranchShift);
  }
};
inline BranchGroup g_branch;

// Slot of branch br of subsystem ss in the slot columns (its own number
// where the slot arrays are not allocated).
inline int32 branch_slot(int32 br, int32 ss) {
  const RtArray<int32>& s = g_branch.BranchSlotShift;
  return s.allocated() ? br + s(br, ss) : br;
}
inline f64& SlotColumn::operator()(int32 br, int32 ss) { return a_(branch_slot(br, ss), ss); }
inline const f64& SlotColumn::operator()(int32 br, int32 ss) const { return a_(branch_slot(br, ss), ss); }

// Ideal-branch tables. MnaRhs, MnaSol and the sparsity index lists are allocated by the network solution's set-up (SPARS_ALLOC).
struct MnaGroup {
  RtArray<ManaRecord> ManaRecords;  // records of the MANA: section (ND72)
  RtArray<int32> IdealBrCount;  // ideal branches of each subsystem (ND2)
  RtArray<int32> MnaOrder;  // BusCount + IdealBrCount of each subsystem (ND2)
  RtArray<int32> IdealBrLast;  // last row of each subsystem in IdealBrTable (ND2)
  RtArray<int32> IdealBrFirst;  // first row of each subsystem in IdealBrTable (ND2)
  RtArray<IdealBrRow> IdealBrTable;  // one row per ideal branch (ND72)
  RtArray<f64> MnaRhs;  // right-hand side of the extended equations (MnaDim)
  RtArray<f64> MnaSol;  // solution of the extended equations (MnaDim)
  int32 NumManaRecords = 0;  // records read from the MANA: section
  int32 MnaDim = 0;          // order of every subsystem's TriangMatrix / FillPattern, length of MnaRhs, MnaSol
  int32 SparsityLength = 0;  // length of each column list of the sparsity index lists

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("ManaRecords", ManaRecords);
    f("IdealBrCount", IdealBrCount);
    f("MnaOrder", MnaOrder);
    f("IdealBrLast", IdealBrLast);
    f("IdealBrFirst", IdealBrFirst);
    f("IdealBrTable", IdealBrTable);
    f("MnaRhs", MnaRhs);
    f("MnaSol", MnaSol);
  }
};
inline MnaGroup g_mna;

// Elimination index lists of the dense solution, one column per subsystem.
struct SparsityLists {
  RtArray<int32> UpperCols;  // columns right of the diagonal with a fill entry, row after row (ND19, ND2)
  RtArray<int32> UpperFirst;  // first position in UpperCols of each row (ND1, ND2)
  RtArray<int32> UpperLast;  // last position in UpperCols of each row (ND1, ND2)
  RtArray<int32> LowerCols;  // columns left of the diagonal with a fill entry, row after row (ND19, ND2)
  RtArray<int32> LowerFirst;  // first position in LowerCols of each row (ND1, ND2)
  RtArray<int32> LowerLast;  // last position in LowerCols of each row (ND1, ND2)

  // Calls f(name, array) for every array of the group.
  template <typename F>
  void for_each_array(F&& f) {
    f("UpperCols", UpperCols);
    f("UpperFirst", UpperFirst);
    f("UpperLast", UpperLast);
    f("LowerCols", LowerCols);
    f("LowerFirst", LowerFirst);
    f("LowerLast", LowerLast);
  }
};
inline SparsityLists g_spars;


}  // namespace korva
