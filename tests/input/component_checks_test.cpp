// Number checks of component models and the withdrawn routines: the limit
// messages with their field widths, the order of the checks, and the two-node
// current measurement with its warnings.
#include <gtest/gtest.h>

#include "input/component_checks.hpp"
#include "input_test_util.hpp"

namespace korva {
namespace {

using testing::aborts;
using testing::ConsoleCapture;

// Two subsystems: 10 and 12 nodes, 4 and 3 branches (arrays for 5 branches).
// An abort releases every solver array, so each case builds them afresh.
void build_network() {
  g_map.NumSubsystems = 2;
  g_nodes.BusCount.allocate_cleared(2);
  // These counts are the limits the checks quote: node 13 in subsystem 2 is refused with "max
  // Node#   12", while node 12 passes.
  g_nodes.BusCount(1) = 10;
  g_nodes.BusCount(2) = 12;
  g_solve.BranchCount.allocate_cleared(2);
  g_solve.BranchCount(1) = 4;
  g_solve.BranchCount(2) = 3;
  // Five rows are allocated but subsystem 1 uses only four. The messages must quote the branch
  // count 4, not the array size 5.
  g_branch.IEF.allocate_cleared(5, 2);
  g_branch.IET.allocate_cleared(5, 2);
  g_branch.SWITCH.allocate_cleared(5, 2);
  g_branch.CBR.allocate_cleared(5, 2);
  // Subsystem 1: 1: 5 -> ground, 2: 3 -> 4, 3: 4 -> 3 (parallel to 2), 4: ground -> 6.
  const int32 from[] = {5, 3, 4, 0}, to[] = {0, 4, 3, 6};
  const f64 cur[] = {1.5, 2.0, 7.0, 4.0};
  for (int32 k = 1; k <= 4; ++k) {
    // The C arrays count from 0 and the solver arrays from 1, hence k - 1. Node 0 stands for
    // ground.
    g_branch.IEF(k, 1) = from[k - 1];
    g_branch.IET(k, 1) = to[k - 1];
    g_branch.CBR(k, 1) = cur[k - 1];
  }
  // Only branch 2 is marked as a switch. Branch 3 keeps the cleared value, which the "not
  // switched" case depends on.
  g_branch.SWITCH(2, 1) = kTrue;
}

// The checks work on global arrays, so each test starts from a fresh network and gives it back
// afterwards. ReadDataPass starts off, which keeps CDC's parallel-branch warning quiet until a
// test turns it on.
class ComponentChecks : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    build_network();
    g_run.ReadDataPass = false;
  }
  void TearDown() override {
    g_nodes.BusCount.release();
    g_solve.BranchCount.release();
    g_branch.IEF.release();
    g_branch.IET.release();
    g_branch.SWITCH.release();
    g_branch.CBR.release();
    g_run.ReadDataPass = false;
    testing::reset_reading_state();
  }
};

TEST_F(ComponentChecks, BadNumbersStopWithTheirRecord) {
  struct Case {
    const char* what;
    std::function<void()> call;
    // The test adds the line end when it compares, so extra text after the last number fails the
    // case.
    const char* line;  // the whole console line of the message
  } cases[] = {
      {"negative ss", [] { CHKSUBSYS("SRC", -3); }, "Negative Subsystem Number: -3"},
      {"zero ss", [] { CHKSUBSYS("SRC", 0); }, " Zero Subsystem Number"},
      {"ss too big", [] { CHKSUBSYS("SRC", 3); }, "Current SS# (  3 ) is greater than max SS#   2"},
      {"ss before node", [] { CHKZERONODE("SRC", 0, 0); }, " Zero Subsystem Number"},
      {"negative node", [] { CHKZERONODE("SRC", -7, 1); }, "Negative Node Number:   -7"},
      {"zero node", [] { CHKZERONODE("SRC", 0, 1); }, " Zero Node Number"},
      {"node too big", [] { CHKZERONODE("SRC", 13, 2); }, "Current Node# (   13 ) > max Node#   12 in SS  2"},
      {"zero branch", [] { CHKZEROBR("RLC", 0, 1); }, " Zero Branch Number"},
      {"branch too big", [] { CHKZEROBR("RLC", 4, 2); }, "Current Branch# (    4 ) > max Br#    3 in SS  2"},
      {"negative branch", [] { CHKZEROBR("RLC", -1, 2); }, "Negative Branch #   -1 in SS  2"},
      {"ss before switch", [] { CHKZEROSS("BRK", 2, 5); }, "Current SS# (  5 ) is greater than max SS#   2"},
      {"not switched", [] { CHKZEROSS("BRK", 3, 1); }, "Branch#    3 does not have a switch attribute.\nFROM and TO Nodes:     4     3"},
      {"switch beyond arrays", [] { CHKZEROSS("BRK", 9, 1); }, "Current Branch# (    9 ) > max Br#    4 in SS  1"},
  };
  for (const Case& c : cases) {
    // The abort of the previous case has released the arrays; without this call the next check
    // would have no limits to compare with.
    build_network();
    ConsoleCapture cap;
    EXPECT_TRUE(aborts(c.call)) << c.what;
    EXPECT_TRUE(cap.has(std::string(c.line) + "\n")) << c.what << "\n" << cap.text();
    // The routine name comes from the label: "switch" gives BRK, otherwise "branch" gives RLC, and
    // anything else SRC. A new case needs a label with the right word. The name is then padded to
    // 12 columns, so BRK is followed by nine blanks.
    const std::string routine = std::string(c.what).find("switch") != std::string::npos ? "BRK" :
                                std::string(c.what).find("branch") != std::string::npos ? "RLC" : "SRC";
    EXPECT_TRUE(cap.has("Abnormal termination of KORVA by " + routine + std::string(12 - routine.size(), ' ')))
        << c.what << "\n" << cap.text();
  }
}

