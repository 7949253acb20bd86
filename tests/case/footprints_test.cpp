// The footprint records summed over the call tree give the figures that the
// modules' descriptions state for whole trees, and the case's totals.
#include <gtest/gtest.h>

#include "case/footprints.hpp"

namespace korva::footprints {
namespace {

TEST(Footprints, SetpointProfilesTree) {
  constexpr TreeSums t = tree_sums(kSetpointProfiles);
  EXPECT_EQ(t.STOF, 1920);
  EXPECT_EQ(t.STOI, 272);
  EXPECT_EQ(t.dynamics.RTCI, 248);
  EXPECT_EQ(t.dynamics.STORF, 248);  // one slot a comparator
  EXPECT_EQ(t.calls, 17);
  EXPECT_EQ(t.node_map, 34);
}

TEST(Footprints, MardoTree) {
  constexpr TreeSums t = tree_sums(kMardo);
  EXPECT_EQ(t.STOF, 1151);
  EXPECT_EQ(t.STOI, 8);
  EXPECT_EQ(t.dynamics.STORF, 59);
  EXPECT_EQ(t.dynamics.RTCI, 19);
  EXPECT_EQ(t.calls, 3);
  EXPECT_EQ(t.node_map, 6);
}

TEST(Footprints, GridSourceAndFaultBlock) {
  constexpr TreeSums g = tree_sums(kGridSource);
  EXPECT_EQ(g.STOF, 154 + 3 * (117 + 86));
  EXPECT_EQ(g.STOI, 36 + 3 * (11 + 18));
  EXPECT_EQ(g.node_map, 29 + 3 * 4);
  EXPECT_EQ(g.calls, 7);
  EXPECT_EQ(g.dynamics.RTCI, 23 + 3 * 28);
  EXPECT_EQ(g.dynamics_begin.RTCI, g.dynamics.RTCI);
  // FaultBlock at 50 us: delay lines of 100 samples, 61 + 3 (N + 1) + 54.
  EXPECT_EQ(fault_block_storf(100), 61 + 3 * 101 + 54);
  EXPECT_EQ(kFaultBlock.dynamics_begin.RTCI, kFaultBlock.dynamics.RTCI);
  EXPECT_EQ(kFaultBlock.dynamics_begin.RTCF, kFaultBlock.dynamics.RTCF);
}

TEST(Footprints, CaseTotals) {
  constexpr TreeSums t = tree_sums(kStation);
  EXPECT_EQ(t.STOF, 6923);
  EXPECT_EQ(t.STOI, 757);
  EXPECT_EQ(t.STOL, 3);
  EXPECT_EQ(t.PGB, 403);
  EXPECT_EQ(t.node_map, 333);
  EXPECT_EQ(t.subsystems, 18);
  EXPECT_EQ(t.calls, 49);
  EXPECT_EQ(t.CX, 7);
  EXPECT_EQ(t.NTRF, 12);
}

TEST(Footprints, BranchCountsAndNodeTables) {
  // Every record's branch counts stop at its local subsystems, and a node
  // table, when given, names one of them for every node.
  const ModuleFootprint* all[] = {&kStation, &kMain, &kInvFbDummy, &kDPS_Dummy, &kGridSource, &kXY_profile,
                                  &kSignalTruncator, &kFaultBlock, &kSetpointProfiles, &kXY_profile_2,
                                  &kSignalTruncator_2_3, &kSymmetricalComponentsCalc_1_1,
                                  &kSymmetricalComponentsCalc, &kTapCtrl_1, &kAggr_Fb_Scaled, &kDDSRF_PLL_1,
                                  &kDDSRF_PLL_2, &kMardo, &kPQ_Select, &kQTxxxx, &kAvgBridge,
                                  &kDEBUG_Pelra_Scope, &kQT_Scope};
  for (const ModuleFootprint* m : all) {
    SCOPED_TRACE(m->name);
    ASSERT_LE(m->subsystems, kMaxLocalSubsystems);
    for (int j = m->subsystems; j < kMaxLocalSubsystems; ++j) EXPECT_EQ(m->branches[static_cast<std::size_t>(j)], 0);
    if (!m->node_subsystem.empty()) {
      ASSERT_EQ(static_cast<int>(m->node_subsystem.size()), m->nodes);
      for (int32 j : m->node_subsystem) EXPECT_TRUE(j >= 1 && j <= m->subsystems);
    }
    if (m->nodes > 0) {
      EXPECT_GE(m->subsystems, 1);
    }
  }
}

}  // namespace
}  // namespace korva::footprints
