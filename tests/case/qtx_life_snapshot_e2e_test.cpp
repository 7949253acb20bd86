// Run 7 of the life case (tests/cases/qtx_life): a snapshot taken while the
// inverter feeds, and the run from it. The unbroken run starts from Stop,
// feeds from about 3.1 s and writes a snapshot at kSnap; the run from the
// snapshot must print the same rows as the unbroken run from there on: the
// status code, the breakers, the status word and the inputs exactly, every
// other value within the drift that the snapshot's 16 significant digits
// leave (measured below ~1e-12 of the channel's scale).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "half_time_runs.hpp"
#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

using casetest::count;
using casetest::expect_no_sanitizer_report;

constexpr double kSnap = 4.5, kEnd = 6.0;  // the snapshot's time and the finish (s)
constexpr double kFeeding = 97;

// The channels that hold states, counts or the events' inputs: the same
// arithmetic on the same inputs gives them exactly.
constexpr int kExact[] = {kCode, kOpenA, kOpenR, kOpenP, kOpenC, kStaA, kWRtgOut,
                          kWSptIn, kVArSptIn, kCmdIn, kAckIn, kVgrid, kFgrid};
bool exact(int c) { return std::find(std::begin(kExact), std::end(kExact), c) != std::end(kExact); }

// The snapshot's drift allowed, relative to a channel's largest magnitude
// in the run (values near a zero crossing carry the drift of the scale).
constexpr double kDrift = 1e-12;

TEST(QtxLifeSnapshot, TheRunFromASnapshotWhileFeedingRepeatsTheUnbrokenRunsRows) {
  LifeFolder f("qtx_life_snapshot");
  f.events(e2e::slurp(std::string(KORVA_TEST_CASES_DIR) + "/qtx_life/snapshot_events.txt"));
  f.finish_at(kEnd);
  const CaseRun full =
      run_case(KORVA_LIFE_CASE, f.run, e2e::data_answers("life.map", kSnap, "snap", "full"), "", "", 0);
  const CaseRun cont =
      run_case(KORVA_LIFE_CASE, f.run, e2e::snap_answers("snap.snp", kEnd - kSnap, "cont"), "", "", 0);
  ASSERT_EQ(full.status, 0) << full.console;
  ASSERT_EQ(cont.status, 0) << cont.console;
  e2e::HalfTimeRuns r;
  r.full = e2e::rows_by_step(f.run + "/full", kLifePrint, kLifeFiles);
  r.cont = e2e::rows_by_step(f.run + "/cont", kLifePrint, kLifeFiles);
  expect_no_sanitizer_report(cont.console);
  // Not set up anew: the controller goes on from the restored state.
  EXPECT_EQ(count(cont.console, "Init done"), 0) << cont.console;

  // Rows every print step: from 0 to the finish, and from one print step
  // after the snapshot to the finish.
  const long snap = std::lround(kSnap / kLifePrint), last = std::lround(kEnd / kLifePrint);
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(last + 1));
  ASSERT_EQ(r.cont.size(), static_cast<std::size_t>(last - snap));
  EXPECT_EQ(r.cont.begin()->first, snap + 1);
  EXPECT_EQ(r.cont.rbegin()->first, last);
  // Feeding at the snapshot and to the end of both runs, with the power
  // set-point reached: the snapshot holds a running current controller.
  for (const long p : {snap, last}) EXPECT_EQ(r.full.at(p)[kCode - 1], kFeeding) << p;
  EXPECT_LT(r.full.at(snap)[kP - 1], -1.0) << "MW, exported";

  // Each channel's scale: its largest magnitude in the unbroken run.
  std::vector<double> scale(static_cast<std::size_t>(kLifeChannels), 0.0);
  for (const auto& [step, row] : r.full)
    for (std::size_t c = 0; c < scale.size(); ++c) scale[c] = std::max(scale[c], std::fabs(row[c]));
  std::vector<double> drift(scale.size(), 0.0);
  for (const auto& [step, row] : r.cont) {
    const std::vector<double>& want = r.full.at(step);
    ASSERT_EQ(row.size(), want.size()) << step;
    for (std::size_t c = 0; c < row.size(); ++c) {
      const int channel = static_cast<int>(c) + 1;
      if (exact(channel)) {
        ASSERT_EQ(row[c], want[c]) << "row " << step << " channel " << channel;
      } else {
        const double d = std::fabs(row[c] - want[c]) / std::max(scale[c], 1e-300);
        drift[c] = std::max(drift[c], d);
        ASSERT_LE(d, kDrift) << "row " << step << " channel " << channel << ": " << row[c] << " / " << want[c];
      }
    }
  }
  std::string measured;
  for (std::size_t c = 0; c < drift.size(); ++c)
    if (!exact(static_cast<int>(c) + 1)) {
      char one[48];
      std::snprintf(one, sizeof one, " %zu:%.1e", c + 1, drift[c]);
      measured += one;
    }
  std::printf("largest drift per channel (of its scale):%s\n", measured.c_str());
}

}  // namespace
}  // namespace korva::lifetest
