// End to end: the model as one controller, driven through its entry alone
// (the qtx_onectl cases: qtx_case with CfgFile14.txt, grid feeding at the
// maximum power point with the full ride-through, model code 0x102, grid-
// code set 9). The module writes nothing into the controller's state: both
// voltage sets carry a 385 V, 50 Hz grid (the rating's voltage), the
// stacks' DC words the DC link's 900 V, the active-power set-point is 0.5
// per unit, the reactive one 0. One row per grid-management period (1 ms)
// for 12 s; in the dip cases the voltage falls to 0.5 or 0.8 of its value
// from 11 s for 150 ms.
//
// Channels after the time: 5, 6 VolMagNom of the grid-monitoring and of
// the inverter loop, 7 the ride-through state (0 none, 1 low, 2 low
// ending), 8 GriMng_WSptFin (kW), 9 AcCtl_AmpQSptIn (A), 10 GriMng_CurMod,
// 11 the total reactive set-point, 12 the reported operating state, 13 the
// status code, 14, 15 the states of the grid and inverter loops, 16 the
// switch outputs out[5] to out[9] as the decimal digits 1 to 10000.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::Scratch;

enum : std::size_t { kVnGm = 5, kVnIv, kFrt, kWFin, kIq, kCurMod, kQTot, kStt, kCode, kPllGm, kPllIv, kSw };

constexpr double kPrd = 1e-3;         // one row per period
constexpr double kWRtg = 2200.0;      // the rating set of model code 0x102 (kW)
constexpr double kVARtg = 2200.0;     // its apparent power (kVA)
constexpr double kAmpRtg = 3350.0;    // its rated current (A)
constexpr double kWSpt = 0.5;         // the case's active-power set-point (per unit of WRtg)
constexpr long kDip = 11000;          // the dip's first period
constexpr long kDipLen = 150;         // its length (periods)
constexpr long kFrtHold = 1001;       // periods of the disabled ride-through after entering feed-in
constexpr long kWaitLo = 500;         // Frt_WaitTmLo 0.5 s in periods
constexpr int kFrtFull = 2;           // SPT_FRT_MOD_FULL of CfgFile14.txt

using Rows = std::map<long, std::vector<double>>;

// The rows of a run by period: the channels of both output parts, time
// first (index 0), so that channel n stands at index n - 0 of part 1 and
// the channels from 11 on follow.
Rows run_case(const char* exe, const std::string& name, const std::string& map = "qtx_onectl.map",
              const std::string& cfg = "CfgFile14.txt") {
  Scratch s(name, exe, cfg, {map});
  std::string console;
  EXPECT_EQ(s.run("0\n0\n" + map + "\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Read Config done\n"), std::string::npos) << console;
  Rows out;
  const auto a = s.rows("full", "01");
  const auto b = s.rows("full", "02");
  EXPECT_EQ(a.size(), b.size());
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i) {
    std::vector<double> r = a[i];
    r.insert(r.end(), b[i].begin() + 1, b[i].end());
    for (double v : r) EXPECT_TRUE(std::isfinite(v)) << "t " << r[0];
    out[std::lround(r[0] / kPrd)] = r;
  }
  return out;
}

long first_of(const Rows& rows, std::size_t ch, double v, long from = 0) {
  for (const auto& [p, r] : rows)
    if (p >= from && r[ch] == v) return p;
  return -1;
}

// The first period from which both loops stay locked.
long locked_from(const Rows& rows) {
  long p0 = -1;
  for (const auto& [p, r] : rows) {
    const bool both = r[kPllGm] == 3.0 && r[kPllIv] == 3.0;
    if (!both) p0 = -1;
    else if (p0 < 0) p0 = p;
  }
  return p0;
}

