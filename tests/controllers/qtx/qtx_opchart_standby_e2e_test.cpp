// End to end with the operating chart from feed-in through the low-power
// standby back to feeding: the qtx_opchart_standby case (qtx_case with
// CfgFile9.txt, grid feeding at the maximum power point) for 20 s at the
// model's design rate of 6000 calls per second, one row per
// grid-management period (1 ms): the row of period p (t = p ms) shows the
// chart's status code of that period on channels 7 and 8 and its reported
// state on channel 5. Init, Stop and the grid wait
// come as in the chart-I run (codes 1, 2, 4, 5, 6 and 83 in periods 1, 2,
// 22, 23, 24 and 153).
//
// Task 2's DC voltage reaches the chart from period 110 on (the first
// task-2 step that takes task 3's scale factors): the case's 900 V to
// within one step of the DC voltage word. Channel 9 shows it as task 2 left
// it after the row's call, which is what the chart reads in the next
// period. With the grid loop locked and the grid supervision reporting no
// grid error the chart leaves the grid wait for the start check (84, state
// 4); 10 periods later, with the stacks charged, it waits for the switch to
// close (87) and at least 100 periods after that waits with the charge
// switch off (88) for the inverter loop, which its own synchronisation
// source (the control type 2 of that code) lets lock. Then Connect (state
// 5: the connect delay 89, the DC wait 90, the switch-close 92), Connected
// (state 6: 93, the DC start 94, the stack selection 95, whose stacks the
// start sequence releases at the DC link's voltage and the bridge feedback
// reports running) and feed-in (97, state 7).
//
// From feed-in the module turns the current to a small reverse power; the
// 3-second mean power falls below the standby limit, and the error chart's
// low-power bit takes the chart into Standby (state 14): DcDrop (104),
// after 8000 periods DcVolWait (105) with the rise limit the DC voltage of
// that period plus twice the base rise (the mean lies between -10 and -0.1
// kW); the module raises the DC input by 60 V, the first period that sees
// the DC voltage above the limit enters RstWait (109), and at least 250
// periods later (the restart delay, with the fed-back restart permission)
// the chart feeds again (97, state 7) to the end, the current back to the
// feeding one. The log has one standby line, at the time of the first row
// showing 14; the power rating passed on is 0 before feed-in and from that
// row to the row of the second 7. A run from a snapshot taken in DcDrop
// gives the same rows and no second standby line (the module's two words
// travel in the snapshot with the controller's).
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::count_of;
using korva::qtxe2e::expect_rows_continue;
using korva::qtxe2e::Scratch;

// Channels after the time: 5 reported state, 6 power rating passed on,
// 7 status code (monitor 23), 8 the chart record's status code, 9 the DC
// voltage the chart reads in the next period and 10 the grid loop's state
// as the chart read it.
enum : std::size_t { kStt = 5, kPwr, kMon, kCode, kDcV, kPll };
constexpr double kPrd = 1e-3;  // one row per period
constexpr double kFinish = 20.0;

long period_of(const std::vector<double>& r) { return std::lround(r[0] / kPrd); }

// The first period at or after `from` whose row has `value` in channel
// `ch`; -1 when none.
long first_period(const std::vector<std::vector<double>>& rows, std::size_t ch, double value, long from = 0) {
  for (const auto& r : rows)
    if (period_of(r) >= from && r[ch] == value) return period_of(r);
  return -1;
}

// The distinct states in the order of the rows from `from` on.
std::vector<double> states_from(const std::vector<std::vector<double>>& rows, long from) {
  std::vector<double> out;
  for (const auto& r : rows)
    if (period_of(r) >= from && (out.empty() || out.back() != r[kStt])) out.push_back(r[kStt]);
  return out;
}

std::string time_text(long period) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%4.3f", static_cast<double>(period) * kPrd);
  return buf;
}

