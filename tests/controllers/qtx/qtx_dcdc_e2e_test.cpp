// End to end with two DC/DC units: the qtx_dcdc case (qtx_case with
// CfgFile8.txt, "DcDc_Count 2") for 1.5 s at 100 us, a snapshot at 1.05 s
// (between task-3 runs 17 and 18). The task-3 step runs on every 600th
// call: the DC/DC system state, the command word, voltage reference and
// discharge window of unit 0 follow its runs; a second run from the
// snapshot repeats the rows of the first.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

TEST(QtxDcDc, TwoUnitsFollowTheTask3RunsAndContinueFromASnapshot) {
  Scratch s("qtx_dcdc", KORVA_QTX_DCDC_CASE, "CfgFile8.txt", {"qtx_dcdc.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n1.05\nsnap\nqtx_dcdc.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Enabling 2 DC/DC converter units"), std::string::npos) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 15001u);  // steps 0 to 15000

  // The step of row k is call k + 1 of the instance: task-3 run n is on
  // row 600n - 1 and its values hold until the next run.
  for (std::size_t k = 0; k < full.size(); ++k) {
    const auto& r = full[k];
    ASSERT_EQ(r.size(), 9u);
    const long run = static_cast<long>((k + 1) / 600);
    const double S = r[5], cmd = r[6], vol = r[7], dsch = r[8];
    if (run == 0) {
      ASSERT_EQ(S, 0.0) << k;
      ASSERT_EQ(cmd, 0.0) << k;
      continue;
    }
    const double wantS = run <= 2 ? 2 : run <= 16 ? 4 : run <= 18 ? 5 : 1;
    ASSERT_EQ(S, wantS) << "row " << k << " run " << run;
    ASSERT_EQ(cmd, run >= 18 ? 8.0 : 4.0) << "row " << k << " run " << run;
    ASSERT_EQ(vol, 15.0) << "row " << k;  // no voltage base yet: the offset alone
    ASSERT_EQ(dsch, 20.0) << "row " << k;
  }

  // From the snapshot for 0.45 s more, to the end: the same rows.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.45\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(std::lround(cont.front()[0] / 100e-6), 10501);
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 15000);
  for (const auto& r : cont) {
    const long step = std::lround(r[0] / 100e-6);
    ASSERT_EQ(r.size(), 9u);
    ASSERT_TRUE(step >= 0 && step < static_cast<long>(full.size())) << step;
    for (std::size_t c = 1; c < r.size(); ++c) ASSERT_EQ(r[c], full[step][c]) << "step " << step << " channel " << c;
  }
}

}  // namespace
