// The life case's inverter on its DC side (tests/cases/qtx_life): the DC
// link against the AC side's line-to-line peak, the least link on which
// the bridge still forms the grid's voltage, under the case's own
// configuration file and with the lines of reactive power at night
// ("InvCtlMod INVCTLMOD_GRIFEED_MPP", "QoDMod 1": command 4) or of the
// battery unit ("InvCtlMod INVCTLMOD_BAT", "UseQTSOpCmd 1" and the command
// code 21416: command 17; or 21521: command 18, the grid-forming feed)
// added to it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

// Model code 16641: rated power and reactive power (kW, kvar).
constexpr double kWRtg = 4200.0, kVArRtg = 2520.0;
// The unit transformer's LV side (kV), the model code's rated voltage.
constexpr double kLvKv = 0.63;
constexpr double kFeeding = 97, kFault = 7, kFeedAlt = 111;
// FeedAlt's link set point above the AC peak (DcVolSptOfs, V).
constexpr double kDcHoldOfs = 200.0;

const char* const kNightLines = "InvCtlMod INVCTLMOD_GRIFEED_MPP\nQoDMod 1\n";
const char* const kBatteryLines = "InvCtlMod INVCTLMOD_BAT\nUseQTSOpCmd 1\n";

double mean(const CaseRun& r, int c, double t0, double t1) {
  double s = 0.0;
  int n = 0;
  for (const auto& row : r.rows)
    if (row[0] >= t0 && row[0] <= t1) s += ch(row, c), ++n;
  EXPECT_GT(n, 0) << t0 << " .. " << t1;
  return n > 0 ? s / n : NAN;
}

// The line-to-line peak (kV) of the filter bus's voltage: what the bridge
// forms between two phases, at most its DC-link voltage.
double ll_peak_kv(const std::vector<double>& row) { return ch(row, kVbus) * kLvKv * std::sqrt(2.0); }

// Reactive power at night: the DC input at 0.3 kV (below the AC peak, so
// DC breaker R stays open), command 4 connects without a DC test and holds
// FeedAlt (status 111). The bridge raises its link from the grid's diode
// level to the AC line-to-line peak plus DcVolSptOfs, holds it there and
// gives the reactive set point: for 60 s in FeedAlt, R open, no DC
// current, the link within 1 % of the peak plus the offset (and so above
// the peak), the exported reactive power within 5 % of the rated reactive
// power of its set point. With R open and the link's energy standing still,
// the active power through the main switch is the path's losses: drawn (not
// given), within 2 % of the rated power (some 43 kW at 0.3 absorbed); a
// bridge that lets its link fall draws megawatts and absorbs up to twice its
// rated reactive power.
class QtxLifeNightQ : public ::testing::TestWithParam<double> {};

// The sanitizer build, some twenty times slower, holds for 2 s.
#ifdef KORVA_SANITIZED_RUN
constexpr double kNightHold = 2.0;
#else
constexpr double kNightHold = 60.0;
#endif

TEST_P(QtxLifeNightQ, FeedAltHoldsItsLinkAndFollowsTheSetPoint) {
  const double q_pu = GetParam();
  constexpr double tHold = kNightHold, tSettle = 4.0;
  LifeFolder f("qtx_life_night");
  f.add_config(kNightLines);
  f.events("0 VDC 0.3\n0 Q " + std::to_string(q_pu) + "\n");
  const double tEnd = 3.0 + tSettle + tHold;
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double t111 = first_time(r, kCode, kFeedAlt);
  ASSERT_GT(t111, 0.0) << show(codes(r, 0.0, tEnd));
  ASSERT_LT(t111, 3.0);
  const double t0 = t111 + tSettle;
  ASSERT_GE(tEnd - t0, tHold);
  const double q_want = q_pu * kVArRtg;
  double pmax = -1e9, pmin = 1e9;
  for (const auto& row : r.rows) {
    if (row[0] < t111) continue;
    ASSERT_EQ(ch(row, kCode), kFeedAlt) << row[0];
    ASSERT_EQ(ch(row, kOpenR), 1.0) << row[0];
    ASSERT_EQ(ch(row, kOpenA), 0.0) << row[0];
    ASSERT_LT(std::fabs(ch(row, kIdc)), 1e-3) << row[0];  // kA
    if (row[0] < t0) continue;
    const double hold = ll_peak_kv(row) + 0.001 * kDcHoldOfs;
    ASSERT_NEAR(ch(row, kVdc), hold, 0.01 * hold) << row[0];
    ASSERT_NEAR(-1000.0 * ch(row, kQ), q_want, 0.05 * kVArRtg) << row[0];
    pmax = std::max(pmax, 1000.0 * ch(row, kP));
    pmin = std::min(pmin, 1000.0 * ch(row, kP));
  }
  EXPECT_LT(pmax, 0.02 * kWRtg);
  EXPECT_GT(pmin, -0.001 * kWRtg);  // the meter's ripple about a small draw
  EXPECT_GT(mean(r, kP, t0, tEnd), 0.0);
}

