// Test fixture of the network tests: allocates the network arrays for a small
// case, builds branches and drives the per-step solution as the run loop does.
#pragma once

#include <cstdint>

#include <string>

#include "network/network.hpp"
#include "network/sparse_lu.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::test {

inline void net_allocate(int32 nd1, int32 nd2, int32 nd15, int32 nd19 = 2000) {
  g_dims = Dimensions{};
  g_dims.ND[1] = nd1;
  g_dims.ND[2] = nd2;
  g_dims.ND[15] = nd15;
  g_dims.ND[19] = nd19;
  for (auto* a :
       {&g_nodes.NortonI, &g_nodes.NodeVoltage, &g_nodes.NodeHistCur, &g_nodes.NodeHistCurPrev, &g_nodes.NodeLineCur,
        &g_nodes.NortonG, &g_solve.NortonIPrev, &g_solve.NortonGPrev, &g_solve.NodeLineCurPrev, &g_switch.GmDiagonal})
    a->allocate_cleared(nd1, nd2);
  for (auto* a : {&g_nodes.NortonFlag, &g_solve.SmallDiag, &g_chatter.NodeChatterMsg}) a->allocate_cleared(nd1, nd2);
  for (auto* a : {&g_solve.NortonBusList, &g_chatter.NodeChatterCount}) a->allocate_cleared(nd1, nd2);
  for (auto* a :
       {&g_nodes.BusCount, &g_solve.BranchCount, &g_branch.SwitchCount, &g_solve.NortonBusCount, &g_nodes.SsTrfCount,
        &g_nodes.MXINV, &g_solve.TriangCount, &g_mna.IdealBrCount, &g_mna.MnaOrder, &g_mna.IdealBrFirst,
        &g_mna.IdealBrLast, &g_solve.SsSolution, &g_switch.IdlSrcCount, &g_switch.IdlSrcFloatCount})
    a->allocate_cleared(nd2);
  for (auto* a : {&g_nodes.IdealSubsystem, &g_solve.UseKlu, &g_solve.SsInterpolate, &g_solve.SsExtrapolate,
                  &g_solve.SsRemoveChatter, &g_solve.SsDetectChatter, &g_taps.ChatterPending})
    a->allocate_cleared(nd2);
  g_solve.SsChatterLevel.allocate_cleared(nd2);
  g_switch.SsShortCircuit.allocate_cleared(nd2);
  g_nodes.RhsCurrent.allocate_cleared(nd1);
  g_taps.RhsWork.allocate_cleared(nd1);
  g_solvec.SolVoltage.allocate_cleared(nd1);
  g_solve.NodeChanged.allocate_cleared(nd1);
  g_solvec.SolBranchCur.allocate_cleared(nd15);
  // Node merging of ideal voltage sources and its loop test.
  g_switch.IdlSrcNodes.allocate_cleared(nd15, 2);
  g_taps.IdlSrcOffset.allocate_cleared(nd15);
  g_taps.NodeMerged.allocate_cleared(nd1);
  g_switch.ScTestWork.allocate_cleared(nd15);
  g_switch.ScTestPairs.allocate_cleared(nd15, 2);
  g_branch.BrChanged.allocate_cleared(nd15);
  g_taps.SwEnable.allocate_cleared(nd15);
  g_taps.SwStepCount.allocate_cleared(nd15);
  for (auto* a : {&g_solve.IORV, &g_branch.SwitchList, &g_branch.IEF, &g_branch.IET, &g_branch.THISBR,
                  &g_chatter.BranchChatterCount, &g_switch.IdlSrcList})
    a->allocate_cleared(nd15, nd2);
  for (auto* a : {&g_solve.SwFraction, &g_branch.CBR,      &g_branch.CCBR,     &g_branch.CCBRD,       &g_branch.EBR,
                  &g_branch.EBRD,      &g_branch.SwEOn,    &g_branch.SwEOff,   &g_branch.SwThreshold, &g_branch.GEQ,
                  &g_branch.SwGOn,     &g_branch.SwGOff,   &g_branch.GEQD,     &g_branch.BRANCH_R,    &g_branch.BRANCH_L,
                  &g_branch.BRANCH_C})
    a->allocate_cleared(nd15, nd2);
  for (SlotColumn* a : {&g_branch.RLG, &g_branch.RCG, &g_branch.RCL, &g_branch.RSC, &g_branch.RSL, &g_branch.CCL,
                        &g_branch.CCLD, &g_branch.CCC, &g_branch.CCCD, &g_branch.G2L, &g_branch.G2C, &g_branch.V12L,
                        &g_branch.V20L})
    a->in_slot_order().allocate_cleared(nd15, nd2);
  g_branch.BranchSlotShift.allocate_cleared(nd15, nd2);
  g_branch.SlotBranchShift.allocate_cleared(nd15, nd2);
  for (auto* a :
       {&g_branch.FLIPIDLBR, &g_branch.RESISTOR, &g_branch.INDUCTOR, &g_branch.CAPACITR, &g_branch.SOURCE,
        &g_branch.SWITCH, &g_branch.IDEALBR, &g_branch.OPENBR, &g_branch.DEFRDBR, &g_chatter.BranchChatterMsg})
    a->allocate_cleared(nd15, nd2);
  g_params = SolverParameters{};
  g_ssmat.Stores.clear();
  g_ssmat.GM.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.SparsityMatrix.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.TriangMatrix.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.FillPattern.allocate_cleared(nd1, nd1, nd2);
  for (int32 ss = 1; ss <= nd2; ++ss)
    for (int32 i = 1; i <= nd1; ++i) g_ssmat.SparsityMatrix(i, i, ss) = kByteTrue;
  g_stor.STORF.allocate_cleared(100);
  g_nodes.STOR.allocate_cleared(100);
  g_stor.STORI.allocate_cleared(100);
  g_stor.STORL.allocate_cleared(100);
  g_stor.RTCF.allocate_cleared(100);
  g_stor.RTCI.allocate_cleared(100);
  g_ptrs = StoragePointers{};
  g_netctl = NetworkScalars{};
  g_map = MapReadState{};
  g_map.NumSubsystems = nd2;
  SPARS_ALLOC(nd2, nd1, nd19);
  sparse_free();
  for (int32 ss = 1; ss <= nd2; ++ss) {
    g_solve.SsChatterLevel(ss) = 0.001;
    g_switch.SsShortCircuit(ss) = 1.0e8;
    g_solve.SsInterpolate(ss) = kFalse;
    g_solve.SsExtrapolate(ss) = kTrue;
    g_solve.SsRemoveChatter(ss) = kFalse;
    g_solve.SsDetectChatter(ss) = kFalse;
  }
  g_run = RunControl{};
  g_run.DELT = 50e-6;
  g_run.ReadDataPass = true;
  g_run.FirstStep = true;
  g_run.StepCount = 0;
}