// The limits are inclusive: the last subsystem, node and branch are accepted, and nothing at all
// may be printed.
TEST_F(ComponentChecks, GoodNumbersPassSilently) {
  ConsoleCapture cap;
  EXPECT_FALSE(aborts([] {
    CHKSUBSYS("SRC", 2);
    CHKZERONODE("SRC", 12, 2);  // the last node
    CHKZERONODE("SRC", 1, 1);
    CHKZEROBR("RLC", 4, 1);  // the last branch
    CHKZEROSS("BRK", 2, 1);
  }));
  EXPECT_EQ(cap.text(), "");
}

TEST_F(ComponentChecks, DiscontinuedNamesTheRoutineAndStops) {
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { DISCONTINUED("INTSWITCH"); }));
  EXPECT_TRUE(cap.has(" INTSWITCH    has been discontinued and cannot be supported\n")) << cap.text();
  EXPECT_TRUE(cap.has(" See Migrating to KORVA 3.1 section in on-line help\n"));
  EXPECT_TRUE(cap.has("Abnormal termination of KORVA by INTSWITCH   \n"));
}

// A positive result is current flowing from the second node to the first. Naming the same node
// twice measures from that node to ground, so CDC(5, 5, 1) and CDC(0, 5, 1) read the same branch.
TEST_F(ComponentChecks, CdcSignFollowsTheBranchDirection) {
  ConsoleCapture cap;
  EXPECT_EQ(CDC(5, 5, 1), 1.5);   // 5 -> ground: +CBR
  EXPECT_EQ(CDC(6, 6, 1), -4.0);  // ground -> 6: -CBR
  EXPECT_EQ(CDC(0, 5, 1), 1.5);   // ground named as node 1
  EXPECT_EQ(CDC(5, 0, 1), -1.5);
  EXPECT_EQ(cap.text(), "");
}

TEST_F(ComponentChecks, CdcParallelBranchesWarnOnlyInTheFirstDataStep) {
  {
    ConsoleCapture cap;
    g_run.ReadDataPass = true;
    EXPECT_EQ(CDC(4, 3, 1), 2.0);  // branch 2 (3 -> 4) comes first: +CBR
    EXPECT_TRUE(cap.has(" Inappropriate use of obsolete function CDC\n"
                        " to measure current across parallel branches\n"
                        " between nodes:            4           3\n"
                        " Use CBR array to measure current through a branch\n"
                        " See KORVA Help on Writing Your Own Model\n"))
        << cap.text();
  }
  ConsoleCapture cap;
  g_run.ReadDataPass = false;
  // Branch 2 is still the one taken, now against its direction, giving -2.0. Taking branch 3 (4 ->
  // 3) would give +7.0.
  EXPECT_EQ(CDC(3, 4, 1), -2.0);
  EXPECT_EQ(cap.text(), "");
}

TEST_F(ComponentChecks, CdcWithoutAJoiningBranchStops) {
  ConsoleCapture cap;
  EXPECT_TRUE(aborts([] { CDC(3, 6, 1); }));
  EXPECT_TRUE(cap.has(" No branch between nodes           3           6\n")) << cap.text();
  EXPECT_TRUE(cap.has("Abnormal termination of KORVA by CDC         \n"));
  build_network();
  ConsoleCapture cap2;
  // Nodes 1 and 2 are not joined either, but the subsystem must be reported first: the branch
  // arrays have no third column to search.
  EXPECT_TRUE(aborts([] { CDC(1, 2, 3); }));  // a subsystem that does not exist
  EXPECT_TRUE(cap2.has("Current SS# (  3 ) is greater than max SS#   2")) << cap2.text();
}

}  // namespace
}  // namespace korva
