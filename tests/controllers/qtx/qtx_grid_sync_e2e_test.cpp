// End to end on a network: the qtx_grid_sync case, a unit driven through
// its entry alone (configuration, the frame's measurements, the DC voltage
// of 900 V and an active-power set-point of 0.3 per unit; the module writes
// nothing into the controller) on a 385 V source at 50.5 Hz that returns to
// 50 Hz at 1 s. The grid loop locks on the grid point (AC set 2) while the
// main switch is open; the operating chart waits for the grid until its
// frequency is back in the band, then closes the main switch, on which the
// inverter loop locks on the filter bus (AC set 1), and feeds. Run for 6.5 s
// with a snapshot at 5.5 s; the run from the snapshot repeats the rows, and
// a run from a copy with the grid loop's ring index and chart state out of
// range logs both resets and locks again.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"
#include "qtx_grid_feed.hpp"

namespace {

using korva::qtxe2e::count_of;
using korva::qtxe2e::patch_stori;
using korva::qtxe2e::Scratch;
using namespace korva::qtxfeed;

constexpr double kHzOff = 50.5;   // the source's frequency until the return (Hz)
constexpr long kReturn = 6000;    // the step of the return to 50 Hz
constexpr double kP = 0.3 * kWRtg;  // the active-power set-point (kW)

// The grid loop's ring index (int16) and chart word in the block's 32-bit
// STORI words.
constexpr std::size_t kGriPll =
    korva::kWork + korva::kQtxAlloc[korva::kRecFastWork].off + offsetof(korva::QtxFastWork, GriMonPll);
constexpr std::size_t kRingByte = kGriPll + offsetof(korva::QtxPllState, Pll_ErrAbsIdx);
constexpr std::size_t kChartByte = kGriPll + offsetof(korva::QtxPllState, Pll_ChartWord);
static_assert(kChartByte % 4 == 0 && kRingByte % 2 == 0);
constexpr unsigned kRingShift = 8 * (kRingByte % 4);

Rows rows_of(const Scratch& s, const std::string& base) {
  return korva::qtxe2e::rows_by_step_parts(s, base, kDelt, 4);
}

// The first step from k0 on from which channel ch reads `value` to the end.
long held_from(const Rows& rows, std::size_t ch, double value, long k0) {
  long from = -1;
  for (auto it = rows.lower_bound(k0); it != rows.end(); ++it) {
    if (it->second[ch] != value) from = -1;
    else if (from < 0) from = it->first;
  }
  return from;
}

TEST(QtxGridSync, TheChartWaitsForTheGridClosesTheSwitchAndBothLoopsLock) {
  Scratch s("qtx_grid_sync", KORVA_QTX_GRID_SYNC_CASE, "CfgFile7.txt", {"qtx_grid_sync.map", "qtx_grid_feed.dta"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n5.5\nsnap\nqtx_grid_sync.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  ASSERT_TRUE(std::filesystem::exists(s.dir + "/run/snap.snp")) << console;
  const Rows full = rows_of(s, "full");
  ASSERT_EQ(full.size(), 39001u);  // steps 0 to 39000
  for (const auto& [step, row] : full) {
    ASSERT_EQ(row.size(), std::size_t{kFeedChannels}) << step;
    ASSERT_EQ(row[kFsw], 3000.0) << step;  // the nominal carrier period, 16666 ticks
  }

  // At 50.5 Hz: the grid loop locks on the grid point and its filtered
  // frequency reads the source's; the chart waits for the grid (code 83)
  // with the main switch open, and the inverter loop, on the open filter
  // bus, does not lock.
  const long locked = first_step(full, kPllGri, 3.0);
  ASSERT_GT(locked, 0);
  ASSERT_LT(locked, kReturn - 600);
  EXPECT_NEAR(full.at(kReturn - 1)[kHzGri], kHzOff, 1e-3);
  for (long k = locked; k < kReturn; ++k) {
    const auto& r = full.at(k);
    ASSERT_EQ(r[kPllGri], 3.0) << k;
    ASSERT_EQ(r[kCode], 83.0) << k;
    ASSERT_EQ(r[kSw], 0.0) << k;
    ASSERT_NE(r[kPllInv], 3.0) << k;
  }

  // Back at 50 Hz the chart goes on within 0.5 s (the grid loop's filtered
  // frequency re-entering the band) and closes the main switch (code 87);
  // the inverter loop locks after that, and both loops stay Locked to the
  // end, the inverter loop on the source's frequency.
  const long close = first_step(full, kCode, 87.0, kReturn);
  ASSERT_GT(close, kReturn);
  EXPECT_LT(close, kReturn + 3000);
  EXPECT_EQ(full.at(close - 1)[kSw], 0.0);
  EXPECT_EQ(held_from(full, kSw, 1.0, 0), close);
  const long inv = held_from(full, kPllInv, 3.0, 0);
  EXPECT_GT(inv, close);
  EXPECT_EQ(held_from(full, kPllGri, 3.0, 0), locked);
  EXPECT_NEAR(full.at(39000)[kHzInv], 50.0, 1e-3);
  EXPECT_NEAR(full.at(39000)[kHzGri], 50.0, 1e-3);

  // Feed-in with the pulses from the chart's own start: from 1.1 s after it,
  // the current into the grid point delivers P = 1.5 V i_d at the filter
  // bus's phase-peak voltage V with no reactive current, within 1 %.
  const long feed = first_step(full, kStt, 7.0);
  ASSERT_GT(feed, inv);
  ASSERT_LT(feed + 6600, 39000 - 1200);  // ten cycles and more to check
  EXPECT_EQ(held_from(full, kPls, 1.0, 0), feed);
  for (long k0 = feed + 6600; k0 + 120 <= 39001; k0 += 120) {
    const CycleAtInverter c = cycle_at_inverter(full, k0);
    const std::complex<double> want = pair_for(kP, 0.0, std::abs(c.va));
    EXPECT_LT(std::abs(c.i_dq - want), 0.01 * std::abs(want)) << "cycle from step " << k0 << ": " << c.i_dq;
    EXPECT_NEAR(c.ib_abs, c.ia_abs, 1.5e-3 * c.ia_abs) << k0;  // balanced
  }

  // From the snapshot to the end: the same rows (to the digits the files
  // and the snapshot keep).
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const Rows cont = rows_of(s, "cont");
  ASSERT_FALSE(cont.empty());
  EXPECT_EQ(cont.begin()->first, 33001);
  EXPECT_EQ(cont.rbegin()->first, 39000);
  expect_repeats(full, cont, std::abs(pair_for(kP, 0.0, 314.0)));

  // From a copy with the grid loop's ring index 75 and its chart's top
  // state 0 (first-run bit kept): two lines; the loop restarts, the unit,
  // which loses the grid loop's lock while feeding, stops and opens the
  // main switch, and the loop locks again within 1 s.
  patch_stori(s.dir + "/run/snap.snp", s.dir + "/run/bad.snp",
              {{kRingByte / 4, [](uint32_t v) { return (v & ~(0xFFFFu << kRingShift)) | (75u << kRingShift); }},
               {kChartByte / 4, [](uint32_t v) { return v & ~3u; }}});
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nbad.snp\n1.0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: Pll_ErrAbsIdx 75, reset\n"), std::string::npos) << console;
  EXPECT_NE(console.find("Restored state out of range: Pll_ChartTop 0, reset\n"), std::string::npos) << console;
  EXPECT_EQ(count_of(console, "Restored state out of range"), 2) << console;
  const Rows bad = rows_of(s, "bad");
  ASSERT_FALSE(bad.empty());
  // Restarted: the record's state, one step old, leaves Locked on the
  // second step.
  EXPECT_NE(bad.at(33002)[kPllGri], 3.0);
  EXPECT_EQ(bad.rbegin()->second[kSw], 0.0);
  EXPECT_NE(bad.rbegin()->second[kStt], 7.0);
  const long relocked = held_from(bad, kPllGri, 3.0, 33001);
  EXPECT_GT(relocked, 33001);
  EXPECT_LE(relocked, 33000 + 6000);
}

}  // namespace
