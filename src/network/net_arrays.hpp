// Network arrays as the network solution reaches them.
//
// The run-time arrays of the network (node, branch, switch and per-subsystem
// arrays and the per-subsystem matrices) belong to the storage subsystem. The
// solution code names them through the references below, so that the place
// where an array is declared can change without touching the solution code.
//
// Until the storage subsystem declares them, the arrays live in the block
// `NetStorage` of this header (one global instance, `g_netstore`).
#pragma once

#include <cstdint>

#include "storage/rt_array.hpp"

namespace korva {

// One-byte logical of the pattern matrices: non-zero = set.
using byte_logical = std::int8_t;

struct NetStorage {
  // Dimension values (1..80).
  RtArray<int32> ND, NDUSED;

  // Node arrays (ND1, ND2).
  RtArray<f64> NortonI, NodeVoltage, NodeHistCur, NodeHistCurPrev, NodeLineCur, NortonG;
  RtArray<f64> NortonIPrev, NortonGPrev, NodeLineCurPrev, GmDiagonal;
  RtArray<logical> NortonFlag, SmallDiag, NodeChatterMsg;
  RtArray<int32> NortonBusList, NodeChatterCount;

  // Per-subsystem arrays (ND2).
  RtArray<int32> BusCount, BranchCount, SwitchCount, NortonBusCount, SsTrfCount, MXINV, TriangCount;
  RtArray<int32> IdealBrCount, MnaOrder, IdealBrFirst, IdealBrLast, SsSolution, IdlSrcCount, IdlSrcFloatCount;
  RtArray<logical> IdealSubsystem, UseKlu, SsInterpolate, SsExtrapolate, SsRemoveChatter, SsDetectChatter,
      ChatterPending;
  RtArray<f64> SsChatterLevel, SsShortCircuit;

  // Working arrays of the subsystem being solved.
  RtArray<f64> RhsCurrent, SolVoltage;  // ND1
  RtArray<logical> NodeChanged;         // ND1
  RtArray<f64> SolBranchCur;            // ND15
  RtArray<logical> BrChanged, SwEnable; // ND15
  RtArray<int32> SwStepCount;           // ND15

  // Branch arrays (ND15, ND2).
  RtArray<int32> IORV, SwitchList, IEF, IET, THISBR, BranchChatterCount, IdlSrcList;
  RtArray<f64> SwFraction, CBR, CCBR, CCBRD, EBR, EBRD, SwEOn, SwEOff, SwThreshold, GEQ, SwGOn, SwGOff, GEQD;
  RtArray<f64> RLG, RCG, RCL, RSC, RSL, CCL, CCLD, CCC, CCCD, G2L, G2C, V12L, V20L, BRANCH_R, BRANCH_L, BRANCH_C;
  RtArray<logical> FLIPIDLBR, RESISTOR, INDUCTOR, CAPACITR, SOURCE, SWITCH, IDEALBR, OPENBR, DEFRDBR,
      BranchChatterMsg;

  // Per-subsystem matrices, one section per subsystem: (ND1, ND1, ND2) and
  // (TriangOrder, TriangOrder, ND2).
  RtArray<f64> GM, TriangMatrix;
  RtArray<byte_logical> SparsityMatrix, FillPattern;

  // Component storage and run-time configuration arrays.
  RtArray<f64> STOR, STORF, RTCF;
  RtArray<int32> STORI, RTCI;
  RtArray<logical> STORL, RTCL;
  int32 NEXC = 0, NSTORL = 1, NSTORI = 1, NSTORF = 1, NSTORC = 1, NRTCL = 1, NRTCI = 1, NRTCF = 1, NRTCC = 1;

  // Transformer winding arrays read by the end-of-step copies.
  int32 NumTransformers = 0;
  RtArray<int32> TrfSubsys, TrfWdgCount;                                        // ND4
  RtArray<f64> TrfWdgCur, TrfWdgCurTotal, TrfWdgHist, TrfWdgHistPrev, TrfWdgExtraCur;  // ND3 x ND4

