// A small network state for component tests: two subsystems of six nodes
// and twelve branches, every branch switched, storage cleared.
#pragma once

#include <string>

#include "components/seams_outputs.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva::testnet {

inline void setup(int nodes = 6, int branches = 12, int subsystems = 2) {
  ComponentSeamState& s = g_compseam;
  for (RtArray<f64>* a : {&s.CBR, &s.EBR, &s.EBRD, &s.GEQ, &s.SwThreshold, &s.SwFraction, &s.SwGOn, &s.SwGOff, &s.SwEOn,
                          &s.SwEOff, &s.BRANCH_R})
    a->allocate_cleared(branches, subsystems);
  for (RtArray<int32>* a : {&s.IORV, &s.IEF, &s.IET, &s.THISBR}) a->allocate_cleared(branches, subsystems);
  for (RtArray<logical>* a : {&s.OPENBR, &s.SWITCH, &s.SOURCE, &s.IDEALBR}) a->allocate_cleared(branches, subsystems);
  for (RtArray<int32>* a : {&s.MXINV, &s.BusCount, &s.BranchCount}) a->allocate_cleared(subsystems);
  s.SsInterpolate.allocate_cleared(subsystems);
  s.IdealSubsystem.allocate_cleared(subsystems);
  s.SsShortCircuit.allocate_cleared(subsystems);
  s.NodeVoltage.allocate_cleared(nodes, subsystems);
  s.NumSubsystems = subsystems;
  for (int ss = 1; ss <= subsystems; ++ss) {
    s.BusCount(ss) = nodes;
    s.BranchCount(ss) = branches;
    s.MXINV(ss) = nodes + 1;
    s.SsShortCircuit(ss) = 1e8;
    s.SsInterpolate(ss) = kTrue;
    for (int b = 1; b <= branches; ++b) {
      s.SWITCH(b, ss) = kTrue;
      s.IEF(b, ss) = (b - 1) % nodes + 1;  // branch b from node b (mod nodes) to ground
      s.IET(b, ss) = 0;
      s.SwFraction(b, ss) = 1.5;
    }
  }
  s.STOR.allocate_cleared(400);
  s.STORF.allocate_cleared(400);
  s.RTCF.allocate_cleared(100);
  s.STORI.allocate_cleared(400);
  s.STORL.allocate_cleared(100);
  s.MsgArgs[0] = s.MsgArgs[1] = 0;
  s.SNAP_IIISNP = 0;
  g_run = RunControl{};
  g_run.DELT = 50e-6;
}

// Pointers as the run loop sets them before the dynamics code of a step.
inline void reset_pointers() {
  ComponentSeamState& s = g_compseam;
  s.NEXC = 0;
  s.NSTORF = s.NSTORI = s.NSTORL = s.NSTORC = s.NRTCF = 1;
  s.CurCompRec = 1;
}

// Step n of a run from data files: step 0 is the read-data pass.
inline void step(int n) {
  g_run.StepCount = n;
  g_run.TIME = n * g_run.DELT;
  g_run.ReadDataPass = n == 0;
  g_run.FirstStep = n == 0;
  g_compseam.InterpTime = (n - 1) * g_run.DELT;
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
