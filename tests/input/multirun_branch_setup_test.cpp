// Branch set-up by case code in every run of a multiple run. The case's
// time-zero code corrects GM only by the change from the branch's present
// GEQ, while the run reset keeps GEQ and every run clears GM. That is sound
// because every run from data files reads the map file again: the branch
// reader creates each branch anew, with its GEQ and its share of GM from the
// branch record, so the case code finds the same starting point in every
// run and its branch ends with the conductance it set, run after run.
#include <gtest/gtest.h>

#include "components/branch_setup.hpp"
#include "input/data_files.hpp"
#include "input/map_file.hpp"
#include "input_test_util.hpp"
#include "network/net_arrays.hpp"
#include "storage/storage.hpp"

namespace korva {
namespace {

using testing::ConsoleCapture;
using testing::ScratchDir;

class MultiRunBranchSetup : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::reset_reading_state();
    g_setup.StartMode = "DATA";
  }
  void TearDown() override { testing::reset_reading_state(); }
};

TEST_F(MultiRunBranchSetup, CaseConductanceHoldsInEveryRun) {
  ScratchDir dir("multirun_brset");
  dir.copy_fixture("tiny.map");
  dir.copy_fixture("tiny_main.dta");
  ConsoleCapture cap;
  // tiny.map: branch 1 is R 5 ohm from node 1 to ground (0.2 S), branch 3 is
  // C 10 uF from node 2 to node 3 (2C/DELT = 0.4 S at DELT = 50 us). The
  // case's time-zero code makes them R 2 ohm and C 20 uF in run 1, and R 4
  // ohm and C 20 uF in run 2.
  struct Run {
    f64 r, c_uf;
  };
  const Run runs[] = {{2.0, 20.0}, {4.0, 20.0}};
  const f64 tol = 1e-12;
  for (int k = 0; k < 2; ++k) {
    SCOPED_TRACE(k + 1);
    g_run.RunIndex = k + 1;
    g_run.FirstRun = k == 0;
    set_file_slot(kSlotStartFile, "tiny.map");
    READDATA();
    GmView gm;
    SSV_GM(1, gm);
    // As read: each run starts from the branch records.
    EXPECT_NEAR(g_branch.GEQ(1, 1), 0.2, tol);
    EXPECT_NEAR(g_branch.GEQ(3, 1), 0.4, tol);
    EXPECT_NEAR(gm(1, 1), 0.2, tol);
    EXPECT_NEAR(gm(2, 3), 0.4, tol);
    // The case's time-zero set-up.
    BR_RLC_SET(1, 1, true, false, false, runs[k].r, 0.0, 0.0);
    BR_RLC_SET(3, 1, false, false, true, 0.0, 0.0, runs[k].c_uf);
    const f64 g1 = 1.0 / runs[k].r, g3 = 2.0 * runs[k].c_uf * 1e-6 / 50e-6;
    EXPECT_NEAR(g_branch.GEQ(1, 1), g1, tol);
    EXPECT_NEAR(gm(1, 1), g1, tol);
    EXPECT_NEAR(g_branch.GEQ(3, 1), g3, tol);
    EXPECT_NEAR(gm(2, 3), g3, tol);
    EXPECT_NEAR(gm(3, 2), g3, tol);
    // Untouched branches keep their share: L 10 mH between nodes 1 and 2,
    // R 1 ohm behind the source from node 3 to ground.
    EXPECT_NEAR(gm(1, 2), 50e-6 / (2.0 * 0.01), tol);
    EXPECT_NEAR(gm(3, 3), 1.0, tol);
  }
}

}  // namespace
}  // namespace korva