  int32 NumSubsystems = 0;
  int32 TriangOrder = 0;
};

inline NetStorage g_netstore;

// Views of one subsystem's matrices (row, column), indexed from 1.
void SSV_GM(int32 ss, RtArray<f64>& view);
void SSV_SPARS(int32 ss, RtArray<byte_logical>& view);
void SSV_TRIANG(int32 ss, RtArray<f64>& view);
void SSV_FILL(int32 ss, RtArray<byte_logical>& view);

namespace net {
#define KORVA_NET_ALIAS(name) inline auto& name = g_netstore.name;
KORVA_NET_ALIAS(ND) KORVA_NET_ALIAS(NDUSED)
KORVA_NET_ALIAS(NortonI) KORVA_NET_ALIAS(NodeVoltage) KORVA_NET_ALIAS(NodeHistCur) KORVA_NET_ALIAS(NodeHistCurPrev)
KORVA_NET_ALIAS(NodeLineCur) KORVA_NET_ALIAS(NortonG) KORVA_NET_ALIAS(NortonIPrev) KORVA_NET_ALIAS(NortonGPrev)
KORVA_NET_ALIAS(NodeLineCurPrev) KORVA_NET_ALIAS(GmDiagonal) KORVA_NET_ALIAS(NortonFlag) KORVA_NET_ALIAS(SmallDiag)
KORVA_NET_ALIAS(NodeChatterMsg) KORVA_NET_ALIAS(NortonBusList) KORVA_NET_ALIAS(NodeChatterCount)
KORVA_NET_ALIAS(BusCount) KORVA_NET_ALIAS(BranchCount) KORVA_NET_ALIAS(SwitchCount) KORVA_NET_ALIAS(NortonBusCount)
KORVA_NET_ALIAS(SsTrfCount) KORVA_NET_ALIAS(MXINV) KORVA_NET_ALIAS(TriangCount) KORVA_NET_ALIAS(IdealBrCount)
KORVA_NET_ALIAS(MnaOrder) KORVA_NET_ALIAS(IdealBrFirst) KORVA_NET_ALIAS(IdealBrLast) KORVA_NET_ALIAS(SsSolution)
KORVA_NET_ALIAS(IdlSrcCount) KORVA_NET_ALIAS(IdlSrcFloatCount) KORVA_NET_ALIAS(IdealSubsystem) KORVA_NET_ALIAS(UseKlu)
KORVA_NET_ALIAS(SsInterpolate) KORVA_NET_ALIAS(SsExtrapolate) KORVA_NET_ALIAS(SsRemoveChatter)
KORVA_NET_ALIAS(SsDetectChatter) KORVA_NET_ALIAS(ChatterPending) KORVA_NET_ALIAS(SsChatterLevel)
KORVA_NET_ALIAS(SsShortCircuit) KORVA_NET_ALIAS(RhsCurrent) KORVA_NET_ALIAS(SolVoltage) KORVA_NET_ALIAS(NodeChanged)
KORVA_NET_ALIAS(SolBranchCur) KORVA_NET_ALIAS(BrChanged) KORVA_NET_ALIAS(SwEnable) KORVA_NET_ALIAS(SwStepCount)
KORVA_NET_ALIAS(IORV) KORVA_NET_ALIAS(SwitchList) KORVA_NET_ALIAS(IEF) KORVA_NET_ALIAS(IET) KORVA_NET_ALIAS(THISBR)
KORVA_NET_ALIAS(BranchChatterCount) KORVA_NET_ALIAS(IdlSrcList) KORVA_NET_ALIAS(SwFraction) KORVA_NET_ALIAS(CBR)
KORVA_NET_ALIAS(CCBR) KORVA_NET_ALIAS(CCBRD) KORVA_NET_ALIAS(EBR) KORVA_NET_ALIAS(EBRD) KORVA_NET_ALIAS(SwEOn)
KORVA_NET_ALIAS(SwEOff) KORVA_NET_ALIAS(SwThreshold) KORVA_NET_ALIAS(GEQ) KORVA_NET_ALIAS(SwGOn) KORVA_NET_ALIAS(SwGOff)
KORVA_NET_ALIAS(GEQD) KORVA_NET_ALIAS(RLG) KORVA_NET_ALIAS(RCG) KORVA_NET_ALIAS(RCL) KORVA_NET_ALIAS(RSC)
KORVA_NET_ALIAS(RSL) KORVA_NET_ALIAS(CCL) KORVA_NET_ALIAS(CCLD) KORVA_NET_ALIAS(CCC) KORVA_NET_ALIAS(CCCD)
KORVA_NET_ALIAS(G2L) KORVA_NET_ALIAS(G2C) KORVA_NET_ALIAS(V12L) KORVA_NET_ALIAS(V20L) KORVA_NET_ALIAS(BRANCH_R)
KORVA_NET_ALIAS(BRANCH_L) KORVA_NET_ALIAS(BRANCH_C) KORVA_NET_ALIAS(FLIPIDLBR) KORVA_NET_ALIAS(RESISTOR)
KORVA_NET_ALIAS(INDUCTOR) KORVA_NET_ALIAS(CAPACITR) KORVA_NET_ALIAS(SOURCE) KORVA_NET_ALIAS(SWITCH)
KORVA_NET_ALIAS(IDEALBR) KORVA_NET_ALIAS(OPENBR) KORVA_NET_ALIAS(DEFRDBR) KORVA_NET_ALIAS(BranchChatterMsg)
KORVA_NET_ALIAS(STOR) KORVA_NET_ALIAS(STORF) KORVA_NET_ALIAS(RTCF) KORVA_NET_ALIAS(STORI) KORVA_NET_ALIAS(RTCI)
KORVA_NET_ALIAS(STORL) KORVA_NET_ALIAS(RTCL) KORVA_NET_ALIAS(NSTORI) KORVA_NET_ALIAS(NSTORL) KORVA_NET_ALIAS(NSTORF)
KORVA_NET_ALIAS(NSTORC) KORVA_NET_ALIAS(NRTCI) KORVA_NET_ALIAS(NRTCF) KORVA_NET_ALIAS(NEXC)
KORVA_NET_ALIAS(NumTransformers) KORVA_NET_ALIAS(TrfSubsys) KORVA_NET_ALIAS(TrfWdgCount) KORVA_NET_ALIAS(TrfWdgCur)
KORVA_NET_ALIAS(TrfWdgCurTotal) KORVA_NET_ALIAS(TrfWdgHist) KORVA_NET_ALIAS(TrfWdgHistPrev)
KORVA_NET_ALIAS(TrfWdgExtraCur) KORVA_NET_ALIAS(NumSubsystems) KORVA_NET_ALIAS(TriangOrder)
#undef KORVA_NET_ALIAS
}  // namespace net

}  // namespace korva
