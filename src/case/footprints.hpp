// The footprint of every module of the case, one constant record each, and
// their sums over the call tree.
//
// The module code takes its pointer advances from these records
// (case/contract.hpp), and the case's totals follow from them: summed from
// Station down, the tree gives the storage, channel, node-map and subsystem
// entries that the map file must provide and the module calls of a pass.
// Records of modules whose code is not built yet stand here too, so that the
// sums cover the whole case.
#pragma once

#include <array>
#include <cstdint>

#include "case/contract.hpp"

namespace korva::footprints {

// --- modules without sub-modules ----------------------------------------

inline constexpr ModuleFootprint kInvFbDummy{.name = "InvFbDummy", .STOF = 11};
inline constexpr ModuleFootprint kDPS_Dummy{.name = "DPS_Dummy", .STOF = 11};

inline constexpr ModuleFootprint kSignalTruncator{
    .name = "SignalTruncator",
    .STOF = 86,
    .STOI = 18,
    .dynamics = {.STORF = 18, .RTCI = 18},
    .dynamics_begin = {.RTCI = 18},
};

inline constexpr ModuleFootprint kSignalTruncator_2_3{
    .name = "SignalTruncator_2_3",
    .STOF = 86,
    .STOI = 18,
    .dynamics = {.STORF = 18, .RTCI = 18},
    .dynamics_begin = {.RTCI = 18},
};

// Own blocks only: the comparators of the event tests, the type windows and
// the floors, the nine VAR_RLC_BR2 calls (6 each); the three delay lines
// take N + 1 STORF slots each on top, N = min(100, NINT(0.1 / DELT)).
inline constexpr ModuleFootprint kFaultBlock{
    .name = "FaultBlock",
    .STOF = 435,
    .STOI = 258,
    .nodes = 12,
    .subsystems = 1,
    .branches = {18},
    .dynamics = {.STORF = 61 + 54, .STORI = 15, .STORL = 1, .STOR = 2, .RTCI = 28, .RTCF = 15, .RTCL = 3},
    .dynamics_begin = {.RTCI = 28, .RTCF = 15, .RTCL = 3},
};
// STORF slots of one FaultBlock call with delay lines of N samples.
inline int32 fault_block_storf(int32 delay_samples) {
  return kFaultBlock.dynamics.STORF + 3 * (delay_samples + 1);
}

inline constexpr ModuleFootprint kSymmetricalComponentsCalc_1_1{
    .name = "SymmetricalComponentsCalc_1_1",
    .STOF = 186,
    .PGB = 15,
    .dynamics = {.STORF = 6, .STORL = 3, .STOR = 498},
};
inline constexpr ModuleFootprint kSymmetricalComponentsCalc{
    .name = "SymmetricalComponentsCalc",
    .STOF = 123,
    .PGB = 9,
    .dynamics = {.STORF = 3, .STORL = 3, .STOR = 249},
};
inline constexpr ModuleFootprint kTapCtrl_1{
    .name = "TapCtrl_1",
    .STOF = 38,
    .STOI = 24,
    .PGB = 7,
    .dynamics = {.STORF = 20, .STORI = 3, .RTCI = 5, .RTCF = 2},
    .dynamics_begin = {.RTCI = 5, .RTCF = 2},
};
inline constexpr ModuleFootprint kAggr_Fb_Scaled{.name = "Aggr_Fb_Scaled", .STOF = 45, .STOI = 1};
inline constexpr ModuleFootprint kDDSRF_PLL_2{
    .name = "DDSRF_PLL_2",
    .STOF = 57,
    .dynamics = {.RTCF = 2},
    .dynamics_begin = {.RTCF = 2},
};
inline constexpr ModuleFootprint kPQ_Select{
    .name = "PQ_Select",
    .STOF = 12,
    .STOI = 1,
    .dynamics = {.STORF = 2, .RTCI = 2},
    .dynamics_begin = {.RTCI = 2},
};
inline constexpr ModuleFootprint kAvgBridge{
    .name = "AvgBridge",
    .STOF = 25,
    .STOI = 1,
    .STOL = 1,
    .nodes = 12,
    .subsystems = 1,
    .branches = {17},
    .dynamics = {.STORI = 3, .RTCF = 7},
};
inline constexpr ModuleFootprint kDEBUG_Pelra_Scope{.name = "DEBUG_Pelra_Scope", .STOF = 68, .PGB = 28};
inline constexpr ModuleFootprint kQT_Scope{.name = "QT_Scope", .STOF = 173, .PGB = 56};

// --- modules with sub-modules -------------------------------------------

inline constexpr std::array<SubModuleCalls, 1> kXY_profileCalls{{{&kSignalTruncator, 1}}};
inline constexpr ModuleFootprint kXY_profile{
    .name = "XY_profile",
    .STOF = 117,
    .STOI = 11,
    .dynamics = {.STORF = 10, .RTCI = 10},
    .dynamics_begin = {.RTCI = 10},
    .sub_modules = kXY_profileCalls,
};

inline constexpr std::array<SubModuleCalls, 1> kXY_profile_2Calls{{{&kSignalTruncator_2_3, 1}}};
inline constexpr ModuleFootprint kXY_profile_2{
    .name = "XY_profile_2",
    .STOF = 117,
    .STOI = 11,
    .dynamics = {.STORF = 10, .RTCI = 10},
    .dynamics_begin = {.RTCI = 10},
    .sub_modules = kXY_profile_2Calls,
};

// Own blocks: the eight comparators and two oscillators (STORF), the three
// breaker displays of each source (STORI), the three selector groups (RTCI)
// and one breaker margin per source (RTCF); the source models, breakers,
// branch and meter calls and the three XYFUNC tables take their own.
inline constexpr std::array<SubModuleCalls, 1> kGridSourceCalls{{{&kXY_profile, 3}}};
inline constexpr ModuleFootprint kGridSource{
    .name = "GridSource",
    .STOF = 154,
    .STOI = 36,
    .PGB = 1,
    .nodes = 27,
    .subsystems = 1,
    .branches = {39},
    .dynamics = {.STORF = 10, .STORI = 15, .RTCI = 10 + 7 + 6, .RTCF = 5},
    .output = {.RTCF = 5},
    .dynamics_begin = {.RTCI = 10 + 7 + 6, .RTCF = 5},
    .output_begin = {.RTCF = 5},
    .sub_modules = kGridSourceCalls,
};

inline constexpr std::array<SubModuleCalls, 1> kSetpointProfilesCalls{{{&kXY_profile_2, 8}}};
inline constexpr ModuleFootprint kSetpointProfiles{
    .name = "setpointProfiles",
    .STOF = 296,
    .STOI = 40,
    .dynamics = {.STORF = 24, .RTCI = 24},
    .dynamics_begin = {.RTCI = 24},
    .sub_modules = kSetpointProfilesCalls,
};

inline constexpr std::array<SubModuleCalls, 1> kDDSRF_PLL_1Calls{{{&kDDSRF_PLL_2, 2}}};
// Nodes 1-3 (bus 1) in local subsystem 1, nodes 4-6 (bus 2) in 2.
inline constexpr std::array<int32, 6> kDDSRF_PLL_1Nodes{1, 1, 1, 2, 2, 2};
inline constexpr ModuleFootprint kDDSRF_PLL_1{
    .name = "DDSRF_PLL_1",
    .STOF = 62,
    .STOI = 2,
    .PGB = 2,
    .nodes = 6,
    .subsystems = 2,
    .node_subsystem = kDDSRF_PLL_1Nodes,
    .dynamics = {.RTCF = 18},
    .output = {.RTCF = 16},
    .dynamics_begin = {.RTCF = 18},
    .output_begin = {.RTCF = 16},
    .sub_modules = kDDSRF_PLL_1Calls,
};

inline constexpr std::array<SubModuleCalls, 1> kMardoCalls{{{&kPQ_Select, 2}}};
inline constexpr ModuleFootprint kMardo{
    .name = "Mardo",
    .STOF = 1127,
    .STOI = 6,
    .PGB = 154,
    .dynamics = {.STORF = 55, .STORI = 2 + 100000, .STORL = 11, .STOR = 200, .RTCI = 15},
    .dynamics_begin = {.RTCI = 15},
    .sub_modules = kMardoCalls,
};

// Own slots: the carrier and call state with the controller's buffer, the
// held outputs, the displays of four breaker groups and four DC breakers,
// one margin per breaker group.
inline constexpr std::array<SubModuleCalls, 1> kQTxxxxCalls{{{&kAvgBridge, 1}}};
inline constexpr ModuleFootprint kQTxxxx{
    .name = "QTxxxx",
    .STOF = 398,
    .STOI = 26,
    .nodes = 33,
    .subsystems = 2,
    .branches = {32, 8},
    .dynamics = {.STORF = 51, .STORI = 5 + 20000 + 4 * 3 + 4, .RTCF = 4},
    .sub_modules = kQTxxxxCalls,
};

inline constexpr std::array<SubModuleCalls, 14> kMainCalls{{
    {&kInvFbDummy, 1},
    {&kDPS_Dummy, 2},
    {&kGridSource, 1},
    {&kFaultBlock, 1},
    {&kSymmetricalComponentsCalc_1_1, 1},
    {&kSymmetricalComponentsCalc, 2},
    {&kSetpointProfiles, 1},
    {&kTapCtrl_1, 1},
    {&kAggr_Fb_Scaled, 2},
    {&kDDSRF_PLL_1, 1},
    {&kMardo, 1},
    {&kQTxxxx, 2},
    {&kDEBUG_Pelra_Scope, 1},
    {&kQT_Scope, 2},
}};
inline constexpr ModuleFootprint kMain{
    .name = "Main",
    .STOF = 625,
    .STOI = 14,
    .STOL = 1,
    .PGB = 66,
    .CX = 7,
    .nodes = 100,
    .subsystems = 8,
    .branches = {113, 3, 1, 0, 0, 3, 0, 0},
    .NTRF = 12,
    .sub_modules = kMainCalls,
};

inline constexpr std::array<SubModuleCalls, 1> kStationCalls{{{&kMain, 1}}};
inline constexpr ModuleFootprint kStation{.name = "Station", .sub_modules = kStationCalls};

// --- sums over a call tree ----------------------------------------------

struct TreeSums {
  std::int64_t STOF = 0, STOI = 0, STOL = 0, STOC = 0, PGB = 0, CX = 0;
  std::int64_t node_map = 0;    // entries of MAP (2 + nodes per call)
  std::int64_t subsystems = 0;  // entries of SUBS
  std::int64_t NTRF = 0;
  std::int64_t calls = 0;  // module calls of one pass (TXFRTable rows)
  SolverSlots dynamics{}, dynamics_begin{};
};

constexpr void add_slots(SolverSlots& to, const SolverSlots& s, std::int64_t k) {
  to.STORF += static_cast<int32>(k * s.STORF);
  to.STORI += static_cast<int32>(k * s.STORI);
  to.STORL += static_cast<int32>(k * s.STORL);
  to.STOR += static_cast<int32>(k * s.STOR);
  to.RTCI += static_cast<int32>(k * s.RTCI);
  to.RTCF += static_cast<int32>(k * s.RTCF);
  to.RTCL += static_cast<int32>(k * s.RTCL);
}

// The footprint of one call of m with everything it calls.
constexpr TreeSums tree_sums(const ModuleFootprint& m) {
  TreeSums t;
  t.STOF = m.STOF, t.STOI = m.STOI, t.STOL = m.STOL, t.STOC = m.STOC;
  t.PGB = m.PGB, t.CX = m.CX, t.node_map = 2 + m.nodes, t.subsystems = m.subsystems, t.NTRF = m.NTRF;
  t.calls = 1;
  t.dynamics = m.dynamics;
  t.dynamics_begin = m.dynamics_begin;
  for (const SubModuleCalls& c : m.sub_modules) {
    const TreeSums s = tree_sums(*c.module);
    t.STOF += c.count * s.STOF, t.STOI += c.count * s.STOI, t.STOL += c.count * s.STOL;
    t.STOC += c.count * s.STOC, t.PGB += c.count * s.PGB, t.CX += c.count * s.CX;
    t.node_map += c.count * s.node_map, t.subsystems += c.count * s.subsystems, t.NTRF += c.count * s.NTRF;
    t.calls += c.count * s.calls;
    add_slots(t.dynamics, s.dynamics, c.count);
    add_slots(t.dynamics_begin, s.dynamics_begin, c.count);
  }
  return t;
}

}  // namespace korva::footprints