// A run with a snapshot at period `psnap`, then the continuation from it:
// the first run's rows, no second set-up, no standby line.
void expect_snapshot_continues(const Scratch& s, const std::vector<std::vector<double>>& full, long psnap) {
  std::string console;
  const double tsnap = static_cast<double>(psnap) * kPrd;
  char t1[32], t2[32];
  std::snprintf(t1, sizeof t1, "%.4f", tsnap);
  std::snprintf(t2, sizeof t2, "%.4f", kFinish - tsnap);
  ASSERT_EQ(s.run(std::string("0\n1\n") + t1 + "\nsnap\nqtx_opchart_standby.map\n1\n1\nsnaprun\n0\n0\n", console), 0)
      << console;
  ASSERT_EQ(s.run(std::string("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n") + t2 + "\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Init done"), std::string::npos) << console;
  EXPECT_EQ(console.find("Inverter Standby"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  expect_rows_continue(cont, full, kStt, kPrd);
  EXPECT_EQ(period_of(cont.front()), psnap + 1);
  EXPECT_EQ(period_of(cont.back()), static_cast<long>(full.size()) - 1);
}

TEST(QtxOpChartStandbyE2e, LowPowerStandbyFromFeedingAndBack) {
  Scratch s("qtx_opchart_standby", KORVA_QTX_OPCHART_STANDBY_CASE, "CfgFile9.txt", {"qtx_opchart_standby.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n0\nqtx_opchart_standby.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 20001u);
  for (std::size_t k = 0; k < full.size(); ++k) {
    ASSERT_EQ(period_of(full[k]), static_cast<long>(k));
    // Monitor 23 shows the period's code one call after the chart wrote it.
    ASSERT_EQ(full[k][kMon], full[k][kCode]) << "period " << k;
  }

  // Init, Stop and the grid wait: each code from its period on.
  const struct {
    long period;
    double state, code;
  } start[] = {{1, 1, 1}, {2, 1, 2}, {22, 1, 4}, {23, 1, 5}, {24, 2, 6}, {153, 3, 83}};
  for (std::size_t i = 0; i < std::size(start); ++i) {
    const long end = i + 1 < std::size(start) ? start[i + 1].period : 154;
    for (long p = start[i].period; p < end; ++p) {
      ASSERT_EQ(full[p][kCode], start[i].code) << "period " << p;
      ASSERT_EQ(full[p][kStt], start[i].state) << "period " << p;
    }
  }

  // The DC voltage up to the DC rise of the standby part.
  constexpr long kDcFrom = 110;
  const long rise = first_period(full, kCode, 105.0);
  const long dc_end = rise < 0 ? static_cast<long>(full.size()) : rise;
  for (long p = 0; p < dc_end; ++p) {
    if (p < kDcFrom)
      ASSERT_EQ(full[p][kDcV], 0.0) << "period " << p;
    else
      ASSERT_NEAR(full[p][kDcV], 900.0, 1700.0 / 32767.0) << "period " << p;
  }

  // From the grid wait to feed-in: each (state, code) in this order, the
  // start check's 10 periods, the switch-close wait's at least 100.
  const long p7 = first_period(full, kStt, 7.0);
  ASSERT_GT(p7, 153);
  std::vector<std::pair<double, double>> path;
  for (long p = 153; p <= p7; ++p) {
    const std::pair<double, double> sc{full[p][kStt], full[p][kCode]};
    if (path.empty() || path.back() != sc) path.push_back(sc);
  }
  const std::vector<std::pair<double, double>> want{{3, 83}, {4, 84}, {4, 87}, {4, 88}, {5, 89}, {5, 90},
                                                    {5, 92}, {6, 93}, {6, 94}, {6, 95}, {7, 97}};
  EXPECT_EQ(path, want);
  const long p84 = first_period(full, kCode, 84.0);
  ASSERT_EQ(full[p84][kPll], 3.0);
  EXPECT_EQ(first_period(full, kCode, 87.0), p84 + 10);
  EXPECT_GE(first_period(full, kCode, 88.0), p84 + 10 + 100);
  for (long p = 0; p < p7; ++p) ASSERT_EQ(full[p][kPwr], 0.0) << "period " << p;
  EXPECT_GT(full[p7][kPwr], 0.0);

  // Feeding, Standby, feeding again.
  EXPECT_EQ(states_from(full, p7), (std::vector<double>{7, 14, 7}));
  const long p14 = first_period(full, kStt, 14.0, p7);
  ASSERT_GT(p14, p7);
  const long p7b = first_period(full, kStt, 7.0, p14);
  ASSERT_GT(p7b, p14);

  // One standby line, at the time of the first row showing 14 (the low
  // power bit has no cause line of its own).
  EXPECT_EQ(count_of(console, "!! Inverter Standby !!"), 1) << console;
  EXPECT_NE(console.find("Time: " + time_text(p14) + " : !! Inverter Standby !!\n"), std::string::npos) << console;

  // DcDrop, DcVolWait 8000 periods later, RstWait in the first period that
  // sees the DC voltage above its value at 105 plus 20 V, feeding again at
  // least 250 periods after that.
  EXPECT_EQ(full[p14][kCode], 104.0);
  const long p105 = first_period(full, kCode, 105.0, p14);
  ASSERT_GT(p105, 0);
  EXPECT_EQ(p105, p14 + 8000);
  for (long p = p14; p < p105; ++p) ASSERT_EQ(full[p][kCode], 104.0) << "period " << p;
  // The DC voltage period p reads stands on the row before it.
  const double lim = full[p105 - 1][kDcV] + 20.0;
  EXPECT_NEAR(lim, 920.0, 1700.0 / 32767.0);
  const long p109 = first_period(full, kCode, 109.0, p105);
  ASSERT_GT(p109, p105);
  EXPECT_GT(full[p109 - 1][kDcV], lim);
  for (long p = p105; p < p109; ++p) {
    ASSERT_EQ(full[p][kCode], 105.0) << "period " << p;
    ASSERT_LE(full[p - 1][kDcV], lim) << "period " << p;
  }
  EXPECT_EQ(full[p7b][kCode], 97.0);
  EXPECT_GE(p7b - p109, 250);
  for (long p = p14; p < p7b; ++p) ASSERT_EQ(full[p][kPwr], 0.0) << "period " << p;
  for (long p = p7b; p < static_cast<long>(full.size()); ++p) {
    ASSERT_EQ(full[p][kStt], 7.0) << "period " << p;
    ASSERT_GT(full[p][kPwr], 0.0) << "period " << p;
  }

  // From a snapshot in DcDrop: the same rows, no second standby line.
  expect_snapshot_continues(s, full, p14 + 4000);
}

}  // namespace