// At the rated voltage both loops lock, the magnitude is 1 per unit of the
// phase-peak rating, no ride-through is requested for the 11.6 s from the
// lock, the chart reaches feed-in, and the 0.5 per-unit active-power
// command reaches the derating as 0.5 WRtg at the set's ramp; the
// ride-through mode in force
// is SPT_FRT_MOD_DISABLE (1) for 1001 periods after feed-in's entry, then
// the configured mode.
TEST(QtxOneCtl, AtRatedVoltageTheMagnitudeIsOnePerUnitAndNoRideThroughComes) {
  const Rows rows = run_case(KORVA_QTX_ONECTL_NONE_CASE, "qtx_onectl_none");
  ASSERT_EQ(rows.rbegin()->first, 12000);
  const long lock = locked_from(rows);
  ASSERT_GT(lock, 0);
  ASSERT_LT(lock, 1000);
  for (auto it = rows.lower_bound(lock); it != rows.end(); ++it) {
    const auto& r = it->second;
    EXPECT_NEAR(r[kVnGm], 1.0, 1e-3) << "period " << it->first;
    EXPECT_NEAR(r[kVnIv], 1.0, 1e-3) << "period " << it->first;
    EXPECT_EQ(r[kFrt], 0.0) << "period " << it->first;
  }
  EXPECT_GE(12000 - lock, 10000);
  const long feed = first_of(rows, kStt, 7.0);
  ASSERT_GT(feed, lock);
  for (auto it = rows.lower_bound(feed); it != rows.end(); ++it) {
    const auto& r = it->second;
    EXPECT_EQ(r[kStt], 7.0) << "period " << it->first;
    EXPECT_EQ(r[kCurMod], it->first < feed + kFrtHold ? 1.0 : kFrtFull) << "period " << it->first;
  }
  // From the measured power the set-point ramps by WGra VARtg 0.001 per
  // period (WGra 1.0 from the finishing step, the gradient correction 1)
  // to 0.5 WRtg and holds it.
  const double want = kWSpt * kWRtg, step = 1.0 * kVARtg * 0.001;
  long full = -1;
  for (auto it = rows.upper_bound(feed); it != rows.end() && full < 0; ++it)
    if (std::fabs(it->second[kWFin] - want) < 1e-3) full = it->first;
  ASSERT_GT(full, feed);
  EXPECT_LE(full - feed, std::lround(want / step) + 1);
  for (long p = feed + 2; p < full; ++p)
    EXPECT_NEAR(rows.at(p)[kWFin] - rows.at(p - 1)[kWFin], step, 1e-3) << "period " << p;
  for (auto it = rows.lower_bound(full); it != rows.end(); ++it)
    EXPECT_NEAR(it->second[kWFin], want, 1e-3) << "period " << it->first;
}

// Volt-var (CfgFile15.txt) at the rated voltage: the voltage lies in the
// curve's dead band round the voltage command (1.0 per unit, the frame's
// value), so the total reactive set-point goes to 0 after feed-in and
// stays there, within 1e-3 of VArRtg (1320 kvar).
TEST(QtxOneCtl, VoltVarAtRatedVoltageCommandsNoReactivePower) {
  const Rows rows = run_case(KORVA_QTX_ONECTL_VV_CASE, "qtx_onectl_vv", "qtx_onectl.map", "CfgFile15.txt");
  const long feed = first_of(rows, kStt, 7.0);
  ASSERT_GT(feed, 0);
  // From the reactive power measured at feed-in's entry (the case's 100 A
  // give a few tens of kvar) the set-point ramps to 0 at the set's
  // gradient within 100 periods, then holds it.
  long zero = -1;
  for (auto it = rows.upper_bound(feed); it != rows.end() && zero < 0; ++it)
    if (std::fabs(it->second[kQTot]) <= 1.32) zero = it->first;
  ASSERT_GT(zero, feed);
  EXPECT_LT(zero - feed, 100);
  for (auto it = rows.lower_bound(zero); it != rows.end(); ++it)
    EXPECT_NEAR(it->second[kQTot], 0.0, 1.32) << "period " << it->first;
}

// The switch outputs through the start: out[5] (the main switch, breaker
// group A of a case module: the switch-1 hold command) is 0 until the
// chart closes the main switch for its switch-close wait (code 87) and
// stays 1 from then on; the chart reaches feed-in with it closed, the
// main DC contactors (out[9]) and the second switch (out[7]) closed too.
TEST(QtxOneCtl, TheMainSwitchOutputClosesForTheSwitchWaitAndStaysClosed) {
  const Rows rows = run_case(KORVA_QTX_ONECTL_NONE_CASE, "qtx_onectl_sw");
  const long wait = first_of(rows, kCode, 87.0);
  ASSERT_GT(wait, 0);
  for (const auto& [p, r] : rows) {
    const long main = std::lround(r[kSw]) % 10;
    EXPECT_EQ(main, p < wait ? 0 : 1) << "period " << p;
  }
  const long feed = first_of(rows, kStt, 7.0);
  ASSERT_GT(feed, wait);
  for (auto it = rows.lower_bound(feed); it != rows.end(); ++it) {
    const long sw = std::lround(it->second[kSw]);
    EXPECT_EQ(sw % 10, 1) << "period " << it->first;
    EXPECT_EQ(sw / 100 % 10, 1) << "period " << it->first;
    EXPECT_EQ(sw / 10000 % 10, 1) << "period " << it->first;
  }
}

