// Storage and dimensions: allocation and release of every run-time array of
// the solver, and the run-start reset.
//
// The arrays live in the state blocks of this folder:
//   g_dims (dimensions.hpp)         NDUSED, ND
//   g_nodes (node_arrays.hpp)       ALLOC_NODES
//   g_solve, g_chatter, g_switch, g_solvec, g_branch, g_mna, g_spars
//                                   (solve_arrays.hpp)
//   g_xfmr, g_taps (xfmr_arrays.hpp)
//   g_case, g_stor (case_arrays.hpp)
//   g_lines (line_arrays.hpp), g_linecount (line_counters.hpp)
//   g_ssmat (ss_matrices.hpp)       GM, SparsityMatrix, TriangMatrix, FillPattern
//   g_gui, g_spare (gui_arrays.hpp)
//   g_ptrs (pointers.hpp)           NEXC, NSTORL.., NSTOL.., NRTCL.., NSTXFRL..
//   g_params (parameters.hpp)       PRINT_DIMENSIONS .. USE_SUBSYSDIM
//
// Allocation happens once per program start (first run). A group allocator
// that fails to obtain memory, or meets an array of its group that is still
// allocated, ends the process at once with a message on the error stream
// (exit status kStorageFatalExit).
#pragma once

#include <cstdint>
#include <string_view>

#include "storage/case_arrays.hpp"
#include "storage/dimensions.hpp"
#include "storage/gui_arrays.hpp"
#include "storage/line_arrays.hpp"
#include "storage/line_counters.hpp"
#include "storage/node_arrays.hpp"
#include "storage/parameters.hpp"
#include "storage/pointers.hpp"
#include "storage/solve_arrays.hpp"
#include "storage/ss_matrices.hpp"
#include "storage/xfmr_arrays.hpp"

namespace korva {

inline constexpr int kStorageFatalExit = 3;

// Derives the available sizes ND from NDUSED and allocates every group but the
// interaction arrays and the per-subsystem matrices. status is set to 0.
void ALLOC_DIMS(int32& status);
// The bytes ALLOC_DIMS would obtain from today's NDUSED, per group and in
// all, computed in 64 bits without allocating anything (a saturated sum
// reads as the largest value).
struct DimsFootprint {
  static constexpr int kMaxGroups = 16;
  std::uint64_t group[kMaxGroups] = {};
  const char* name[kMaxGroups] = {};
  int count = 0;
  std::uint64_t total = 0;
};
DimsFootprint ALLOC_DIMS_BYTES();
// The working-size rule of ALLOC_DIMS alone (ND50, ND65..ND68 untouched).
void ND_MINIMA();

// Group allocators (ALLOC_DIMS calls them in this order: NODES, TLINES,
// SOLVE, CHATTER, SWITCH, SOLVEC, XFMR, BRANCH, CASE, storage arrays, TAPS,
// TX, RTC, MNA).
void ALLOC_NODES();
void ALLOC_TLINES();
void ALLOC_SOLVE();
void ALLOC_CHATTER();
void ALLOC_SWITCH();
void ALLOC_SOLVEC();
void ALLOC_XFMR();
void ALLOC_BRANCH();
void ALLOC_CASE();
void ALLOC_TAPS();
void ALLOC_TX();
void ALLOC_RTC();
void ALLOC_MNA();
// The six sparsity index lists by SPARSITY (ND19) and NODES (ND1).
void ALLOC_SPARS();

// Later run with XPL settings: releases the line group, derives ND8,
// ND31..ND36, ND42..ND49 and ND54..ND57 again from NDUSED and allocates the
// group again. The XPL keys, ports, ids and hosts are carried over.
void REALLOC_TLINES();

// Interaction arrays, sized by the run set-up's five counts.
void ALLOC_GUIARR(int32 meters, int32 meters3, int32 inputs3, int32 pairsA, int32 pairsB);
// Gives PGB the length n (none when negative). PGBNAME, IPGBS and MPGBS are
// resized with it so that every channel index stays inside all four.
void REALLOC_PGB(int32 n);

// Allocators that nothing in the program calls.
void ALLOC_INTW(int32 n);
void ALLOC_IVEC();
void ALLOC_LMAT();
void ALLOC_CWDG();

// Release routines: each skips arrays that are not allocated and may run
// again at any time.
void FREE_ALL();
void FREE_NODES();
void FREE_TLINES();
void FREE_SPARS();
void FREE_SOLVE();
void FREE_SWITCH();
void FREE_XFMR();
void FREE_BRANCH();
void FREE_CASE();
void FREE_STORS();
void FREE_TAPS();
void FREE_RTC();
void FREE_MNA();
void FREE_TX();
void FREE_SOLVEC();
void FREE_CHATTER();
void FREE_GUIARR();
void FREE_INTW();
void FREE_IVEC();
void FREE_LMAT();
void FREE_CWDG();

// Out-of-memory report naming a block, then FREE_ALL's releases; returns.
void ndalloc(std::string_view block_name);
// Writes one warning line; checks nothing.
void CHK_NEXC();

// Run-start reset: PARAMETERS: defaults, counters and cleared arrays. VAR is
// cleared only in the first run (g_run.RunIndex == 1), CON never.
void RESET_RUN();

}  // namespace korva