// Adds a branch between two nodes (0 = ground) and returns its number.
inline int32 add_branch(int32 ss, int32 from, int32 to, bool switched = false) {
  const int32 br = ++g_solve.BranchCount(ss);
  g_branch.IEF(br, ss) = from;
  g_branch.IET(br, ss) = to;
  g_solve.SwFraction(br, ss) = 1.5;
  if (from > g_nodes.BusCount(ss)) g_nodes.BusCount(ss) = from;
  if (to > g_nodes.BusCount(ss)) g_nodes.BusCount(ss) = to;
  if (from != 0 && to != 0 && from != to) {
    SpView sp;
    SSV_SPARS(ss, sp);
    sp.set(from, to);
    sp.set(to, from);
  }
  if (switched) {
    g_branch.SWITCH(br, ss) = kTrue;
    g_branch.SwitchList(++g_branch.SwitchCount(ss), ss) = br;
  }
  return br;
}

// GM and the patterns of every subsystem moved into stores, as the program
// keeps them for an order that may be solved sparse (what the square arrays
// held so far goes with them; the square arrays are released).
inline void net_use_stores() {
  SubsysMatrices& m = g_ssmat;
  const int32 n1 = m.GM.extent(1);
  const int32 n2 = m.GM.extent(3);
  m.Stores.assign(static_cast<std::size_t>(n2), NodeMatrixStore{});
  for (int32 ss = 1; ss <= n2; ++ss) {
    NodeMatrixStore& st = m.Stores[static_cast<std::size_t>(ss - 1)];
    st.reset(n1);
    for (int32 j = 1; j <= n1; ++j)
      for (int32 i = 1; i <= n1; ++i) {
        if (m.GM(i, j, ss) != 0.0) st.entry(i, j).value = m.GM(i, j, ss);
        st.mark(i, j, m.SparsityMatrix(i, j, ss));
      }
  }
  m.GM.release();
  m.SparsityMatrix.release();
}

// The run loop's work at the end of the time-zero dynamics code: GM's
// diagonal becomes each node's total constant conductance.
inline void convert_gm_diagonal() {
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    GmView gm;
    SSV_GM(ss, gm);
    const int32 n = gm.extent(1);
    for (int32 j = 1; j <= n; ++j) {
      g_switch.GmDiagonal(j, ss) = gm(j, j);
      f64 sum = 0.0;
      for (int32 i = 1; i <= n; ++i) sum += gm(i, j);
      gm(j, j) = sum;
    }
  }
}

// Run start: every subsystem is rebuilt from node 1 in the first step.
inline void run_start() {
  for (int32 ss = 1; ss <= g_map.NumSubsystems; ++ss) {
    g_solve.TriangCount(ss) = 0;
    g_nodes.MXINV(ss) = 1;
    g_taps.ChatterPending(ss) = to_logical(g_run.ReadDataPass);
    for (int32 n = 1; n <= g_nodes.BusCount(ss); ++n) {
      g_chatter.NodeChatterCount(n, ss) = 0;
      g_chatter.NodeChatterMsg(n, ss) = kTrue;
    }
    for (int32 b = 1; b <= g_solve.BranchCount(ss); ++b) {
      g_chatter.BranchChatterCount(b, ss) = 0;
      g_chatter.BranchChatterMsg(b, ss) = kTrue;
    }
  }
}

// The run's start after the case's time-zero set-up: the GM diagonal step,
// the solution method (dense, or sparse LU for every subsystem, whose GM then
// lives in a store), every subsystem rebuilt from node 1.
inline void start_solution(bool sparse) {
  if (sparse) net_use_stores();
  convert_gm_diagonal();
  if (sparse) {
    g_params.USE_SPARSE = true;
    g_params.SPARSE_LIMIT = 0;
  }
  SET_USEKLU();
  run_start();
}

// One time step k of the run (FINISHUP after the dynamics code).
inline void run_step(int32 k, int32 last = 1 << 30) {
  g_run.StepCount = k;
  g_run.TIME = k * g_run.DELT;
  g_run.ReadDataPass = k == 0;
  g_run.FirstStep = k == 0;
  g_run.LastStep = k == last;
  FINISHUP();
}

// Captures the console while alive.
struct ConsoleCapture {
  std::string text;
  ConsoleCapture() { textio::set_console_capture(&text); }
  ~ConsoleCapture() { textio::set_console_capture(nullptr); }
};

}  // namespace korva::test