// A dip to u of the rated voltage: the ride-through request comes within
// 5 periods, the chart holds the feed (FeedHold, state 10) and the
// reactive current set-point follows the set's dip curve, the gradient
// Frt_LoGra1 = 2 from Frt_LoVolRef1 = 1.0 (Frt_LoVolRef2 0): -2 (1 - u)
// of the rated current, a dq (peak) current on the rated current's
// amplitude sqrt(2) AmpRtg, limited to that amplitude. Within 0.5 %
// of AmpRtg: the set-point also carries the pre-fault q current, the 60 s
// reference of the case's current at the voltage's angle, which after 8 s
// of feeding stays below that. After the dip the low ending lasts
// Frt_WaitTmLo, then the chart feeds again.
TEST(QtxOneCtl, ADipGivesTheRequestAndTheSetsReactiveCurrent) {
  struct Case {
    const char* exe;
    const char* name;
    double u;
  } cases[] = {{KORVA_QTX_ONECTL_05_CASE, "qtx_onectl_05", 0.5}, {KORVA_QTX_ONECTL_08_CASE, "qtx_onectl_08", 0.8}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Rows rows = run_case(c.exe, c.name);
    ASSERT_EQ(rows.rbegin()->first, 12000);
    for (auto it = rows.lower_bound(5000); it != rows.end() && it->first < kDip; ++it)
      ASSERT_EQ(it->second[kFrt], 0.0) << "period " << it->first;
    const long req = first_of(rows, kFrt, 1.0, kDip);
    ASSERT_GE(req, kDip);
    EXPECT_LE(req, kDip + 5);
    const double want = -std::min(2.0 * (1.0 - c.u), 1.0) * std::sqrt(2.0) * kAmpRtg;
    for (long p = kDip + 30; p < kDip + kDipLen; ++p) {
      const auto& r = rows.at(p);
      EXPECT_NEAR(r[kVnGm], c.u, 2e-3) << "period " << p;
      EXPECT_EQ(r[kFrt], 1.0) << "period " << p;
      EXPECT_EQ(r[kStt], 10.0) << "period " << p;
      EXPECT_NEAR(r[kIq], want, 0.005 * kAmpRtg) << "period " << p;
    }
    const long ending = first_of(rows, kFrt, 2.0, kDip);
    ASSERT_GT(ending, kDip + kDipLen);
    EXPECT_LT(ending, kDip + kDipLen + 20);
    const long end = first_of(rows, kFrt, 0.0, ending);
    EXPECT_EQ(end - ending, kWaitLo);
    const long back = first_of(rows, kStt, 7.0, end);
    EXPECT_GE(back, end);
    EXPECT_LE(back, end + 2);
    EXPECT_EQ(rows.at(back)[kCode], 97.0);
  }
}

// A swell to 1.25 of the rated voltage from 11 s for 150 ms: the
// over-voltage protection trips and the chart enters Fault (state 15,
// code 7), opening the main switch; it stays there until the case's
// acknowledgement flag changes at 13 s. The acknowledgement starts the
// reset (code 8), which after its 90 ms returns to Stop (state 2) with the
// fault words clear; the chart starts again and, after the restart delay
// of the set (RecoTmLim 0 gives 2000 ms in the DC wait, code 90), connects
// and feeds again with the main switch closed.
TEST(QtxOneCtl, AFaultIsAcknowledgedAndTheChartRestartsAfterTheSetsTime) {
  const Rows rows = run_case(KORVA_QTX_ONECTL_ACK_CASE, "qtx_onectl_ack", "qtx_onectl_ack.map");
  ASSERT_EQ(rows.rbegin()->first, 16500);
  constexpr long kAck = 13000;  // the acknowledgement flag's change
  const long fault = first_of(rows, kStt, 15.0, kDip);
  ASSERT_GE(fault, kDip);
  ASSERT_LT(fault, kDip + kDipLen);
  for (long p = fault; p <= kAck; ++p) {
    EXPECT_EQ(rows.at(p)[kStt], 15.0) << "period " << p;
    EXPECT_EQ(rows.at(p)[kCode], 7.0) << "period " << p;
  }
  EXPECT_EQ(std::lround(rows.at(fault + 10)[kSw]) % 10, 0);
  const long reset = first_of(rows, kCode, 8.0, kAck);
  ASSERT_GE(reset, kAck);
  EXPECT_LE(reset, kAck + 2);
  const long stop = first_of(rows, kStt, 2.0, reset);
  EXPECT_EQ(stop - reset, 90);
  // The restart: the DC wait lasts the restart delay, then the chart
  // connects and feeds.
  const long dcwait = first_of(rows, kCode, 90.0, stop);
  ASSERT_GT(dcwait, stop);
  EXPECT_EQ(first_of(rows, kCode, 92.0, dcwait) - dcwait, 2000);
  const long feed = first_of(rows, kStt, 7.0, stop);
  ASSERT_GT(feed, dcwait);
  EXPECT_EQ(std::lround(rows.at(feed)[kSw]) % 10, 1);
}

}  // namespace
