// The network solution: per-step solution of every subsystem and the routines
// through which component models reach the network.
#pragma once

#include <string_view>

#include "network/net_arrays.hpp"
#include "network/net_state.hpp"

namespace korva {

// ---- switching tests
// Resolution of the switching tests of threshold type: a branch current or
// voltage passes its switching threshold only once it lies beyond it by more
// than this (kA or kV). The switching-instant search and the models that
// switch at the start of a step with interpolation on use the same band, so
// that neither takes a switching the other would not.
inline constexpr f64 kSwitchBand = 1e-10;

// ---- per-step solution
// Advances every subsystem by one time step (called by the run loop).
void FINISHUP();
// End-of-step copies for one subsystem (the same operations FINISHUP makes in line).
void FINISHUP_SS(int32 ss);
// Brings EBRD and GEQD of every subsystem whose last step end left them behind
// (see NetworkScalars::StepEndCopiesBehind) in step with EBR and GEQ, as that
// step end's copies would have left them: called before anything reads those
// arrays whole (the snapshot).
void catch_up_step_end_copies();
// Ends the run when a node voltage or branch current of the subsystem is not
// a finite number or its magnitude reaches 1e99 (called once per step).
void CHECK_SOLUTION_BOUNDS(int32 ss);
// Chooses dense elimination or sparse LU for every subsystem (run start from data).
void SET_USEKLU();

// ---- matrix rebuild and triangularisation
void ITRIANG(int32 ss);
// True for a sparse subsystem without ideal branches or ideal sources: it
// keeps its matrix in the sparse structure alone (built from GM, its
// structural pattern and the switched branches; no triangular matrix or
// fill pattern is taken for it).
bool sparse_on_structural_pattern(int32 ss);
void IDL_NODES(int32 ss);
void DIAG_REPORT(int32 node, int32 ss);

// ---- current-injection vector
void RHS_BUILD(int32 ss, f64 ReachedFraction, bool Interpolated, bool InstantSolve, bool StartSolve);
// Whether subsystem ss's line injections hold zero bits for the whole run
// (NetworkScalars::LineCurZero, which RHS_BUILD sets in the run's first step).
bool line_injections_zero(int32 ss);
f64 BR_HISTCUR(int32 br, int32 ss, bool InstantSolve, bool Interpolated, bool StartSolve, f64 ReachedFraction);
// The rule of BR_HISTCUR on values already fetched: history current x and its
// previous value xd, the branch's changed and deferred marks. For the branch
// loops that hold the subsystem's columns.
inline f64 HISTCUR_AT(f64 x, f64 xd, bool changed, bool deferred, bool InstantSolve, bool Interpolated,
                      bool StartSolve, f64 A) {
  if (StartSolve) return changed ? x : xd;
  if (!deferred) return x;
  if (InstantSolve) return Interpolated ? xd + (x - xd) * A : xd;
  return Interpolated ? x + (x - xd) * A : x;
}
f64 BR_SRCVOLT(int32 br, int32 ss, bool InstantSolve, bool FromSourceRecord, bool Interpolated, bool Evaluate,
               bool StartSolve, f64 ReachedFraction);

// ---- node-voltage solution
void SLVNEW(int32 ss, f64 ReachedFraction, bool Interpolated, bool InstantSolve, bool StartSolve);
// The dense forward and back substitution SLVNEW runs: b holds the right-hand
// side (one-based, N entries), w takes the forward results, v the node
// voltages, with the fill-in lists and packed factors of subsystem ss. The
// AVX2 forms (for a processor that has it: one row at a time, and four rows
// at a time by the subsystem's schedule, see SubstSchedule) give the same
// results bit for bit.
void dense_substitution(int32 ss, int32 N, const f64* b, f64* w, f64* v);
void dense_substitution_avx2(int32 ss, int32 N, const f64* b, f64* w, f64* v);
void dense_substitution_lanes(int32 ss, int32 N, const f64* b, f64* w, f64* v);
// Reports a failed sparse factorisation or solution of subsystem ss (a
// status of sparse_lu.hpp) and ends the run.
[[noreturn]] void sparse_failure(int32 status, int32 ss);

// ---- slots of the series R-L-C parts
// Gives the branches of subsystem ss their slots in the slot columns
// (SlotColumn) and moves those columns' entries to them: grouped by kind in
// a subsystem of kSlotsByKindFrom branches or more, each branch in its own
// slot in a smaller one. Any order of the slots is valid for every reader
// by branch number. Records the order in SlotsOrdered.
inline constexpr int32 kSlotsByKindFrom = 1024;
void ORDER_BRANCH_SLOTS(int32 ss);
// The kind groups of the slots of subsystem ss (nb branches, slots by kind),
// so that the step's slot loops take each group's kinds without reading
// them by branch: where a branch's kinds (INDUCTOR, CAPACITR) changed since
// the slots were grouped, they are grouped again first (any order of the
// slots is valid). Null where the slots are not grouped (the loops then read
// every slot's kinds by branch).
const SlotKindGroups* current_slot_groups(int32 ss, int32 nb);
#ifndef NDEBUG
// Ends the run of a build with checks where kinds kept for subsystem ss
// (what: which) differ from the branches' own: a writer of the branch kinds
// did not mark its subsystem (branch_kinds_may_change).
[[noreturn, gnu::cold]] void stale_branch_kinds(int32 ss, std::string_view what, std::string_view routine);
#endif
// Whether the slots of subsystem ss may differ from its branch numbers (the
// step's loops then go slot by slot); the slots are ordered first where
// they are not yet (by the step's first branch loop).
inline bool slots_by_kind(int32 ss) {
  const std::vector<std::uint8_t>& done = g_netctl.SlotsOrdered;
  if (done.size() < static_cast<std::size_t>(ss) || done[static_cast<std::size_t>(ss - 1)] == 0)
    ORDER_BRANCH_SLOTS(ss);
  return done[static_cast<std::size_t>(ss - 1)] == 2;
}

// ---- history update and chatter detection
void HIST_UPDATE(int32 ss);
// With take, the compared values take the new ones in the same pass (mode 1:
// NodeVoltage := SolVoltage; mode 2: CBR := SolBranchCur for every branch).
// from: the first item (those before it have been counted already, none
// passing 5).
void CHATTER_DET(int32 ss, int32 mode, bool take = false, int32 from = 1);
void SET_CHATOPT(int32 ss, int32 interpolate, int32 remove);

// ---- values at the reached instant, switching instants, switchings
void INCALCVI(int32 ss, f64 ReachedFraction, f64 TakenFraction, bool StepDone, bool Interpolated, bool StartSolve,
              bool InstantSolve);
void INTERPOL(int32 ss, f64 ReachedFraction, f64& StepFraction, f64& NextFraction, bool StartSolve,
              bool InstantSolve);
void SWITCHBR(int32 ss, f64 StepFraction);
// Crossing fraction of a quantity going linearly from o to n through level.
f64 CROSS_FRAC(f64 o, f64 n, f64 level);
void FRAC_ADJUST(f64& x, f64 g, f64 a, f64 b, f64 c, f64 d, f64 T);
// Current of a branch at the present solution (the network's own form).
f64 NET_BR_CURRENT(int32 ss, int32 br, f64 ReachedFraction, bool StartSolve, bool InstantSolve);

// ---- ideal branches (extended equations, ideal sources, loop currents)
void MNA_PROCESS(int32 ss);
void IDLSRC(int32 ss);
void IDLBR_CURR(int32 ss);
// Currents of all ideal branches (br <= 0: CBR and CCBR moved to the reached
// instant with weight F) or of one ideal branch (br > 0: into `current`).
void IDLCUR(int32 ss, f64 F, int32 br, f64& current, bool flag, bool InstantSolve);
// Current that the controlled-source rows of the extended equations inject at a node.
f64 IDLBR_LOOKUP(int32 node, int32 ss);
// Node merging of ideal voltage sources on the right-hand side (RhsWork).
void IDLSRC_RHS(int32 ss, f64 ReachedFraction, bool Interpolated, bool InstantSolve, bool StartSolve);
// Extended right-hand side (MnaRhs) of a subsystem with ideal-branch rows.
void MNA_RHS(int32 ss, f64 ReachedFraction, bool Interpolated, bool InstantSolve, bool StartSolve);
// Ideal-branch currents and node voltages from the extended solution (MnaSol).
void MNA_STORE(int32 ss);
// Surge-arrester energy and transformer windings at the reached instant.
void INCALC_ARRESTER(int32 ss, int32 br);
void INCALC_WINDINGS(int32 ss, f64 TakenFraction, bool Interpolated, bool StartSolve, bool InstantSolve);

// ---- switched-branch interface
void SWBR_INIT(int32 ss, int32 br, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name);
void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold);
void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold);
void MXINV_LOWER(int32 ss, int32 na, int32 nb);

}  // namespace korva
