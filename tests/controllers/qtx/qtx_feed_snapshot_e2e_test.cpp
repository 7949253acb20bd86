// End to end: a snapshot taken while the model feeds the grid, continued.
// The qtx_onectl case at the rated voltage (CfgFile14.txt, the module
// writing only the controller's inputs) runs its 12 s with a snapshot at
// 6 s, when the chart has long reached feed-in; the run from the snapshot
// must repeat every row of the unbroken run from there on: the reported
// state, status code and loop states exactly, the values to the drift of
// the snapshot's 16 digits.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::rows_by_step_both;
using korva::qtxe2e::Scratch;

constexpr double kPrd = 1e-3;   // one row per period
constexpr double kSnap = 6.0;   // the snapshot's time (s)
// Channels 12 to 15 of the case (indices from 0 without the time): the
// reported state, the status code, the grid and inverter loops' states.
constexpr std::size_t kStt = 11, kCode = 12, kPllGm = 13, kPllIv = 14;
constexpr double kFeed = 7.0;   // reported state of feed-in

TEST(QtxFeedSnapshot, TheContinuationRepeatsTheUnbrokenRunsRows) {
  Scratch s("qtx_feed_snapshot", KORVA_QTX_ONECTL_NONE_CASE, "CfgFile14.txt", {"qtx_onectl.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n6.0\nsnap\nqtx_onectl.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  const auto full = rows_by_step_both(s, "full", kPrd);
  const long snap = std::lround(kSnap / kPrd);
  ASSERT_TRUE(full.count(snap));
  // Feeding at the snapshot, both loops locked.
  EXPECT_EQ(full.at(snap)[kStt], kFeed);
  EXPECT_EQ(full.at(snap)[kPllGm], 3.0);
  EXPECT_EQ(full.at(snap)[kPllIv], 3.0);

  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n6.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Init done\n"), std::string::npos) << console;  // not set up anew
  const auto cont = rows_by_step_both(s, "cont", kPrd);
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.begin()->first, snap + 1);
  EXPECT_EQ(cont.rbegin()->first, full.rbegin()->first);
  for (const auto& [p, r] : cont) {
    const auto it = full.find(p);
    ASSERT_NE(it, full.end()) << p;
    ASSERT_EQ(r.size(), it->second.size()) << p;
    for (std::size_t k = 0; k < r.size(); ++k) {
      const double want = it->second[k];
      if (k == kStt || k == kCode || k == kPllGm || k == kPllIv) {
        ASSERT_EQ(r[k], want) << "period " << p << " channel " << k;
      } else {
        ASSERT_NEAR(r[k], want, 1e-12 * std::fabs(want) + 1e-9) << "period " << p << " channel " << k;
      }
    }
  }
}

}  // namespace
