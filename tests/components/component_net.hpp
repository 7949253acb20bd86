// A small network state for component tests: two subsystems of six nodes
// and twelve branches, every branch switched, storage cleared.
#pragma once

#include <string>

#include "controls/branch_measures.hpp"
#include "network/net_arrays.hpp"
#include "run/message_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::testnet {

inline void setup(int nodes = 6, int branches = 12, int subsystems = 2) {
  for (RtArray<f64>* a : {&g_branch.CBR, &g_branch.EBR, &g_branch.EBRD, &g_branch.GEQ, &g_branch.SwThreshold, &g_solve.SwFraction, &g_branch.SwGOn, &g_branch.SwGOff, &g_branch.SwEOn,
                          &g_branch.SwEOff, &g_branch.BRANCH_R})
    a->allocate_cleared(branches, subsystems);
  for (RtArray<int32>* a : {&g_solve.IORV, &g_branch.IEF, &g_branch.IET, &g_branch.THISBR}) a->allocate_cleared(branches, subsystems);
  for (RtArray<logical>* a : {&g_branch.OPENBR, &g_branch.SWITCH, &g_branch.SOURCE, &g_branch.IDEALBR}) a->allocate_cleared(branches, subsystems);
  for (RtArray<int32>* a : {&g_nodes.MXINV, &g_nodes.BusCount, &g_solve.BranchCount}) a->allocate_cleared(subsystems);
  g_solve.SsInterpolate.allocate_cleared(subsystems);
  g_nodes.IdealSubsystem.allocate_cleared(subsystems);
  g_switch.SsShortCircuit.allocate_cleared(subsystems);
  g_nodes.NodeVoltage.allocate_cleared(nodes, subsystems);
  g_map.NumSubsystems = subsystems;
  for (int ss = 1; ss <= subsystems; ++ss) {
    g_nodes.BusCount(ss) = nodes;
    g_solve.BranchCount(ss) = branches;
    g_nodes.MXINV(ss) = nodes + 1;
    g_switch.SsShortCircuit(ss) = 1e8;
    g_solve.SsInterpolate(ss) = kTrue;
    for (int b = 1; b <= branches; ++b) {
      g_branch.SWITCH(b, ss) = kTrue;
      g_branch.IEF(b, ss) = (b - 1) % nodes + 1;  // branch b from node b (mod nodes) to ground
      g_branch.IET(b, ss) = 0;
      g_solve.SwFraction(b, ss) = 1.5;
    }
  }
  g_nodes.STOR.allocate_cleared(400);
  g_stor.STORF.allocate_cleared(400);
  g_stor.RTCF.allocate_cleared(100);
  g_stor.STORI.allocate_cleared(400);
  g_stor.STORL.allocate_cleared(100);
  g_msg.MsgArgs = ComponentIdentity{};
  g_run.SNAP_IIISNP = 0;
  g_run = RunControl{};
  g_run.DELT = 50e-6;
}

// Pointers as the run loop sets them before the dynamics code of a step.
inline void reset_pointers() {
  g_ptrs.NEXC = 0;
  g_ptrs.NSTORF = g_ptrs.NSTORI = g_ptrs.NSTORL = g_ptrs.NSTORC = g_ptrs.NRTCF = 1;
  g_netctl.CurCompRec = 1;
}

// Step n of a run from data files: step 0 is the read-data pass.
inline void step(int n) {
  g_run.StepCount = n;
  g_run.TIME = n * g_run.DELT;
  g_run.ReadDataPass = n == 0;
  g_run.FirstStep = n == 0;
  g_run.InterpTime = (n - 1) * g_run.DELT;
  reset_pointers();
}

// Captures the console while alive.
struct Console {
  std::string text;
  Console() { textio::set_console_capture(&text); }
  ~Console() { textio::set_console_capture(nullptr); }
  bool has(const std::string& s) const { return text.find(s) != std::string::npos; }
};

}  // namespace korva::testnet
