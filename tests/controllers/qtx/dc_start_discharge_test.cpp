// The DC start and the DC discharge through the entry alone: a storage
// configuration (INVCTLMOD_BAT, the DC start chosen by Bsc_InvStrMod 1)
// driven as a grid would drive it (qtx_feed_drive.hpp). Nothing here writes
// the block; the test reads the chart's record after each call. The chart
// runs once per millisecond (every sixth call), so the waits below are in
// task-1 periods of 1 ms.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_tasks.hpp"
#include "qtx_feed_drive.hpp"

namespace qtx_dcstart {

using namespace korva;
using namespace korva::qtxtest;

// A scratch configuration directory holding CfgFile9.txt: the storage
// configuration with the given further lines.
std::string cfg_dir(const std::string& name, const std::string& extra) {
  const std::string dir = std::string(KORVA_TEST_BINARY_DIR) + "/" + name;
  std::filesystem::create_directories(dir + "/qtx");
  std::ofstream(dir + "/qtx/CfgFile9.txt") << "# storage\nVersion " << name
                                           << "\nInvCtlMod INVCTLMOD_BAT\nBsc_InvStrMod 1\n"
                                           << extra;
  return dir;
}

QtxOpChartWork chart(QtxFeedDrive& d) { return qtx_rec_get<QtxOpChartWork>(d.b()); }

// One change of the chart's status code, at the call after which the
// chart's record first showed it (in periods: calls / 6).
struct Change {
  long period;
  int32_t state;
  int32_t code;
};

// Calls the drive n times (or until `until` is true) and appends every
// change of the status code to `seen`.
template <class Pred>
void run(QtxFeedDrive& d, long n, std::vector<Change>& seen, Pred until) {
  for (long i = 0; i < n; ++i) {
    d.call();
    const QtxOpOut o = chart(d).OpOut;
    if (seen.empty() || seen.back().code != o.OpSttCode)
      seen.push_back({static_cast<long>(d.calls / 6), o.OpStt, o.OpSttCode});
    if (until()) return;
  }
}

// The first change to `code` at or after index `from` of `seen`, or -1.
long find(const std::vector<Change>& seen, int32_t code, std::size_t from = 0) {
  for (std::size_t i = from; i < seen.size(); ++i)
    if (seen[i].code == code) return static_cast<long>(i);
  return -1;
}

// One step of an expected sequence: its status code and the periods since
// the step before (kAnyWait: not checked).
struct Step {
  int32_t code;
  long wait;
};
constexpr long kAnyWait = -1;

// The steps follow each other without other codes between them, from the
// first change to the first step's code at or after index `from`, each
// with its wait; the result holds the steps' changes (empty when the
// order differs).
std::vector<Change> expect_sequence(const std::vector<Change>& seen, std::size_t from,
                                    const std::vector<Step>& steps) {
  const long i0 = find(seen, steps.front().code, from);
  std::vector<Change> got;
  for (std::size_t k = 0; k < steps.size(); ++k) {
    const std::size_t i = static_cast<std::size_t>(i0) + k;
    if (i0 < 0 || i >= seen.size() || seen[i].code != steps[k].code) {
      ADD_FAILURE() << "step " << k << " (code " << steps[k].code << ") missing or out of order";
      return {};
    }
    got.push_back(seen[i]);
    if (k > 0 && steps[k].wait != kAnyWait) {
      EXPECT_EQ(seen[i].period - seen[i - 1].period, steps[k].wait) << "code " << steps[k].code;
    }
  }
  return got;
}

std::string dump(const std::vector<Change>& seen) {
  std::string s;
  for (const Change& c : seen)
    s += std::to_string(c.period) + ":" + std::to_string(c.state) + "/" + std::to_string(c.code) + " ";
  return s;
}

// A DC start: the pre-charge circuit closes 40 ms into the preparation
// (code 202) and its feedback, one period later, ends the wait (203); once
// a stack has started (204) the run begins (205) and, with the restart
// permission fed back and the grid's loop locked, the synchronisation
// (206). The inverter's point (AC set 1) first carries 300 V phase peak
// against the grid's 318 V: the synchronisation waits, with the chart's
// voltage set-point at the grid's amplitude, although the inverter's loop
// is locked; once the inverter's point carries 320 V (the difference is 2
// V, below the band of 5) it releases (207), and 10 ms later, the main
// switch closed, the chart feeds (state 7).
TEST(QtxDcStart, TheStartWaitsForThePreChargeFeedbackAndTheSynchronisation) {
  QtxFeedDrive d(cfg_dir("qtx_dcstart", ""));
  d.vol1_pk = 300.0;
  std::vector<Change> seen;
  run(d, 6000 * 3, seen, [&] { return chart(d).OpOut.OpSttCode == 206; });
  ASSERT_EQ(chart(d).OpOut.OpSttCode, 206) << dump(seen);
  const std::vector<Change> pre =
      expect_sequence(seen, 0, {{200, kAnyWait}, {201, 1}, {202, 40}, {203, 1}, {204, kAnyWait}, {205, 1},
                                {206, kAnyWait}});
  ASSERT_EQ(pre.size(), 7u) << dump(seen);
  EXPECT_EQ(pre[0].state, 25);
  EXPECT_EQ(pre[1].state, 26);
  EXPECT_EQ(pre[5].state, 27);
  // A stack starts within the wait's time-out; the restart permission
  // comes back within three periods.
  EXPECT_LT(pre[4].period - pre[3].period, 20000);
  EXPECT_LE(pre[6].period - pre[5].period, 3);

  // Both loops locked, the amplitudes 18 V apart: the chart holds the
  // synchronisation for 300 ms, its voltage set-point the grid's
  // amplitude.
  run(d, 6000 * 2, seen, [&] { return chart(d).PllStt2 == 3; });
  ASSERT_EQ(chart(d).PllStt2, 3u);
  for (int i = 0; i < 6 * 300; ++i) {
    d.call();
    const QtxOpChartWork w = chart(d);
    ASSERT_EQ(w.OpOut.OpSttCode, 206) << "call " << d.calls;
    ASSERT_EQ(w.PllStt2, 3u) << "call " << d.calls;
  }
  const QtxOpChartWork w = chart(d);
  EXPECT_NEAR(w.OpOut.OpVolSpt, d.vol2_pk, 0.01 * d.vol2_pk);
  EXPECT_NEAR(w.SyncActA, d.vol1_pk, 0.01 * d.vol1_pk);

  d.vol1_pk = 320.0;
  const long fix = d.calls / 6;
  run(d, 6000, seen, [&] { return chart(d).OpOut.OpStt == 7; });
  ASSERT_EQ(chart(d).OpOut.OpStt, 7) << dump(seen);
  const long i207 = find(seen, 207);
  ASSERT_GT(i207, 0) << dump(seen);
  // The inverter loop's magnitude settles within a grid period or two.
  EXPECT_LE(seen[i207].period - fix, 40);
  EXPECT_EQ(seen.back().period - seen[i207].period, 10) << dump(seen);
}

// The discharge: with DcDsch_Ena_Trg 1 the chart shuts down from its first
// Stop with the discharge requested. The stacks stop (10, 11 for 1500 ms,
// 12), the pre-charge circuit is commanded on (611, 605) and its feedback
// ends the wait one period later (613); with the DC link above the limit
// the stacks discharge it at DcDsch_Hz and 400 V (606). Each case lowers
// the DC inputs to 20 V after `low_ms` in 606 (never: -1). Lowered, the
// sequence ends: 1000 ms at the low voltages (14), the first discharge
// command and its feedback (607), the pre-charge circuit off and its
// feedback (609), the DC link below the limit (612), the second command and
// its feedback (608), all voltages below the limit (612), done (610,
// operating state 30). Never lowered, the discharge times out after
// DcDsch_LimTm seconds in 606.
TEST(QtxDcDischarge, TheDischargeRunsEachCommandToItsFeedbackOrTimesOut) {
  struct Case {
    const char* name;
    long low_ms;
  } cases[] = {{"qtx_dcdsch", 300}, {"qtx_dcdsch_tmo", -1}};
  constexpr int kHz = 5;    // DcDsch_Hz
  constexpr int kLimS = 2;  // DcDsch_LimTm (s)
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtxFeedDrive d(cfg_dir(c.name, "DcDsch_Ena_Trg 1\nDcDsch_DcVolLim 50\nDcDsch_Hz " + std::to_string(kHz) +
                                       "\nDcDsch_LimTm " + std::to_string(kLimS) + "\n"));
    std::vector<Change> seen;
    run(d, 6000 * 3, seen, [&] { return chart(d).OpOut.OpSttCode == 606; });
    ASSERT_EQ(chart(d).OpOut.OpSttCode, 606) << dump(seen);
    const std::vector<Change> stop = expect_sequence(
        seen, 0, {{10, kAnyWait}, {11, kAnyWait}, {12, 1500}, {611, 1}, {605, 1}, {613, 1}, {606, 1}});
    ASSERT_EQ(stop.size(), 7u) << dump(seen);
    EXPECT_EQ(stop[0].state, 12);
    const long dsch = stop.back().period;
    {
      const QtxOpChartWork w = chart(d);
      EXPECT_EQ(w.OpOut.DcChaEna, 1);
      EXPECT_EQ(w.OpOut.OpHzSpt, static_cast<float>(kHz));
      EXPECT_EQ(w.OpOut.OpVolSpt, 400.0f);
    }
    if (c.low_ms < 0) {
      // DschTmo: the stacks off, the request cleared, the code unchanged.
      long end = -1;
      for (long i = 0; i < 6000L * (kLimS + 1) && end < 0; ++i) {
        d.call();
        const QtxOpChartWork w = chart(d);
        if (w.DcDschReq == 0) end = d.calls / 6;
        else ASSERT_EQ(w.OpOut.OpSttCode, 606);
      }
      EXPECT_EQ(end - dsch, 1000L * kLimS);
      const QtxOpChartWork w = chart(d);
      EXPECT_EQ(w.OpOut.StkActMsk, 0);
      EXPECT_EQ(w.OpOut.DcChaEna, 0);
      continue;
    }
    run(d, 6 * c.low_ms, seen, [] { return false; });
    d.dc_vol = d.dc_stk = 20.0;
    const long low = d.calls / 6;
    run(d, 6000 * 3, seen, [&] { return chart(d).OpOut.OpSttCode == 610; });
    ASSERT_EQ(chart(d).OpOut.OpSttCode, 610) << dump(seen);
    const std::vector<Change> end = expect_sequence(
        seen, 0, {{606, kAnyWait}, {14, kAnyWait}, {607, 1000}, {609, 1}, {612, 1}, {608, 1}, {612, 1}, {610, 1}});
    ASSERT_EQ(end.size(), 8u) << dump(seen);
    // The measured DC voltages reach the chart within 100 ms.
    EXPECT_LE(end[1].period - low, 100);
    // The end state holds.
    run(d, 6000, seen, [] { return false; });
    const QtxOpChartWork w = chart(d);
    EXPECT_EQ(w.OpOut.OpSttCode, 610) << dump(seen);
    EXPECT_EQ(w.OpOut.OpStt, 30);
    EXPECT_EQ(w.OpOut.DcChaEna, 0);
    EXPECT_EQ(w.DcDschCmd1, 1);
    EXPECT_EQ(w.DcDschCmd2, 1);
  }
}

}  // namespace qtx_dcstart