// The sanitizer build holds the two ends and the middle of the range.
#ifdef KORVA_SANITIZED_RUN
const std::vector<double> kNightQ{-0.3, 0.0, 0.3};
#else
const std::vector<double> kNightQ{-0.3, -0.2, -0.1, 0.0, 0.1, 0.2, 0.3};
#endif
INSTANTIATE_TEST_SUITE_P(SetPoints, QtxLifeNightQ, ::testing::ValuesIn(kNightQ),
                         [](const ::testing::TestParamInfo<double>& i) {
                           const long m = std::lround(10.0 * i.param);
                           return std::string(m < 0 ? "Minus0_" : "Plus0_") + std::to_string(std::labs(m));
                         });

// A DC short (the DC source's 0.025 ohm across the DC input) while the
// battery unit feeds under command 17 (feed state 305) or as grid former
// under command 18 (501, once the grid's measured phase rotation matches
// the configured one), or the PV unit under command 3 (97), at half and 0.9
// of the rated power: the link falls
// below the AC line-to-line peak within milliseconds and the unit trips
// (Fault, 7) with the cause in its log and bit 30 of status word A; from
// 100 ms after the short no power flows from the grid into the terminals
// (the network's own figure, channel 24) and the main switch is open.
struct ShortCase {
  const char* name;
  const char* cmd;  // the battery's command code, "" for the PV unit
  double feed;      // the feeding state's code
  double p_pu;
};
std::ostream& operator<<(std::ostream& o, const ShortCase& k) { return o << k.name; }

class QtxLifeDcShort : public ::testing::TestWithParam<ShortCase> {};

