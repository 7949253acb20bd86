// Allocation of the solver's run-time arrays: the working sizes, the group
// allocators of ALLOC_DIMS, the interaction arrays, PGB reallocation and the
// allocators that nothing calls.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string_view>
#include <type_traits>
#include <utility>

#include "input/run_setup.hpp"
#include "run/run_state.hpp"
#include "storage/alloc_detail.hpp"
#include "storage/storage.hpp"

namespace korva {

namespace storage_detail {

[[noreturn]] void fatal_allocation(const char* name, int rank, const int32* ext, std::size_t elem, int status) {
  std::fflush(stdout);
  if (status == kAllocAlreadyAllocated) {
    std::fprintf(stderr, "Fatal error: run-time array %s is already allocated\n", name);
  } else {
    std::fprintf(stderr, "Fatal error: out of memory allocating run-time array %s (", name);
    for (int k = 0; k < rank; ++k) std::fprintf(stderr, "%s%ld", k == 0 ? "" : " x ", static_cast<long>(ext[k]));
    std::fprintf(stderr, " elements of %zu bytes)\n", elem);
  }
  std::fflush(stderr);
  std::exit(kStorageFatalExit);
}

int32 nd(int n) { return g_dims.ND[static_cast<std::size_t>(n)]; }

int32 twice(int32 x) {
  if (x <= 0) return 0;
  if (x > std::numeric_limits<int32>::max() / 2) return 0;
  return 2 * x;
}

int32 xpl_line_sum() {
  const std::int64_t s = static_cast<std::int64_t>(nd(69)) + nd(70);
  if (s < 0) return 0;
  return s > std::numeric_limits<int32>::max() ? std::numeric_limits<int32>::max() : static_cast<int32>(s);
}

}  // namespace storage_detail

using namespace storage_detail;

namespace {

int32 at_least(int32 v, int32 floor) { return v >= floor ? v : floor; }

int32 channel_rounding(int32 required) {
  const std::int64_t m = at_least(required, 1);
  const std::int64_t r = 10 * (m / 10) + 10;
  const std::int64_t cap = std::numeric_limits<int32>::max() / 10 * 10;
  return static_cast<int32>(r > cap ? cap : r);
}

void group_NodeGroup() {
  NodeGroup& b = g_nodes;
  alloc_array(b.NortonI, "NortonI", 2, nd(1), nd(2));
  alloc_array(b.NodeVoltage, "NodeVoltage", 2, nd(1), nd(2));
  alloc_array(b.NodeHistCur, "NodeHistCur", 2, nd(1), nd(2));
  alloc_array(b.NodeHistCurPrev, "NodeHistCurPrev", 2, nd(1), nd(2));
  alloc_array(b.NodeLineCur, "NodeLineCur", 2, nd(1), nd(2));
  alloc_array(b.NortonG, "NortonG", 2, nd(1), nd(2));
  alloc_array(b.RhsCurrent, "RhsCurrent", 1, nd(1));
  alloc_array(b.TrfWindingCur, "TrfWindingCur", 2, nd(3), nd(4));
  alloc_array(b.TrfWindingCurOut, "TrfWindingCurOut", 2, nd(3), nd(4));
  alloc_array(b.BusCount, "BusCount", 1, nd(2));
  alloc_array(b.IdealSubsystem, "IdealSubsystem", 1, nd(2));
  alloc_array(b.NortonFlag, "NortonFlag", 2, nd(1), nd(2));
  alloc_array(b.LineEndCurrent, "LineEndCurrent", 3, nd(5), 2, nd(58));
  alloc_array(b.STOR, "STOR", 1, nd(10));
  alloc_array(b.VAR, "VAR", 1, nd(11));
  alloc_array(b.CON, "CON", 1, nd(12));
  alloc_array(b.PGB, "PGB", 1, nd(13));
  alloc_array(b.MPGBS, "MPGBS", 1, nd(13));
  alloc_array(b.IPGBS, "IPGBS", 1, nd(13));
  alloc_array(b.PGBNAME, "PGBNAME", 1, nd(13));
  alloc_array(b.TrfHistIMat, "TrfHistIMat", 3, nd(3), nd(3), nd(4));
  alloc_array(b.TrfHistVMat, "TrfHistVMat", 3, nd(3), nd(3), nd(4));
  alloc_array(b.TrfHistCur, "TrfHistCur", 2, nd(3), nd(4));
  alloc_array(b.TrfHistCurPrev, "TrfHistCurPrev", 2, nd(3), nd(4));
  alloc_array(b.TrfRowBuffer, "TrfRowBuffer", 1, twice(nd(3)));
  alloc_array(b.TrfNodeFrom, "TrfNodeFrom", 2, nd(3), nd(4));
  alloc_array(b.TrfNodeTo, "TrfNodeTo", 2, nd(3), nd(4));
  alloc_array(b.TrfWindingCount, "TrfWindingCount", 1, nd(4));
  alloc_array(b.SsTrfCount, "SsTrfCount", 1, nd(2));
  alloc_array(b.TrfModel, "TrfModel", 1, nd(4));
  alloc_array(b.TrfLMat, "TrfLMat", 3, nd(3), nd(3), nd(4));
  alloc_array(b.TrfRMat, "TrfRMat", 3, nd(3), nd(3), nd(4));
  alloc_array(b.TrfSubsys, "TrfSubsys", 1, nd(4));
  alloc_array(b.TrfSpareInt, "TrfSpareInt", 1, nd(4));
  alloc_array(b.MXINV, "MXINV", 1, nd(2));
}

void group_SolveGroup() {
  SolveGroup& b = g_solve;
  alloc_array(b.IORV, "IORV", 2, nd(15), nd(2));
  alloc_array(b.SsSpareInt, "SsSpareInt", 1, nd(2));
  alloc_array(b.SwFraction, "SwFraction", 2, nd(15), nd(2));
  alloc_array(b.BrSpareReal, "BrSpareReal", 2, nd(15), nd(2));
  alloc_array(b.BranchCount, "BranchCount", 1, nd(2));
  alloc_array(b.TriangCount, "TriangCount", 1, nd(2));
  alloc_array(b.NortonBusCount, "NortonBusCount", 1, nd(2));
  alloc_array(b.NortonBusList, "NortonBusList", 2, nd(1), nd(2));
  alloc_array(b.SmallDiag, "SmallDiag", 2, nd(1), nd(2));
  alloc_array(b.SsChatterLevel, "SsChatterLevel", 1, nd(2));
  alloc_array(b.UseKlu, "UseKlu", 1, nd(2));
  alloc_array(b.NortonIPrev, "NortonIPrev", 2, nd(1), nd(2));
  alloc_array(b.NortonGPrev, "NortonGPrev", 2, nd(1), nd(2));
  alloc_array(b.NodeLineCurPrev, "NodeLineCurPrev", 2, nd(1), nd(2));
  alloc_array(b.NodeChanged, "NodeChanged", 1, nd(1));
  alloc_array(b.SsSolution, "SsSolution", 1, nd(2));
  alloc_array(b.SsInterpolate, "SsInterpolate", 1, nd(2));
  alloc_array(b.SsExtrapolate, "SsExtrapolate", 1, nd(2));
  alloc_array(b.SsRemoveChatter, "SsRemoveChatter", 1, nd(2));
  alloc_array(b.SsDetectChatter, "SsDetectChatter", 1, nd(2));
}

void group_ChatterGroup() {
  ChatterGroup& b = g_chatter;
  alloc_array(b.NodeChatterCount, "NodeChatterCount", 2, nd(1), nd(2));
  alloc_array(b.BranchChatterCount, "BranchChatterCount", 2, nd(15), nd(2));
  alloc_array(b.NodeChatterMsg, "NodeChatterMsg", 2, nd(1), nd(2));
  alloc_array(b.BranchChatterMsg, "BranchChatterMsg", 2, nd(15), nd(2));
}

void group_SwitchGroup() {
  SwitchGroup& b = g_switch;
  alloc_array(b.GmDiagonal, "GmDiagonal", 2, nd(1), nd(2));
  alloc_array(b.SsShortCircuit, "SsShortCircuit", 1, nd(2));
  alloc_array(b.IdlSrcNodes, "IdlSrcNodes", 2, nd(15), 2);
  alloc_array(b.IdlSrcList, "IdlSrcList", 2, nd(15), nd(2));
  alloc_array(b.IdlSrcCount, "IdlSrcCount", 1, nd(2));
  alloc_array(b.IdlSrcFloatCount, "IdlSrcFloatCount", 1, nd(2));
  alloc_array(b.IdlLoopWork, "IdlLoopWork", 1, nd(15));
  alloc_array(b.ScTestWork, "ScTestWork", 1, nd(15));
  alloc_array(b.ScTestPairs, "ScTestPairs", 2, nd(15), 2);
}

void group_SolVecGroup() {
  SolVecGroup& b = g_solvec;
  alloc_array(b.SolVoltage, "SolVoltage", 1, nd(1));
  alloc_array(b.SolBranchCur, "SolBranchCur", 1, nd(15));
}

void group_BranchGroup() {
  // Every branch array is per branch and subsystem (ND15, ND2) but the two
  // below; the slot arrays are allocated by ORDER_BRANCH_SLOTS.
  g_branch.for_each_array([](const char* name, auto& a) {
    const std::string_view n(name);
    if (n == "BranchSlotShift" || n == "SlotBranchShift") {
      // Allocated by the network's first ordering of the slots: until then
      // every branch is in its own slot of the fresh columns.
      a.release();
      return;
    }
    if (n == "BrChanged")
      alloc_array(a, name, 1, nd(15));
    else if (n == "SwitchCount")
      alloc_array(a, name, 1, nd(2));
    else
      alloc_array(a, name, 2, nd(15), nd(2));
  });
}

void group_MnaGroup() {
  MnaGroup& b = g_mna;
  alloc_array(b.ManaRecords, "ManaRecords", 1, nd(72));
  alloc_array(b.IdealBrCount, "IdealBrCount", 1, nd(2));
  alloc_array(b.MnaOrder, "MnaOrder", 1, nd(2));
  alloc_array(b.IdealBrLast, "IdealBrLast", 1, nd(2));
  alloc_array(b.IdealBrFirst, "IdealBrFirst", 1, nd(2));
  alloc_array(b.IdealBrTable, "IdealBrTable", 1, nd(72));
}

void group_SparsityLists() {
  SparsityLists& b = g_spars;
  alloc_array(b.UpperCols, "UpperCols", 2, nd(19), nd(2));
  alloc_array(b.UpperFirst, "UpperFirst", 2, nd(1), nd(2));
  alloc_array(b.UpperLast, "UpperLast", 2, nd(1), nd(2));
  alloc_array(b.LowerCols, "LowerCols", 2, nd(19), nd(2));
  alloc_array(b.LowerFirst, "LowerFirst", 2, nd(1), nd(2));
  alloc_array(b.LowerLast, "LowerLast", 2, nd(1), nd(2));
}

void group_XfmrGroup() {
  XfmrGroup& b = g_xfmr;
  alloc_array(b.UmecLimbArea, "UmecLimbArea", 1, nd(4));
  alloc_array(b.UmecLimbLength, "UmecLimbLength", 1, nd(4));
  alloc_array(b.UmecYokeArea, "UmecYokeArea", 1, nd(4));
  alloc_array(b.UmecYokeLength, "UmecYokeLength", 1, nd(4));
  alloc_array(b.UmecOuterArea, "UmecOuterArea", 1, nd(4));
  alloc_array(b.UmecOuterLength, "UmecOuterLength", 1, nd(4));
  alloc_array(b.UmecTurns, "UmecTurns", 2, nd(3), nd(4));
  alloc_array(b.UmecMu, "UmecMu", 1, nd(4));
  alloc_array(b.UmecLeakPerm, "UmecLeakPerm", 2, nd(3), nd(4));
  alloc_array(b.UmecAirPerm, "UmecAirPerm", 1, nd(4));
  alloc_array(b.UmecWindingVoltPrev, "UmecWindingVoltPrev", 2, nd(3), nd(4));
  alloc_array(b.UmecWindingVoltStart, "UmecWindingVoltStart", 2, nd(3), nd(4));
  alloc_array(b.UmecBranchFlux, "UmecBranchFlux", 2, 23, nd(4));
  alloc_array(b.UmecBranchFluxPrev, "UmecBranchFluxPrev", 2, 23, nd(4));
  alloc_array(b.UmecBhH, "UmecBhH", 2, 10, nd(4));
  alloc_array(b.UmecBhB, "UmecBhB", 2, 10, nd(4));
  alloc_array(b.UmecCompCur, "UmecCompCur", 2, nd(3), nd(4));
  alloc_array(b.UmecCompCurPrev, "UmecCompCurPrev", 2, nd(3), nd(4));
  alloc_array(b.UmecSaturation, "UmecSaturation", 1, nd(4));
  alloc_array(b.UmecCoreSpare, "UmecCoreSpare", 1, nd(4));
  alloc_array(b.UmecBranchCount, "UmecBranchCount", 1, nd(4));
  alloc_array(b.UmecCoreType, "UmecCoreType", 1, nd(4));
  alloc_array(b.UmecSegment, "UmecSegment", 2, 23, nd(4));
  alloc_array(b.UmecRebuild, "UmecRebuild", 1, nd(4));
  alloc_array(b.TrfRampFactor, "TrfRampFactor", 1, nd(4));
}

void group_LineGroup() {
  LineGroup& b = g_lines;
  alloc_array(b.LineTable, "LineTable", 2, nd(58), 13);
  alloc_array(b.LineTermG, "LineTermG", 3, nd(5), nd(5), nd(58));
  alloc_array(b.LineName, "LineName", 1, nd(58));
  alloc_array(b.EndNodesSend, "EndNodesSend", 1, std::max(nd(5), nd(43)));
  alloc_array(b.EndNodesRecv, "EndNodesRecv", 1, std::max(nd(5), nd(43)));
  alloc_array(b.ModalInputText, "ModalInputText", 1, nd(6));
  alloc_array(b.ModalSendSS, "ModalSendSS", 1, nd(6));
  alloc_array(b.ModalRecvSS, "ModalRecvSS", 1, nd(6));
  alloc_array(b.ModalCondCount, "ModalCondCount", 1, nd(6));
  alloc_array(b.ModalFreqDep, "ModalFreqDep", 1, nd(6));
  alloc_array(b.LineInfLength, "LineInfLength", 1, nd(6));
  alloc_array(b.BergFilterCoef, "BergFilterCoef", 1, nd(6));
  alloc_array(b.BergEndFilterCoef, "BergEndFilterCoef", 2, 2, nd(6));
  alloc_array(b.CondSendNode, "CondSendNode", 1, nd(36));
  alloc_array(b.CondRecvNode, "CondRecvNode", 1, nd(36));
  alloc_array(b.TlSendV, "TlSendV", 1, nd(36));
  alloc_array(b.TlRecvV, "TlRecvV", 1, nd(36));
  alloc_array(b.BergEndState1, "BergEndState1", 1, nd(36));
  alloc_array(b.BergEndState2, "BergEndState2", 1, nd(36));
  alloc_array(b.BergFiltState1, "BergFiltState1", 1, nd(36));
  alloc_array(b.BergFiltState2, "BergFiltState2", 1, nd(36));
  alloc_array(b.BergLossFactors1, "BergLossFactors1", 2, nd(36), 2);
  alloc_array(b.BergLossFactors2, "BergLossFactors2", 2, nd(36), 2);
  alloc_array(b.ModePropConst, "ModePropConst", 1, nd(36));
  alloc_array(b.ModeCondEq, "ModeCondEq", 1, nd(36));
  alloc_array(b.ModeDelayFrac, "ModeDelayFrac", 1, nd(36));
  alloc_array(b.ModeDelaySteps, "ModeDelaySteps", 1, nd(36));
  alloc_array(b.ModeBufPos, "ModeBufPos", 1, nd(36));
  alloc_array(b.ModePropPoleCount, "ModePropPoleCount", 1, nd(36));
  alloc_array(b.ModeSurgePoleCount, "ModeSurgePoleCount", 1, nd(36));
  alloc_array(b.TlSendWaveBuf, "TlSendWaveBuf", 1, nd(31));
  alloc_array(b.TlRecvWaveBuf, "TlRecvWaveBuf", 1, nd(31));
  alloc_array(b.TlSendVBuf, "TlSendVBuf", 1, nd(31));
  alloc_array(b.TlRecvVBuf, "TlRecvVBuf", 1, nd(31));
  alloc_array(b.TiConst, "TiConst", 1, nd(32));
  alloc_array(b.TiPoleCount, "TiPoleCount", 1, nd(32));
  alloc_array(b.TlTransConv1, "TlTransConv1", 1, nd(33));
  alloc_array(b.TlTransConv2, "TlTransConv2", 1, nd(33));
  alloc_array(b.TlTransConv3, "TlTransConv3", 1, nd(33));
  alloc_array(b.TlTransConv4, "TlTransConv4", 1, nd(33));
  alloc_array(b.TlTransConv5, "TlTransConv5", 1, nd(33));
  alloc_array(b.TlTransConv6, "TlTransConv6", 1, nd(33));
  alloc_array(b.TlTransConv7, "TlTransConv7", 1, nd(33));
  alloc_array(b.PropAlpha, "PropAlpha", 1, nd(34));
  alloc_array(b.PropMu, "PropMu", 1, nd(34));
  alloc_array(b.PropLambda, "PropLambda", 1, nd(34));
  alloc_array(b.TlPropConv4, "TlPropConv4", 1, nd(34));
  alloc_array(b.TlPropConv5, "TlPropConv5", 1, nd(34));
  alloc_array(b.SurgeCoef, "SurgeCoef", 1, nd(35));
  alloc_array(b.SurgeExpRatio, "SurgeExpRatio", 1, nd(35));
  alloc_array(b.TlSurgeConv3, "TlSurgeConv3", 1, nd(35));
  alloc_array(b.TlSurgeConv4, "TlSurgeConv4", 1, nd(35));
  alloc_array(b.PhInputText, "PhInputText", 1, nd(41));
  alloc_array(b.PhSendSS, "PhSendSS", 1, nd(41));
  alloc_array(b.PhRecvSS, "PhRecvSS", 1, nd(41));
  alloc_array(b.PhCondCount, "PhCondCount", 1, nd(41));
  alloc_array(b.PhInfLength, "PhInfLength", 1, nd(41));
  alloc_array(b.PhGroupCount, "PhGroupCount", 1, nd(41));
  alloc_array(b.PhMaxDelaySteps, "PhMaxDelaySteps", 1, nd(41));
  alloc_array(b.PhHistPos, "PhHistPos", 1, nd(41));
  alloc_array(b.PhCondSendNode, "PhCondSendNode", 1, nd(42));
  alloc_array(b.PhCondRecvNode, "PhCondRecvNode", 1, nd(42));
  alloc_array(b.PhGroupPos, "PhGroupPos", 2, nd(43), nd(41));
  alloc_array(b.PhDelaySteps, "PhDelaySteps", 2, nd(41), nd(43));
  alloc_array(b.PhGroupPoleCount, "PhGroupPoleCount", 2, nd(43), nd(41));
  alloc_array(b.PhDelayFrac, "PhDelayFrac", 2, nd(41), nd(43));
  alloc_array(b.PhPropExp, "PhPropExp", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhPropCoefA, "PhPropCoefA", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhPropCoefB, "PhPropCoefB", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhNgMat1, "PhNgMat1", 3, nd(43), nd(43), nd(41));
  alloc_array(b.PhNgMat2, "PhNgMat2", 3, nd(43), nd(43), nd(41));
  alloc_array(b.PhYcPoleCount, "PhYcPoleCount", 2, nd(43), nd(41));
  alloc_array(b.PhModephReal1, "PhModephReal1", 2, nd(43), nd(41));
  alloc_array(b.PhModephReal2, "PhModephReal2", 2, nd(43), nd(41));
  alloc_array(b.PhModephReal3, "PhModephReal3", 2, nd(43), nd(41));
  alloc_array(b.PhModephReal4, "PhModephReal4", 2, nd(43), nd(41));
  alloc_array(b.PhYcCondEq, "PhYcCondEq", 3, nd(43), nd(43), nd(41));
  alloc_array(b.PhYcExp, "PhYcExp", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhModephConv2, "PhModephConv2", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhModephConv3, "PhModephConv3", 3, nd(49), nd(43), nd(41));
  alloc_array(b.PhTravBuf1, "PhTravBuf1", 1, nd(44));
  alloc_array(b.PhTravBuf2, "PhTravBuf2", 1, nd(44));
  alloc_array(b.PhPropConst, "PhPropConst", 1, nd(45));
  alloc_array(b.PhPropResidue, "PhPropResidue", 1, nd(46));
  alloc_array(b.PhYcHistCoef, "PhYcHistCoef", 1, nd(47));
  alloc_array(b.PhXhk1, "PhXhk1", 1, nd(48));
  alloc_array(b.PhXhk2, "PhXhk2", 1, nd(48));
  alloc_array(b.MfdtdInputText, "MfdtdInputText", 1, nd(53));
  alloc_array(b.MfdtdSendSS, "MfdtdSendSS", 1, nd(53));
  alloc_array(b.MfdtdRecvSS, "MfdtdRecvSS", 1, nd(53));
  alloc_array(b.MfdtdCondCount, "MfdtdCondCount", 1, nd(53));
  alloc_array(b.MfdtdInfLength, "MfdtdInfLength", 1, nd(53));
  alloc_array(b.MfdtdSegCount, "MfdtdSegCount", 1, nd(53));
  alloc_array(b.MfdtdPoleCount, "MfdtdPoleCount", 1, nd(53));
  alloc_array(b.MfdtdSegLength, "MfdtdSegLength", 1, nd(53));
  alloc_array(b.MfdtdCondSendNode, "MfdtdCondSendNode", 1, nd(54));
  alloc_array(b.MfdtdCondRecvNode, "MfdtdCondRecvNode", 1, nd(54));
  alloc_array(b.Zeta1, "Zeta1", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Xhi1, "Xhi1", 3, nd(55), nd(55), nd(53));
  alloc_array(b.ZpInv, "ZpInv", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Zm, "Zm", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Yp, "Yp", 3, nd(55), nd(55), nd(53));
  alloc_array(b.YpInv, "YpInv", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Ym, "Ym", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Yh, "Yh", 3, nd(55), nd(55), nd(53));
  alloc_array(b.Zeta2, "Zeta2", 2, nd(56), nd(53));
  alloc_array(b.Xhi2, "Xhi2", 2, nd(56), nd(53));
  alloc_array(b.Alpha, "Alpha", 2, nd(56), nd(53));
  alloc_array(b.Ai, "Ai", 4, nd(55), nd(55), nd(56), nd(53));
  alloc_array(b.ISH, "ISH", 2, nd(55), nd(53));
  alloc_array(b.ILH, "ILH", 2, nd(55), nd(53));
  alloc_array(b.MfHistV, "MfHistV", 3, nd(55), nd(57), nd(53));
  alloc_array(b.MfHistI1, "MfHistI1", 3, nd(55), nd(57), nd(53));
  alloc_array(b.MfHistI2, "MfHistI2", 3, nd(55), nd(57), nd(53));
  alloc_array(b.MfHistI3, "MfHistI3", 3, nd(55), nd(57), nd(53));
  alloc_array(b.MfCurrent, "MfCurrent", 3, nd(55), nd(57), nd(53));
  alloc_array(b.MfHistPsi, "MfHistPsi", 4, nd(55), nd(57), nd(56), nd(53));
  alloc_array(b.XplSrvKey, "XplSrvKey", 1, nd(69));
  alloc_array(b.XplCliKey, "XplCliKey", 1, nd(70));
  alloc_array(b.XplServerPort, "XplServerPort", 1, nd(69));
  alloc_array(b.XplClientPort, "XplClientPort", 1, nd(70));
  alloc_array(b.XplSrvForeignId, "XplSrvForeignId", 1, nd(69));
  alloc_array(b.XplCliForeignId, "XplCliForeignId", 1, nd(70));
  alloc_array(b.XplSrvDone, "XplSrvDone", 1, nd(69));
  alloc_array(b.XplCliDone, "XplCliDone", 1, nd(70));
  alloc_array(b.XplSrvValues, "XplSrvValues", 2, std::max(nd(5), nd(43)), nd(69));
  alloc_array(b.XplClientSS, "XplClientSS", 1, nd(70));
  alloc_array(b.XplClientNode, "XplClientNode", 2, std::max(nd(5), nd(43)), nd(70));
  alloc_array(b.XplHost, "XplHost", 1, xpl_line_sum());
  alloc_array(b.TermG, "TermG", 2, nd(5), nd(5));
  alloc_array(b.TermWork, "TermWork", 2, nd(5), nd(5));
  alloc_array(b.PzPoles, "PzPoles", 1, nd(8));
  alloc_array(b.PzZeros, "PzZeros", 1, nd(8));
  alloc_array(b.PzResidues, "PzResidues", 1, nd(8));
  alloc_array(b.CpxPoles, "CpxPoles", 1, nd(8));
  alloc_array(b.CpxResidues, "CpxResidues", 1, nd(8));
  alloc_array(b.PhYcPole, "PhYcPole", 2, nd(43), nd(49));
  alloc_array(b.PhYcResidue, "PhYcResidue", 3, nd(43), nd(43), nd(49));
  alloc_array(b.PhYcAlpha, "PhYcAlpha", 2, nd(43), nd(49));
  alloc_array(b.PhYcBeta, "PhYcBeta", 2, nd(43), nd(49));
  alloc_array(b.PhGroupPole, "PhGroupPole", 2, nd(43), nd(49));
  alloc_array(b.PhYcConst, "PhYcConst", 2, nd(43), nd(43));
  alloc_array(b.PhGroupDelay, "PhGroupDelay", 1, nd(43));
  alloc_array(b.MfdtdR, "MfdtdR", 2, nd(55), nd(55));
  alloc_array(b.MfdtdL, "MfdtdL", 2, nd(55), nd(55));
  alloc_array(b.MfdtdG, "MfdtdG", 2, nd(55), nd(55));
  alloc_array(b.MfdtdC, "MfdtdC", 2, nd(55), nd(55));
  alloc_array(b.MfdtdResOverPole, "MfdtdResOverPole", 2, nd(55), nd(55));
  alloc_array(b.MfRdCMat, "MfRdCMat", 2, nd(55), nd(55));
  alloc_array(b.PhStepMat1, "PhStepMat1", 3, nd(43), nd(43), nd(41));
  alloc_array(b.PhStepMat2, "PhStepMat2", 3, nd(43), nd(43), nd(41));
  alloc_array(b.PhStepVec1, "PhStepVec1", 1, nd(43));
  alloc_array(b.PhStepVec2, "PhStepVec2", 1, nd(43));
  alloc_array(b.PhStepInt, "PhStepInt", 2, nd(43), nd(41));
  alloc_array(b.MfStepVec1, "MfStepVec1", 1, nd(55));
  alloc_array(b.MfStepVec2, "MfStepVec2", 1, nd(55));
  alloc_array(b.MfStepVec3, "MfStepVec3", 1, nd(55));
  alloc_array(b.MfStepVec4, "MfStepVec4", 1, nd(55));
  alloc_array(b.MfStepVec5, "MfStepVec5", 1, nd(55));
  alloc_array(b.MfStepVec6, "MfStepVec6", 1, nd(55));
  alloc_array(b.MfStepVec7, "MfStepVec7", 1, nd(55));
  alloc_array(b.MfStepVec8, "MfStepVec8", 1, nd(55));
  alloc_array(b.MfStepVec9, "MfStepVec9", 1, nd(55));
  alloc_array(b.MfStepVec10, "MfStepVec10", 1, nd(55));
  alloc_array(b.MfStepVec11, "MfStepVec11", 1, nd(55));
  alloc_array(b.MfStepCMat, "MfStepCMat", 2, nd(55), nd(56));
  alloc_array(b.MfStepMat, "MfStepMat", 2, nd(55), nd(57));
}
}  // namespace

void ND_MINIMA() {
  Dimensions& d = g_dims;
  for (int n = 1; n <= 73; ++n) {
    if (n == 9 || n == 13 || n == 50 || (n >= 65 && n <= 68)) continue;
    d.ND[static_cast<std::size_t>(n)] = at_least(d.NDUSED[static_cast<std::size_t>(n)], 1);
  }
  d.ND[9] = at_least(d.NDUSED[9], 10);
  d.ND[13] = channel_rounding(d.NDUSED[13]);
}

void ALLOC_NODES() { group_NodeGroup(); }
void ALLOC_TLINES() { group_LineGroup(); }
void ALLOC_SOLVE() { group_SolveGroup(); }
void ALLOC_CHATTER() { group_ChatterGroup(); }
void ALLOC_SWITCH() { group_SwitchGroup(); }
void ALLOC_SOLVEC() { group_SolVecGroup(); }
void ALLOC_XFMR() { group_XfmrGroup(); }
void ALLOC_BRANCH() { group_BranchGroup(); }
void ALLOC_MNA() { group_MnaGroup(); }
void ALLOC_SPARS() { group_SparsityLists(); }

void ALLOC_CASE() {
  CaseGroup& b = g_case;
  alloc_array(b.NBRANCH, "NBRANCH", 1, nd(2));
  alloc_array(b.SsPassCounter, "SsPassCounter", 1, nd(2));
  alloc_array(b.MAP, "MAP", 1, nd(21));
  alloc_array(b.SUBS, "SUBS", 1, nd(7));
  alloc_array(b.PageNodeList, "PageNodeList", 1, nd(21));
  alloc_array(b.TXFRTable, "TXFRTable", 2, nd(22), 4);
  alloc_array(b.STOL, "STOL", 1, nd(23));
  alloc_array(b.STOI, "STOI", 1, nd(24));
  alloc_array(b.STOF, "STOF", 1, nd(25));
  alloc_array(b.STOC, "STOC", 1, nd(26));
  alloc_array(b.CX, "CX", 1, nd(16));
  alloc_array(b.CXMAP, "CXMAP", 1, nd(17));
  // In a start from the map file the run set-up allocates DSX when the design
  // environment sends its set-up values; a snapshot start allocates it here,
  // unless the run set-up has done so already.
  if (g_setup.StartMode != "DATA" && !b.DSX.allocated()) alloc_array(b.DSX, "DSX", 1, nd(18));
  alloc_array(b.XplSendSignals, "XplSendSignals", 1, nd(14));
  alloc_array(b.XplRecvSignals, "XplRecvSignals", 1, nd(20));
}

void ALLOC_TAPS() {
  TapGroup& b = g_taps;
  alloc_array(b.TrfWorkMat, "TrfWorkMat", 2, nd(3), nd(3));
  alloc_array(b.VarSpare, "VarSpare", 1, nd(11));
  alloc_array(b.RhsWork, "RhsWork", 1, nd(1));
  alloc_array(b.IdlSrcOffset, "IdlSrcOffset", 1, nd(15));
  alloc_array(b.NodeSpareReal, "NodeSpareReal", 1, nd(1));
  alloc_array(b.SwStepCount, "SwStepCount", 1, nd(15));
  alloc_array(b.ChatterPending, "ChatterPending", 1, nd(2));
  alloc_array(b.SwEnable, "SwEnable", 1, nd(15));
  if (!g_alloc_plan.active) b.SwEnable.fill(kFalse);
  alloc_array(b.TrfWorkVolt, "TrfWorkVolt", 1, nd(3));
  alloc_array(b.TrfWorkCur, "TrfWorkCur", 1, nd(3));
  alloc_array(b.TrfWorkR, "TrfWorkR", 2, nd(3), nd(3));
  alloc_array(b.TrfWorkZ, "TrfWorkZ", 2, nd(3), nd(3));
  alloc_array(b.TrfWorkA, "TrfWorkA", 2, nd(3), nd(3));
  alloc_array(b.TrfWorkB, "TrfWorkB", 2, nd(3), nd(3));
  alloc_array(b.SparsityRowWork, "SparsityRowWork", 1, nd(1));
  alloc_array(b.NodeMerged, "NodeMerged", 1, nd(1));
}

namespace {

void alloc_user_stors() {
  StorGroup& b = g_stor;
  alloc_array(b.STORL, "STORL", 1, nd(27));
  alloc_array(b.STORI, "STORI", 1, nd(28));
  alloc_array(b.STORF, "STORF", 1, nd(29));
  alloc_array(b.STORC, "STORC", 1, nd(30));
  alloc_array(b.STXFRL, "STXFRL", 1, nd(51));
  alloc_array(b.STXFRI, "STXFRI", 1, nd(52));
  alloc_array(b.STXFRF, "STXFRF", 1, nd(59));
  alloc_array(b.STXFRC, "STXFRC", 1, nd(60));
}

void alloc_rtc_only() {
  StorGroup& b = g_stor;
  alloc_array(b.RTCL, "RTCL", 1, nd(61));
  alloc_array(b.RTCI, "RTCI", 1, nd(62));
  alloc_array(b.RTCF, "RTCF", 1, nd(63));
  alloc_array(b.RTCC, "RTCC", 1, nd(64));
}

void alloc_trf_setup_tables() {
  StorGroup& b = g_stor;
  alloc_array(b.TrfDataTable, "TrfDataTable", 2, twice(nd(3)), nd(3));
  alloc_array(b.UmecWindingData, "UmecWindingData", 2, nd(3), 2);
}

}  // namespace

void ALLOC_TX() {
  alloc_array(g_stor.TX, "TX", 1, nd(37));
  alloc_array(g_stor.TXRX, "TXRX", 1, nd(38));
}

void ALLOC_RTC() {
  alloc_rtc_only();
  alloc_trf_setup_tables();
}

namespace {

// The groups of ALLOC_DIMS in their order. With a footprint given (a size
// plan), the bytes each group adds to the plan counter are noted under its
// name, so that the check before allocation sees exactly what ALLOC_DIMS
// allocates.
void alloc_dims_groups(DimsFootprint* f) {
  std::uint64_t before = 0;
  auto close_group = [&](const char* name) {
    if (f == nullptr) return;
    f->group[f->count] = g_alloc_plan.bytes - before;
    f->name[f->count] = name;
    before = g_alloc_plan.bytes;
    ++f->count;
  };
  ND_MINIMA();
  ALLOC_NODES();
  close_group("node");
  ALLOC_TLINES();
  close_group("line");
  ALLOC_SOLVE();
  close_group("solution");
  ALLOC_CHATTER();
  close_group("chatter");
  ALLOC_SWITCH();
  close_group("switch");
  ALLOC_SOLVEC();
  close_group("solution vector");
  ALLOC_XFMR();
  close_group("transformer");
  ALLOC_BRANCH();
  close_group("branch");
  ALLOC_CASE();
  close_group("case");
  alloc_user_stors();
  ALLOC_TAPS();
  ALLOC_TX();
  alloc_rtc_only();
  alloc_trf_setup_tables();
  close_group("storage");
  ALLOC_MNA();
  close_group("modified-nodal");
}

}  // namespace

void ALLOC_DIMS(int32& status) {
  status = 0;
  alloc_dims_groups(nullptr);
}

DimsFootprint ALLOC_DIMS_BYTES() {
  DimsFootprint f;
  g_alloc_plan = AllocPlan{true, 0};
  alloc_dims_groups(&f);
  f.total = g_alloc_plan.bytes;
  g_alloc_plan = AllocPlan{};
  return f;
}

void REALLOC_TLINES() {
  // Keep what the design environment's XPL line table delivered: keys,
  // ports, foreign ids and hosts survive the reallocation (the line counts
  // ND69, ND70 do not change between runs).
  LineGroup& b = g_lines;
  RtArray<int32> srv_key, cli_key, srv_port, cli_port, srv_id, cli_id;
  RtArray<Text72> host;
  srv_key = std::move(b.XplSrvKey);
  cli_key = std::move(b.XplCliKey);
  srv_port = std::move(b.XplServerPort);
  cli_port = std::move(b.XplClientPort);
  srv_id = std::move(b.XplSrvForeignId);
  cli_id = std::move(b.XplCliForeignId);
  host = std::move(b.XplHost);
  FREE_TLINES();
  Dimensions& d = g_dims;
  auto again = [&](int n) { d.ND[static_cast<std::size_t>(n)] = at_least(d.NDUSED[static_cast<std::size_t>(n)], 1); };
  again(8);
  for (int n = 31; n <= 36; ++n) again(n);
  for (int n = 42; n <= 49; ++n) again(n);
  for (int n = 54; n <= 57; ++n) again(n);
  ALLOC_TLINES();
  auto carry = [](auto& to, auto& from) {
    if (!from.allocated() || !to.allocated()) return;
    const std::size_t n = std::min(to.size(), from.size());
    for (std::size_t k = 0; k < n; ++k) to.data()[k] = from.data()[k];
    from.release();
  };
  carry(b.XplSrvKey, srv_key);
  carry(b.XplCliKey, cli_key);
  carry(b.XplServerPort, srv_port);
  carry(b.XplClientPort, cli_port);
  carry(b.XplSrvForeignId, srv_id);
  carry(b.XplCliForeignId, cli_id);
  carry(b.XplHost, host);
}

void ALLOC_GUIARR(int32 meters, int32 meters3, int32 inputs3, int32 pairsA, int32 pairsB) {
  GuiArrays& g = g_gui;
  Dimensions& d = g_dims;
  g.NumMeters = meters;
  d.NDUSED[50] = meters;
  d.ND[50] = at_least(meters, 1);
  alloc_array(g.MeterValues, "MeterValues", 1, nd(50));
  alloc_array(g.MeterDef, "MeterDef", 2, nd(50), 2);
  alloc_array(g.MeterInputs, "MeterInputs", 2, nd(50), 3);
  g.NumMeters3 = meters3;
  g.MeterCount3 = inputs3;
  g.MeterCount4 = pairsA;
  g.MeterCount5 = pairsB;
  d.NDUSED[65] = meters3;
  d.NDUSED[66] = inputs3;
  d.NDUSED[67] = pairsA;
  d.NDUSED[68] = pairsB;
  d.ND[65] = at_least(meters3, 1);
  d.ND[66] = at_least(inputs3, 1);
  d.ND[67] = at_least(pairsA, 1);
  d.ND[68] = at_least(pairsB, 1);
  alloc_array(g.Meter3Source, "Meter3Source", 1, nd(65));
  alloc_array(g.Meter3Inputs, "Meter3Inputs", 3, nd(65), 3, nd(66));
  alloc_array(g.Meter3PairsA, "Meter3PairsA", 4, nd(65), 3, nd(67), 2);
  alloc_array(g.Meter3PairsB, "Meter3PairsB", 4, nd(65), 3, nd(68), 2);
  alloc_array(g.Meter3Values, "Meter3Values", 2, nd(65), 3);
}

void REALLOC_PGB(int32 n) {
  // PGB gets the new length; its contents are not carried over (cleared).
  // The channel names and index lists are resized with it, keeping their
  // entries and giving new ones the defaults of the run-start reset, and the
  // available channel count follows, so that every loop over the channels
  // stays inside all four arrays.
  NodeGroup& b = g_nodes;
  const int32 len = n < 0 ? 0 : n;
  if (b.PGB.allocated()) b.PGB.release();
  alloc_array(b.PGB, "PGB", 1, len);
  b.PGB.fill(0.0);

  auto resize = [len](auto& arr, const char* name, auto init) {
    using Arr = std::remove_reference_t<decltype(arr)>;
    Arr old = std::move(arr);
    alloc_array(arr, name, 1, len);
    const int32 keep = old.allocated() ? std::min(len, old.extent(1)) : 0;
    for (int32 i = 1; i <= keep; ++i) arr(i) = old(i);
    for (int32 i = keep + 1; i <= len; ++i) init(arr(i), i);
    old.release();
  };
  resize(b.PGBNAME, "PGBNAME", [](ChannelRecord& r, int32) { r.set_default(); });
  resize(b.IPGBS, "IPGBS", [](int32& v, int32 i) { v = i; });
  resize(b.MPGBS, "MPGBS", [](int32& v, int32) { v = 0; });
  g_dims.ND[13] = len;
}

void ALLOC_INTW(int32 n) {
  alloc_array(g_spare.IntWork1, "IntWork1", 1, twice(nd(2)));
  alloc_array(g_spare.IntWork2, "IntWork2", 1, nd(2));
  alloc_array(g_spare.IntWork3, "IntWork3", 1, n);
}

void ALLOC_IVEC() { alloc_array(g_spare.IntVec, "IntVec", 1, g_spare.N + 1); }

void ALLOC_LMAT() { alloc_array(g_spare.ByteMat, "ByteMat", 2, g_spare.N, g_spare.N); }

void ALLOC_CWDG() {
  alloc_array(g_spare.CplxVec, "CplxVec", 1, g_spare.N + 1);
  alloc_array(g_spare.CplxWdg1, "CplxWdg1", 2, nd(3), nd(3));
  alloc_array(g_spare.CplxWdg2, "CplxWdg2", 2, nd(3), nd(3));
  alloc_array(g_spare.CplxWdg3, "CplxWdg3", 2, nd(3), nd(3));
  alloc_array(g_spare.CplxWdg4, "CplxWdg4", 2, nd(3), nd(3));
  alloc_array(g_spare.CplxWdg5, "CplxWdg5", 2, nd(3), nd(3));
}

}  // namespace korva
