// Network arrays as the network solution reaches them.
//
// The run-time arrays of the network (node, branch, switch and per-subsystem
// arrays, the per-subsystem matrices and the fill-in index lists) belong to
// the storage subsystem. The solution code names them by their bare names
// through the references below (namespace korva::net), which resolve at
// compile time to the storage blocks.
#pragma once

#include <cstddef>

#include "input/map_state.hpp"
#include "storage/storage.hpp"

namespace korva {

// Scalars of the network data model that no other block holds. The numbers
// of subsystems and transformers are those of the case input (g_map), which
// the network reads through the references below.
struct NetworkScalars {
  // STORI index of the component record being served.
  int32 CurCompRec = 1;
  // Rows of the harmonic solution table in use.
  int32 HarmCount = 0;
};

inline NetworkScalars g_netctl;

// One-based pointer to subsystem ss's column of a (branch or node, subsystem)
// array: column1(A, ss)[i] is A(i, ss). For the per-step loops, which would
// otherwise recompute every (i, ss) offset from the array header.
template <typename T>
inline T* column1(RtArray<T>& a, int32 ss) {
  return a.data() + static_cast<std::size_t>(ss - 1) * static_cast<std::size_t>(a.extent(1)) - 1;
}

namespace net {
#define KORVA_NET_ALIAS(blk, name) inline auto& name = blk.name;
// node group
KORVA_NET_ALIAS(g_nodes, NortonI) KORVA_NET_ALIAS(g_nodes, NodeVoltage) KORVA_NET_ALIAS(g_nodes, NodeHistCur)
KORVA_NET_ALIAS(g_nodes, NodeHistCurPrev) KORVA_NET_ALIAS(g_nodes, NodeLineCur) KORVA_NET_ALIAS(g_nodes, NortonG)
KORVA_NET_ALIAS(g_nodes, RhsCurrent) KORVA_NET_ALIAS(g_nodes, BusCount) KORVA_NET_ALIAS(g_nodes, IdealSubsystem)
KORVA_NET_ALIAS(g_nodes, NortonFlag) KORVA_NET_ALIAS(g_nodes, MXINV) KORVA_NET_ALIAS(g_nodes, SsTrfCount)
KORVA_NET_ALIAS(g_nodes, TrfWindingCur) KORVA_NET_ALIAS(g_nodes, TrfWindingCurOut) KORVA_NET_ALIAS(g_nodes, TrfHistCur)
KORVA_NET_ALIAS(g_nodes, TrfHistCurPrev) KORVA_NET_ALIAS(g_nodes, TrfWindingCount) KORVA_NET_ALIAS(g_nodes, TrfSubsys)
KORVA_NET_ALIAS(g_nodes, STOR)
KORVA_NET_ALIAS(g_xfmr, UmecCompCur)
// solution group
KORVA_NET_ALIAS(g_solve, IORV) KORVA_NET_ALIAS(g_solve, SwFraction) KORVA_NET_ALIAS(g_solve, BranchCount)
KORVA_NET_ALIAS(g_solve, TriangCount) KORVA_NET_ALIAS(g_solve, NortonBusCount) KORVA_NET_ALIAS(g_solve, NortonBusList)
KORVA_NET_ALIAS(g_solve, SmallDiag) KORVA_NET_ALIAS(g_solve, SsChatterLevel) KORVA_NET_ALIAS(g_solve, UseKlu)
KORVA_NET_ALIAS(g_solve, NortonIPrev) KORVA_NET_ALIAS(g_solve, NortonGPrev) KORVA_NET_ALIAS(g_solve, NodeLineCurPrev)
KORVA_NET_ALIAS(g_solve, NodeChanged) KORVA_NET_ALIAS(g_solve, SsSolution) KORVA_NET_ALIAS(g_solve, SsInterpolate)
KORVA_NET_ALIAS(g_solve, SsExtrapolate) KORVA_NET_ALIAS(g_solve, SsRemoveChatter)
KORVA_NET_ALIAS(g_solve, SsDetectChatter)
// chatter detector
KORVA_NET_ALIAS(g_chatter, NodeChatterCount) KORVA_NET_ALIAS(g_chatter, BranchChatterCount)
KORVA_NET_ALIAS(g_chatter, NodeChatterMsg) KORVA_NET_ALIAS(g_chatter, BranchChatterMsg)
// switch group
KORVA_NET_ALIAS(g_switch, GmDiagonal) KORVA_NET_ALIAS(g_switch, SsShortCircuit) KORVA_NET_ALIAS(g_switch, IdlSrcNodes)
KORVA_NET_ALIAS(g_switch, IdlSrcList) KORVA_NET_ALIAS(g_switch, IdlSrcCount) KORVA_NET_ALIAS(g_switch, IdlSrcFloatCount)
// solution vectors
KORVA_NET_ALIAS(g_solvec, SolVoltage) KORVA_NET_ALIAS(g_solvec, SolBranchCur)
// branch group
KORVA_NET_ALIAS(g_branch, CBR) KORVA_NET_ALIAS(g_branch, CCBR) KORVA_NET_ALIAS(g_branch, CCBRD)
KORVA_NET_ALIAS(g_branch, EBR) KORVA_NET_ALIAS(g_branch, EBRD) KORVA_NET_ALIAS(g_branch, SwEOn)
KORVA_NET_ALIAS(g_branch, SwEOff) KORVA_NET_ALIAS(g_branch, SwThreshold) KORVA_NET_ALIAS(g_branch, GEQ)
KORVA_NET_ALIAS(g_branch, SwGOn) KORVA_NET_ALIAS(g_branch, SwGOff) KORVA_NET_ALIAS(g_branch, GEQD)
KORVA_NET_ALIAS(g_branch, FLIPIDLBR) KORVA_NET_ALIAS(g_branch, BrChanged) KORVA_NET_ALIAS(g_branch, RLG)
KORVA_NET_ALIAS(g_branch, RCG) KORVA_NET_ALIAS(g_branch, RCL) KORVA_NET_ALIAS(g_branch, RSC)
KORVA_NET_ALIAS(g_branch, RSL) KORVA_NET_ALIAS(g_branch, CCL) KORVA_NET_ALIAS(g_branch, CCLD)
KORVA_NET_ALIAS(g_branch, CCC) KORVA_NET_ALIAS(g_branch, CCCD) KORVA_NET_ALIAS(g_branch, G2L)
KORVA_NET_ALIAS(g_branch, G2C) KORVA_NET_ALIAS(g_branch, V12L) KORVA_NET_ALIAS(g_branch, V20L)
KORVA_NET_ALIAS(g_branch, SwitchCount) KORVA_NET_ALIAS(g_branch, SwitchList) KORVA_NET_ALIAS(g_branch, IET)
KORVA_NET_ALIAS(g_branch, IEF) KORVA_NET_ALIAS(g_branch, THISBR) KORVA_NET_ALIAS(g_branch, RESISTOR)
KORVA_NET_ALIAS(g_branch, INDUCTOR) KORVA_NET_ALIAS(g_branch, CAPACITR) KORVA_NET_ALIAS(g_branch, SOURCE)
KORVA_NET_ALIAS(g_branch, SWITCH) KORVA_NET_ALIAS(g_branch, IDEALBR) KORVA_NET_ALIAS(g_branch, OPENBR)
KORVA_NET_ALIAS(g_branch, DEFRDBR) KORVA_NET_ALIAS(g_branch, BRANCH_R) KORVA_NET_ALIAS(g_branch, BRANCH_L)
KORVA_NET_ALIAS(g_branch, BRANCH_C)
// ideal-branch tables
KORVA_NET_ALIAS(g_mna, IdealBrCount) KORVA_NET_ALIAS(g_mna, MnaOrder) KORVA_NET_ALIAS(g_mna, IdealBrFirst)
KORVA_NET_ALIAS(g_mna, IdealBrLast) KORVA_NET_ALIAS(g_mna, MnaRhs) KORVA_NET_ALIAS(g_mna, MnaSol)
// working arrays of the subsystem being solved
KORVA_NET_ALIAS(g_taps, RhsWork) KORVA_NET_ALIAS(g_taps, SwStepCount) KORVA_NET_ALIAS(g_taps, ChatterPending)
KORVA_NET_ALIAS(g_taps, SwEnable)
// component storage
KORVA_NET_ALIAS(g_stor, STORL) KORVA_NET_ALIAS(g_stor, STORI) KORVA_NET_ALIAS(g_stor, STORF)
KORVA_NET_ALIAS(g_stor, RTCI) KORVA_NET_ALIAS(g_stor, RTCF)
KORVA_NET_ALIAS(g_ptrs, NEXC) KORVA_NET_ALIAS(g_ptrs, NSTORL) KORVA_NET_ALIAS(g_ptrs, NSTORI)
KORVA_NET_ALIAS(g_ptrs, NSTORF) KORVA_NET_ALIAS(g_ptrs, NSTORC) KORVA_NET_ALIAS(g_ptrs, NRTCI)
KORVA_NET_ALIAS(g_ptrs, NRTCF)
// case counts
KORVA_NET_ALIAS(g_map, NumSubsystems) KORVA_NET_ALIAS(g_map, NumTransformers)
#undef KORVA_NET_ALIAS

}  // namespace net

}  // namespace korva
