// Seams of the breaker, source and branch-power components: the network and
// storage state and the network routines they use, held here until their
// owners (storage, network solution, source records, measurement blocks)
// provide them. The defaults follow the behaviour those routines are to have,
// so that the components can be run and checked on their own.
#pragma once

#include <string_view>

#include "storage/rt_array.hpp"

namespace korva {

struct ComponentSeamState {
  // Branch arrays (branch, subsystem).
  RtArray<f64> CBR, EBR, EBRD, GEQ, SwThreshold, SwFraction, SwGOn, SwGOff, SwEOn, SwEOff, BRANCH_R;
  RtArray<int32> IORV, IEF, IET, THISBR;
  RtArray<logical> OPENBR, SWITCH, SOURCE, IDEALBR;
  // Per subsystem.
  RtArray<int32> MXINV, BusCount, BranchCount;
  RtArray<logical> SsInterpolate, IdealSubsystem;
  RtArray<f64> SsShortCircuit;
  // Node arrays (node, subsystem).
  RtArray<f64> NodeVoltage;
  int32 NumSubsystems = 0;
  // Component storage and run-time configuration, with their pointers.
  RtArray<f64> STOR, STORF, RTCF;
  RtArray<int32> STORI;
  RtArray<logical> STORL;
  int32 NEXC = 0;
  int32 NSTORF = 1, NSTORI = 1, NSTORL = 1, NSTORC = 1, NRTCF = 1;
  int32 CurCompRec = 1;
  f64 InterpTime = 0.0;
  int32 SNAP_IIISNP = 0;
  // Component identity of the component being called.
  int32 MsgArgs[2] = {0, 0};
};
inline ComponentSeamState g_compseam;

namespace cseam {
// Switched-branch interface.
void SWBR_INIT(int32 ss, int32 br, f64 Ron, f64 Roff, f64 Eon, f64 Eoff, std::string_view name);
void SWBR_OPEN(int32 ss, int32 br, int32 iorv, f64 threshold);
void SWBR_CLOSE(int32 ss, int32 br, int32 iorv, f64 threshold);
// Subsystem and branch number check; ends the run under name when invalid.
void CHKZEROBR(std::string_view name, int32 br, int32 ss);
// Voltage of the source record at CurCompRec into EBR of its branch.
void SRC_EBR();
// Voltage across a branch from the last solution.
f64 BR_VOLTAGE(int32 ss, int32 br);
// Smoothed three-phase active and reactive power through three branches;
// three STOR slots each.
f64 P3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
f64 Q3PH3(int32 ss, int32 a, int32 b, int32 c, f64 T, int32 endflag);
}  // namespace cseam

}  // namespace korva
