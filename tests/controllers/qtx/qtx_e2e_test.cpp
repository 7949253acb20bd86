// End to end: the QTX test case (qtx_case) runs through the run loop with
// its map file and CfgFile3.txt one folder up; a second run continues from
// a snapshot of the first and must carry the controller instance on.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (std::size_t i = text.find(what); i != std::string::npos; i = text.find(what, i + 1)) ++n;
  return n;
}

TEST(QtxCase, RunsAndContinuesFromASnapshot) {
  Scratch s("qtx_e2e", KORVA_QTX_CASE, "CfgFile3.txt", {"qtx.map"});
  std::string console;
  // From data, one snapshot at 5 ms, output "full".
  ASSERT_EQ(s.run("0\n1\n0.005\nsnap\nqtx.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_EQ(count(console, "At start of ZUR_QTX_CInterface...\n"), 1);
  EXPECT_EQ(count(console, "This is : 13432 Integer state variables...\n"), 1);
  EXPECT_EQ(count(console, "*   External state buffer    *\n"), 1);
  EXPECT_EQ(count(console, "Init done\n"), 1);
  EXPECT_EQ(count(console, "Parameter set: 50Hz\n"), 1);
  EXPECT_NE(console.find("Opening " + s.dir + "/run/../CfgFile3.txt\n"), std::string::npos);
  EXPECT_NE(console.find("CAUTION: You can not set VARtg higher than : 2000.00\n"), std::string::npos);
  EXPECT_EQ(count(console, "Read Config done\n"), 1);
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 101u);
  // The modulation of a zero reference: all three duties equal the
  // zero-vector share, which ramps by 0.004 per call towards 0.5; the
  // compare word is the duty times the 16666-tick period, truncated.
  float share = 0.0f;
  for (std::size_t k = 0; k < full.size(); ++k) {
    ASSERT_EQ(full[k].size(), 5u);
    share = 0.5f - share > 0.004f ? share + 0.004f : 0.5f;
    const double cmp = std::trunc(share * 16666.0f);
    EXPECT_EQ(full[k][1], 3000.0) << k;  // the nominal carrier period word, 16666 ticks
    EXPECT_NEAR(full[k][2], 2.0 * cmp / 16666.0 - 1.0, 5e-6) << k;
    EXPECT_EQ(full[k][3], static_cast<double>(k)) << k;  // the block's step counter
  }
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;

  // From the snapshot for 5 ms more: the instance goes on, not set up anew.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.005\n0\n", console), 0) << console;
  EXPECT_EQ(count(console, "Init done\n"), 0);
  EXPECT_EQ(count(console, "External state buffer"), 0);
  EXPECT_EQ(count(console, "Read Config done\n"), 1);  // the new run asks for the configuration again
  const auto cont = s.rows("cont");
  ASSERT_FALSE(cont.empty());
  for (const auto& r : cont) {
    const long step = std::lround(r[0] / 100e-6);
    EXPECT_EQ(r[1], 3000.0);
    EXPECT_EQ(r[3], static_cast<double>(step)) << "step " << step;
  }
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 100);
}

}  // namespace
