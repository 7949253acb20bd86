// Test fixture of the network tests: allocates the network arrays for a small
// case, builds branches and drives the per-step solution as the run loop does.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "network/network.hpp"
#include "network/sparse_lu.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::test {

using namespace korva::net;

inline void net_allocate(int32 nd1, int32 nd2, int32 nd15, int32 nd19 = 2000) {
  auto& s = g_netstore;
  s.ND.allocate_cleared(80);
  s.NDUSED.allocate_cleared(80);
  s.ND(1) = nd1;
  s.ND(2) = nd2;
  s.ND(15) = nd15;
  s.ND(19) = nd19;
  for (auto* a : {&s.NortonI, &s.NodeVoltage, &s.NodeHistCur, &s.NodeHistCurPrev, &s.NodeLineCur, &s.NortonG,
                  &s.NortonIPrev, &s.NortonGPrev, &s.NodeLineCurPrev, &s.GmDiagonal})
    a->allocate_cleared(nd1, nd2);
  for (auto* a : {&s.NortonFlag, &s.SmallDiag, &s.NodeChatterMsg}) a->allocate_cleared(nd1, nd2);
  for (auto* a : {&s.NortonBusList, &s.NodeChatterCount}) a->allocate_cleared(nd1, nd2);
  for (auto* a : {&s.BusCount, &s.BranchCount, &s.SwitchCount, &s.NortonBusCount, &s.SsTrfCount, &s.MXINV,
                  &s.TriangCount, &s.IdealBrCount, &s.MnaOrder, &s.IdealBrFirst, &s.IdealBrLast, &s.SsSolution,
                  &s.IdlSrcCount, &s.IdlSrcFloatCount})
    a->allocate_cleared(nd2);
  for (auto* a : {&s.IdealSubsystem, &s.UseKlu, &s.SsInterpolate, &s.SsExtrapolate, &s.SsRemoveChatter,
                  &s.SsDetectChatter, &s.ChatterPending})
    a->allocate_cleared(nd2);
  s.SsChatterLevel.allocate_cleared(nd2);
  s.SsShortCircuit.allocate_cleared(nd2);
  s.RhsCurrent.allocate_cleared(nd1);
  s.SolVoltage.allocate_cleared(nd1);
  s.NodeChanged.allocate_cleared(nd1);
  s.SolBranchCur.allocate_cleared(nd15);
  s.BrChanged.allocate_cleared(nd15);
  s.SwEnable.allocate_cleared(nd15);
  s.SwStepCount.allocate_cleared(nd15);
  for (auto* a : {&s.IORV, &s.SwitchList, &s.IEF, &s.IET, &s.THISBR, &s.BranchChatterCount, &s.IdlSrcList})
    a->allocate_cleared(nd15, nd2);
  for (auto* a : {&s.SwFraction, &s.CBR, &s.CCBR, &s.CCBRD, &s.EBR, &s.EBRD, &s.SwEOn, &s.SwEOff, &s.SwThreshold,
                  &s.GEQ, &s.SwGOn, &s.SwGOff, &s.GEQD, &s.RLG, &s.RCG, &s.RCL, &s.RSC, &s.RSL, &s.CCL, &s.CCLD,
                  &s.CCC, &s.CCCD, &s.G2L, &s.G2C, &s.V12L, &s.V20L, &s.BRANCH_R, &s.BRANCH_L, &s.BRANCH_C})
    a->allocate_cleared(nd15, nd2);
  for (auto* a : {&s.FLIPIDLBR, &s.RESISTOR, &s.INDUCTOR, &s.CAPACITR, &s.SOURCE, &s.SWITCH, &s.IDEALBR, &s.OPENBR,
                  &s.DEFRDBR, &s.BranchChatterMsg})
    a->allocate_cleared(nd15, nd2);
  s.GM.allocate_cleared(nd1, nd1, nd2);
  s.SparsityMatrix.allocate_cleared(nd1, nd1, nd2);
  s.TriangOrder = nd1;
  s.TriangMatrix.allocate_cleared(nd1, nd1, nd2);
  s.FillPattern.allocate_cleared(nd1, nd1, nd2);
  for (int32 ss = 1; ss <= nd2; ++ss)
    for (int32 i = 1; i <= nd1; ++i) s.SparsityMatrix(i, i, ss) = -1;
  s.STOR.allocate_cleared(100);
  s.STORF.allocate_cleared(100);
  s.RTCF.allocate_cleared(100);
  s.STORI.allocate_cleared(100);
  s.RTCI.allocate_cleared(100);
  s.STORL.allocate_cleared(100);
  s.RTCL.allocate_cleared(100);
  s.NSTORI = s.NSTORL = s.NSTORF = s.NSTORC = s.NRTCI = s.NRTCF = s.NRTCL = s.NRTCC = 1;
  s.NEXC = 0;
  s.NumTransformers = 0;
  s.NumSubsystems = nd2;
  g_netctl = NetworkControl{};
  SPARS_ALLOC(nd2, nd1, nd19);
  sparse_free();
  for (int32 ss = 1; ss <= nd2; ++ss) {
    s.SsChatterLevel(ss) = 0.001;
    s.SsShortCircuit(ss) = 1.0e8;
    s.SsInterpolate(ss) = kFalse;
    s.SsExtrapolate(ss) = kTrue;
    s.SsRemoveChatter(ss) = kFalse;
    s.SsDetectChatter(ss) = kFalse;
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
    g_netstore.SparsityMatrix(from, to, ss) = -1;
    g_netstore.SparsityMatrix(to, from, ss) = -1;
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