namespace qtx_chart_values {

using namespace korva;
using namespace korva::qtxtest;
using qtx_dcstart::cfg_dir;

// The fast task's values of the chart's start and check states, from the
// drive's inputs: with the grid at its measuring point (318 V phase peak,
// 50 Hz) each stack's grid-side AC voltage is 318 / sqrt(2) V RMS, the
// check's frequency and its end state's frequency 50 Hz, the check voltage
// the inverter's point's 320 V against the chart's voltage set-point, the
// mode-6 DC reference the caller's DC-voltage command (850 V) and the
// automatic start's choice AC (1). Once the grid's point carries no
// voltage the stack values fall below the special modes' 20 V and the
// choice turns DC (0) in the same period.
TEST(QtxChartValues, TheStartAndCheckValuesFollowTheGridAndTheInvertersPoint) {
  QtxFeedDrive d(KORVA_TEST_CASES_DIR);
  for (long i = 0; i < 30000 && d.op_state() != 7; ++i) d.call();
  ASSERT_EQ(d.op_state(), 7) << d.console;
  for (int i = 0; i < 600; ++i) d.call();
  QtxOpChartWork w = qtx_rec_get<QtxOpChartWork>(d.b());
  const QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(d.b());
  ASSERT_EQ(w.PllStt, 3u);
  for (float v : w.StkMeasVal) EXPECT_NEAR(v, d.vol2_pk / std::sqrt(2.0), 0.01 * d.vol2_pk);
  EXPECT_NEAR(w.ChkHz, 50.0, 0.01);
  EXPECT_NEAR(w.ChkHzSpt, 50.0, 0.01);
  EXPECT_NEAR(w.ChkValAct, d.vol1_pk, 0.01 * d.vol1_pk);
  EXPECT_EQ(w.ChkValRef, w.OpOut.OpVolSpt);
  EXPECT_NEAR(w.SyncRefA, d.vol2_pk, 0.01 * d.vol2_pk);
  EXPECT_NEAR(w.SyncActA, d.vol1_pk, 0.01 * d.vol1_pk);
  EXPECT_NEAR(w.SyncRefB, 50.0, 0.01);
  EXPECT_NEAR(w.SyncActB, 50.0, 0.01);
  EXPECT_EQ(w.DcVolRefIn, static_cast<float>(d.in.Cmd22));
  EXPECT_EQ(g.ChartIn.StrAcSel, 1);

  d.vol2_pk = 0.0;
  const long off = d.calls;
  long low = -1, dc = -1;
  for (long i = 0; i < 6000 && dc < 0; ++i) {
    d.call();
    w = qtx_rec_get<QtxOpChartWork>(d.b());
    if (low < 0 && w.StkMeasVal[0] < 20.0f) low = d.calls;
    if (qtx_rec_get<QtxGriMngWork>(d.b()).ChartIn.StrAcSel == 0) dc = d.calls;
  }
  ASSERT_GT(low, 0);
  ASSERT_EQ(dc, low);
  // The magnitude falls within two grid periods.
  EXPECT_LE(low - off, 6 * 40);
  for (float v : w.StkMeasVal) EXPECT_LT(v, 20.0f);
}

// The automatic start (Bsc_InvStrMod 2, both start paths): with the grid
// at its measuring point the chart takes the AC start (the grid wait,
// state 3); without it the DC start (its wait, state 25, code 200).
TEST(QtxChartValues, TheAutomaticStartChoosesTheAcStartOnlyWithAGrid) {
  struct Case {
    const char* name;
    double grid_pk;
    int32_t state;
  } cases[] = {{"qtx_autostart_ac", 318.0, 3}, {"qtx_autostart_dc", 0.0, 25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QtxFeedDrive d(cfg_dir(c.name, "Bsc_InvStrMod 2\n"));
    d.vol2_pk = c.grid_pk;
    int32_t first = 0;
    for (long i = 0; i < 6000 * 3 && first == 0; ++i) {
      d.call();
      const int32_t s = qtx_rec_get<QtxOpChartWork>(d.b()).OpOut.OpStt;
      if (s != 1 && s != 2 && s != 0) first = s;
    }
    EXPECT_EQ(first, c.state) << d.console;
  }
}

}  // namespace qtx_chart_values

namespace qtx_battery_dir {

using namespace korva;
using namespace korva::qtxtest;
using qtx_dcstart::cfg_dir;

// The external battery commands (UseQTSOpCmd 1): the command code chooses
// the model command 17 and the command qualifier, which the fast task
// relays to the grid-management task; entering the feed, the chart's
// battery mode takes its direction from it: qualifier 0 (code 21416) no direction
// (status 305), 1 (code 21418) the first (306), 2 (code 21417) the second
// (307).
TEST(QtxBatteryDirection, TheCommandQualifierChoosesTheFeedsDirection) {
  struct Case {
    int32_t code;
    int32_t status;
  } cases[] = {{21416, 305}, {21418, 306}, {21417, 307}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    QtxFeedDrive d(cfg_dir("qtx_batdir_" + std::to_string(c.code), "UseQTSOpCmd 1\n"));
    d.in.CmdCode = c.code;
    int32_t code = 0;
    for (long i = 0; i < 6000 * 4 && code == 0; ++i) {
      d.call();
      const QtxOpOut o = qtx_rec_get<QtxOpChartWork>(d.b()).OpOut;
      if (o.OpStt == 7) code = o.OpSttCode;
    }
    EXPECT_EQ(code, c.status) << d.console;
  }
}

}  // namespace qtx_battery_dir
