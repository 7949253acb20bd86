// End to end with two DC/DC units: the qtx_dcdc case (qtx_case with
// CfgFile8.txt, "DcDc_Count 2") for 1.5 s at 100 us, a snapshot at 1.05 s
// (between task-3 runs 17 and 18). The task-3 step runs on every 600th
// call: the DC/DC system state, the command word, voltage reference and
// discharge window of unit 0 follow its runs; a second run from the
// snapshot repeats the rows of the first.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::patch_stori;
using korva::qtxe2e::count_of;
using korva::qtxe2e::Scratch;

// The instance block's 32-bit words in the case's STORI slots from 1: the
// charge stage chart's history index and the word that holds the DC/DC
// system chart's entered flag and main state (its bytes 0 and 1).
constexpr std::size_t kHistIdxWord =
    (korva::kWork + korva::kW_DcDc_ChaChart + offsetof(korva::QtxStage8ChartState, HistIdx)) / 4;
constexpr std::size_t kSysChartWord =
    (korva::kWork + korva::kQtxAlloc[korva::kRecTask3Sup].off + offsetof(korva::QtxTask3Sup, SysChart)) / 4;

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
    ASSERT_EQ(r.size(), 10u);
    const long run = static_cast<long>((k + 1) / 600);
    const double S = r[5], cmd = r[6], code = r[7], vol = r[8], dsch = r[9];
    if (run == 0) {
      ASSERT_EQ(S, 0.0) << k;
      ASSERT_EQ(cmd, 0.0) << k;
      continue;
    }
    const double wantS = run <= 2 ? 2 : run <= 16 ? 4 : run <= 18 ? 5 : 1;
    ASSERT_EQ(S, wantS) << "row " << k << " run " << run;
    ASSERT_EQ(cmd, run >= 18 ? 8.0 : 4.0) << "row " << k << " run " << run;
    ASSERT_EQ(code, run >= 18 ? 3.0 : 0.0) << "row " << k << " run " << run;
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
    ASSERT_EQ(r.size(), 10u);
    ASSERT_TRUE(step >= 0 && step < static_cast<long>(full.size())) << step;
    for (std::size_t c = 1; c < r.size(); ++c) ASSERT_EQ(r[c], full[step][c]) << "step " << step << " channel " << c;
  }

  // From a copy with the history index and the system chart's state out of
  // range: two lines, and the chart starts again from its entry (S = 2 on
  // run 18, then through its start sequence).
  patch_stori(s.dir + "/run/snap.snp", s.dir + "/run/bad.snp",
              {{kHistIdxWord, [](uint32_t) { return 40u; }},
               {kSysChartWord, [](uint32_t v) { return (v & ~0xFF00u) | (9u << 8); }}});
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nbad.snp\n0.45\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: DcDc_ChaChart.HistIdx 40, reset\n"), std::string::npos)
      << console;
  EXPECT_NE(console.find("Restored state out of range: DcDc_SysChart 9, reset\n"), std::string::npos) << console;
  EXPECT_EQ(count_of(console, "Restored state out of range"), 2) << console;
  const auto bad = s.rows("bad");
  ASSERT_FALSE(bad.empty());
  for (const auto& r : bad) {
    const long step = std::lround(r[0] / 100e-6);
    const long run = (step + 1) / 600;
    const double wantS = run == 17 ? 5 : run <= 19 ? 2 : 4;
    ASSERT_EQ(r[5], wantS) << "step " << step;
  }
}

}  // namespace
