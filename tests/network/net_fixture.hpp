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

using namespace korva::net;


inline void net_allocate(int32 nd1, int32 nd2, int32 nd15, int32 nd19 = 2000) {
  g_dims = Dimensions{};
  g_dims.ND[1] = nd1;
  g_dims.ND[2] = nd2;
  g_dims.ND[15] = nd15;
  g_dims.ND[19] = nd19;
  for (auto* a : {&NortonI, &NodeVoltage, &NodeHistCur, &NodeHistCurPrev, &NodeLineCur, &NortonG, &NortonIPrev,
                  &NortonGPrev, &NodeLineCurPrev, &GmDiagonal})
    a->allocate_cleared(nd1, nd2);
  for (auto* a : {&NortonFlag, &SmallDiag, &NodeChatterMsg}) a->allocate_cleared(nd1, nd2);
  for (auto* a : {&NortonBusList, &NodeChatterCount}) a->allocate_cleared(nd1, nd2);
  for (auto* a : {&BusCount, &BranchCount, &SwitchCount, &NortonBusCount, &SsTrfCount, &MXINV, &TriangCount,
                  &IdealBrCount, &MnaOrder, &IdealBrFirst, &IdealBrLast, &SsSolution, &IdlSrcCount,
                  &IdlSrcFloatCount})
    a->allocate_cleared(nd2);
  for (auto* a : {&IdealSubsystem, &UseKlu, &SsInterpolate, &SsExtrapolate, &SsRemoveChatter, &SsDetectChatter,
                  &ChatterPending})
    a->allocate_cleared(nd2);
  SsChatterLevel.allocate_cleared(nd2);
  SsShortCircuit.allocate_cleared(nd2);
  RhsCurrent.allocate_cleared(nd1);
  RhsWork.allocate_cleared(nd1);
  SolVoltage.allocate_cleared(nd1);
  NodeChanged.allocate_cleared(nd1);
  SolBranchCur.allocate_cleared(nd15);
  // Node merging of ideal voltage sources and its loop test.
  IdlSrcNodes.allocate_cleared(nd15, 2);
  g_taps.IdlSrcOffset.allocate_cleared(nd15);
  g_taps.NodeMerged.allocate_cleared(nd1);
  g_switch.ScTestWork.allocate_cleared(nd15);
  g_switch.ScTestPairs.allocate_cleared(nd15, 2);
  BrChanged.allocate_cleared(nd15);
  SwEnable.allocate_cleared(nd15);
  SwStepCount.allocate_cleared(nd15);
  for (auto* a : {&IORV, &SwitchList, &IEF, &IET, &THISBR, &BranchChatterCount, &IdlSrcList})
    a->allocate_cleared(nd15, nd2);
  for (auto* a : {&SwFraction, &CBR, &CCBR, &CCBRD, &EBR, &EBRD, &SwEOn, &SwEOff, &SwThreshold, &GEQ, &SwGOn,
                  &SwGOff, &GEQD, &RLG, &RCG, &RCL, &RSC, &RSL, &CCL, &CCLD, &CCC, &CCCD, &G2L, &G2C, &V12L, &V20L,
                  &BRANCH_R, &BRANCH_L, &BRANCH_C})
    a->allocate_cleared(nd15, nd2);
  for (auto* a : {&FLIPIDLBR, &RESISTOR, &INDUCTOR, &CAPACITR, &SOURCE, &SWITCH, &IDEALBR, &OPENBR, &DEFRDBR,
                  &BranchChatterMsg})
    a->allocate_cleared(nd15, nd2);
  g_params = SolverParameters{};
  g_ssmat.GM.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.SparsityMatrix.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.TriangMatrix.allocate_cleared(nd1, nd1, nd2);
  g_ssmat.FillPattern.allocate_cleared(nd1, nd1, nd2);
  for (int32 ss = 1; ss <= nd2; ++ss)
    for (int32 i = 1; i <= nd1; ++i) g_ssmat.SparsityMatrix(i, i, ss) = kByteTrue;
  STORF.allocate_cleared(100);
  STOR.allocate_cleared(100);
  STORI.allocate_cleared(100);
  STORL.allocate_cleared(100);
  RTCF.allocate_cleared(100);
  RTCI.allocate_cleared(100);
  g_ptrs = StoragePointers{};
  g_netctl = NetworkScalars{};
  g_map = MapReadState{};
  g_map.NumSubsystems = nd2;
  SPARS_ALLOC(nd2, nd1, nd19);
  sparse_free();
  for (int32 ss = 1; ss <= nd2; ++ss) {
    SsChatterLevel(ss) = 0.001;
    SsShortCircuit(ss) = 1.0e8;
    SsInterpolate(ss) = kFalse;
    SsExtrapolate(ss) = kTrue;
    SsRemoveChatter(ss) = kFalse;
    SsDetectChatter(ss) = kFalse;
  }
  g_run = RunControl{};
  g_run.DELT = 50e-6;
  g_run.ReadDataPass = true;
  g_run.FirstStep = true;
  g_run.StepCount = 0;
}

// Adds a branch between two nodes (0 = ground) and returns its number.
inline int32 add_branch(int32 ss, int32 from, int32 to, bool switched = false) {
  const int32 br = ++BranchCount(ss);
  IEF(br, ss) = from;
  IET(br, ss) = to;
  SwFraction(br, ss) = 1.5;
  if (from > BusCount(ss)) BusCount(ss) = from;
  if (to > BusCount(ss)) BusCount(ss) = to;
  if (from != 0 && to != 0 && from != to) {
    g_ssmat.SparsityMatrix(from, to, ss) = kByteTrue;
    g_ssmat.SparsityMatrix(to, from, ss) = kByteTrue;
  }
  if (switched) {
    SWITCH(br, ss) = kTrue;
    SwitchList(++SwitchCount(ss), ss) = br;
  }
  return br;
}

// The run loop's work at the end of the time-zero dynamics code: GM's
// diagonal becomes each node's total constant conductance.
inline void convert_gm_diagonal() {
  for (int32 ss = 1; ss <= NumSubsystems; ++ss) {
    RtArray<f64> gm;
    SSV_GM(ss, gm);
    const int32 n = gm.extent(1);
    for (int32 j = 1; j <= n; ++j) {
      GmDiagonal(j, ss) = gm(j, j);
      f64 sum = 0.0;
      for (int32 i = 1; i <= n; ++i) sum += gm(i, j);
      gm(j, j) = sum;
    }
  }
}

// Run start: every subsystem is rebuilt from node 1 in the first step.
inline void run_start() {
  for (int32 ss = 1; ss <= NumSubsystems; ++ss) {
    TriangCount(ss) = 0;
    MXINV(ss) = 1;
    ChatterPending(ss) = to_logical(g_run.ReadDataPass);
    for (int32 n = 1; n <= BusCount(ss); ++n) {
      NodeChatterCount(n, ss) = 0;
      NodeChatterMsg(n, ss) = kTrue;
    }
    for (int32 b = 1; b <= BranchCount(ss); ++b) {
      BranchChatterCount(b, ss) = 0;
      BranchChatterMsg(b, ss) = kTrue;
    }
  }
}

// The run's start after the case's time-zero set-up: the GM diagonal step,
// the solution method (dense, or sparse LU for every subsystem), every
// subsystem rebuilt from node 1.
inline void start_solution(bool sparse) {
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