TEST_P(QtxLifeDcShort, StopsDrawingPowerWithin100msWithItsCause) {
  const ShortCase& k = GetParam();
  constexpr double tShort = 5.0, tEnd = 5.4;
  const bool battery = *k.cmd != '\0';
  LifeFolder f("qtx_life_dcshort_cmd");
  if (battery) f.add_config(kBatteryLines);
  f.events((battery ? "0 CMD " + std::string(k.cmd) + "\n" : std::string()) + "0 P " + std::to_string(k.p_pu) +
           "\n" + std::to_string(tShort) + " VDC 1.3\n" + std::to_string(tShort) + " VDC 0.0\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double tf = first_time(r, kCode, k.feed);
  ASSERT_GT(tf, 0.0) << show(codes(r, 0.0, tEnd)) << r.console;
  ASSERT_LT(tf, tShort - 0.5);
  EXPECT_EQ(first_time(r, kCode, kFault), first_time(r, kCode, kFault, tShort)) << show(codes(r, 0.0, tEnd));
  EXPECT_NEAR(-1000.0 * mean(r, kPterm, tShort - 0.1, tShort), k.p_pu * kWRtg, 0.03 * k.p_pu * kWRtg);
  const double trip = first_time(r, kCode, kFault, tf);
  ASSERT_GT(trip, tShort) << show(codes(r, tf, tEnd));
  EXPECT_LT(trip, tShort + 0.02);
  EXPECT_NE(r.console.find("!! Inverter fault !!\n!! DC voltage too low while feeding !!\n"), std::string::npos)
      << r.console;
  EXPECT_EQ(r.console.find("!! Grid Err.: \n"), std::string::npos) << r.console;
  const auto* after = r.at(trip + 0.002);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(static_cast<uint32_t>(ch(*after, kStaA)) & (1u << 30), 0u);
  for (const auto& row : r.rows) {
    if (row[0] < tShort + 0.1) continue;
    ASSERT_EQ(ch(row, kOpenA), 1.0) << row[0];
    ASSERT_LT(std::fabs(1000.0 * ch(row, kPterm)), 1.0) << "power into the terminals at " << row[0];
  }
}

// The sanitizer build runs one row of each command.
INSTANTIATE_TEST_SUITE_P(Commands, QtxLifeDcShort,
                         ::testing::ValuesIn(rows_of_this_build(
                             std::vector<ShortCase>{ShortCase{"Battery17At0_5", "21416", 305, 0.5},
                                                    ShortCase{"Battery17At0_9", "21416", 305, 0.9},
                                                    ShortCase{"GridForming18At0_5", "21521", 501, 0.5},
                                                    ShortCase{"GridForming18At0_9", "21521", 501, 0.9},
                                                    ShortCase{"Pv3At0_5", "", kFeeding, 0.5},
                                                    ShortCase{"Pv3At0_9", "", kFeeding, 0.9}},
                             {"Battery17At0_9", "GridForming18At0_9", "Pv3At0_9"})),
                         [](const ::testing::TestParamInfo<ShortCase>& i) { return std::string(i.param.name); });

// In FeedAlt at night (R open, the link held from the grid) a short of the
// DC input lies behind the open breaker: no DC current flows into it, the
// link and the reactive power stay, and the unit draws no more than its
// losses.
TEST(QtxLifeDc, ADcShortInFeedAltAtNightDrawsNothingThroughTheOpenBreaker) {
  constexpr double tShort = 10.0, tEnd = 11.0;
  LifeFolder f("qtx_life_night_short");
  f.add_config(kNightLines);
  f.events("0 VDC 0.3\n0 Q 0.1\n" + std::to_string(tShort) + " VDC 0.0\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  const double link = mean(r, kVdc, tShort - 0.5, tShort);
  for (const auto& row : r.rows) {
    if (row[0] < tShort) continue;
    ASSERT_EQ(ch(row, kCode), kFeedAlt) << row[0];
    ASSERT_EQ(ch(row, kOpenR), 1.0) << row[0];
    ASSERT_LT(std::fabs(ch(row, kIdc)), 1e-3) << row[0];
    ASSERT_NEAR(ch(row, kVdc), link, 0.005 * link) << row[0];
    ASSERT_LT(1000.0 * ch(row, kP), 0.01 * kWRtg) << row[0];
  }
  EXPECT_LT(ch(*r.at(tEnd), kVin), 0.01);
}

// The DC source falls while the unit feeds (to 0.7 kV over 2 s, or to
// 0.3 kV over 4 s), under command 3 and under the battery's commands 17
// and 18, at
// 0.3 and 0.7 of the rated power: the unit stops feeding while its link
// still lies above the AC side's line-to-line peak (every feeding row), and
// once it has stopped no power flows into the terminals after 100 ms.
struct FallCase {
  const char* name;
  const char* cmd;  // the battery's command code, "" for the PV unit
  double feed;      // the feeding state's code
  double p_pu, to_kv, ramp;
};
std::ostream& operator<<(std::ostream& o, const FallCase& k) { return o << k.name; }

class QtxLifeDcFall : public ::testing::TestWithParam<FallCase> {};

TEST_P(QtxLifeDcFall, StopsFeedingAboveTheLineToLinePeak) {
  const FallCase& k = GetParam();
  constexpr double tFall = 5.0;
  const bool battery = *k.cmd != '\0';
  LifeFolder f("qtx_life_dcfall_cmd");
  if (battery) f.add_config(kBatteryLines);
  f.events((battery ? "0 CMD " + std::string(k.cmd) + "\n" : std::string()) + "0 P " + std::to_string(k.p_pu) +
           "\n" + std::to_string(tFall) + " VDC 1.3\n" + std::to_string(tFall) + " VDC " +
           std::to_string(k.to_kv) + " " + std::to_string(k.ramp) + "\n");
  const double tEnd = tFall + k.ramp + 0.5;
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double feed = k.feed;
  const double tf = first_time(r, kCode, feed);
  ASSERT_GT(tf, 0.0) << show(codes(r, 0.0, tEnd));
  ASSERT_LT(tf, tFall);
  const double stop = first_when(r, tf, [&](const auto& row) { return ch(row, kCode) != feed && ch(row, kCode) != 99; });
  ASSERT_GT(stop, tFall) << show(codes(r, tf, tEnd));
  for (const auto& row : r.rows) {
    if (row[0] >= tf && row[0] < stop) {
      ASSERT_GT(ch(row, kVdc), ll_peak_kv(row)) << "feeding on a link below the line-to-line peak at " << row[0];
    }
    if (row[0] >= stop + 0.1) {
      ASSERT_LT(1000.0 * ch(row, kPterm), 0.01 * kWRtg) << "power into the terminals at " << row[0];
    }
  }
}

// The sanitizer build runs one row of each command.
INSTANTIATE_TEST_SUITE_P(Falls, QtxLifeDcFall,
                         ::testing::ValuesIn(rows_of_this_build(
                             std::vector<FallCase>{FallCase{"Pv3At0_3To0_7", "", kFeeding, 0.3, 0.7, 2.0},
                                                   FallCase{"Pv3At0_7To0_7", "", kFeeding, 0.7, 0.7, 2.0},
                                                   FallCase{"Pv3At0_3To0_3", "", kFeeding, 0.3, 0.3, 4.0},
                                                   FallCase{"Battery17At0_3To0_7", "21416", 305, 0.3, 0.7, 2.0},
                                                   FallCase{"Battery17At0_7To0_7", "21416", 305, 0.7, 0.7, 2.0},
                                                   FallCase{"GridForming18At0_3To0_7", "21521", 501, 0.3, 0.7, 2.0},
                                                   FallCase{"GridForming18At0_7To0_7", "21521", 501, 0.7, 0.7, 2.0}},
                             {"Pv3At0_3To0_7", "Battery17At0_3To0_7", "GridForming18At0_3To0_7"})),
                         [](const ::testing::TestParamInfo<FallCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korva::lifetest
