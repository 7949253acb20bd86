// The life case's inverter where it cannot connect (tests/cases/qtx_life):
// a grid outside the windows of the grid-code set (set 9, "50Hz", the DE
// BDEW values) from the start, and configuration values outside their
// ranges, which the reader refuses so that the set's values stay in force.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

constexpr double kGriWait = 83, kFeeding = 97;
// The chart's hold of the DC voltage before a connection (FeedAltWaitTm,
// s): the longest of its own waits from Stop to feed-in, after which a
// unit still in GriWait says why.
constexpr double kHold = 2.0;
const std::string kWaitLine = "!! Inverter waiting for the grid since ";

// The wait lines of a run's console: each from its "Time:" to the last of
// the condition lines that follow it.
struct WaitLog {
  double time, since;
  std::string conditions;
};
std::vector<WaitLog> wait_logs(const std::string& console) {
  std::vector<WaitLog> out;
  for (std::size_t at = console.find(kWaitLine); at != std::string::npos; at = console.find(kWaitLine, at + 1)) {
    const std::size_t start = console.rfind("Time: ", at);
    WaitLog w{};
    w.time = std::stod(console.substr(start + 6));
    w.since = std::stod(console.substr(at + kWaitLine.size()));
    std::size_t p = console.find('\n', at) + 1;
    while (console.compare(p, 3, "!! ") == 0) {
      const std::size_t e = console.find('\n', p);
      w.conditions += console.substr(p, e - p + 1);
      p = e + 1;
    }
    out.push_back(w);
  }
  return out;
}

// A grid outside the windows from the start: the unit waits in GriWait for
// the whole run, and once it has waited longer than the chart's hold, and
// the conditions have stood as long, its log names what holds it: with the
// unit not connected the reconnection window applies (HzCtl_OpMinNomRecon
// 47.5 Hz, HzCtl_OpMaxNomRecon 50.05 Hz), besides the set's stages
// (under-frequency 47.5 Hz and 47.5 Hz for stages 1 and 2, 45 Hz for 3 to 6;
// over-frequency 51.5 Hz for stage 1, 55 Hz for 2 to 6). When the frequency
// moves to where other stages hold it, the log names the new conditions
// once they have stood as long; a grid within the windows gives no line.
TEST(QtxLifeWait, AUnitThatCannotConnectNamesWhatHoldsIt) {
  const std::string recon_lo = "!! Grid monitoring: HzCtl.OpMinNomRecon !!\n";
  const std::string recon_hi = "!! Grid monitoring: HzCtl.OpMaxNomRecon !!\n";
  const std::string lo12 = "!! Grid monitoring: HzCtl.Lo1Lim !!\n!! Grid monitoring: HzCtl.Lo2Lim !!\n";
  const std::string hi1 = "!! Grid monitoring: HzCtl.Hi1Lim !!\n";
  std::string hi26;
  for (int k = 2; k <= 6; ++k) hi26 += "!! Grid monitoring: HzCtl.Hi" + std::to_string(k) + "Lim !!\n";
  struct Case {
    const char* name;
    const char* events;
    double end;
    double change;                        // time of the frequency's change (0: none)
    std::vector<std::string> conditions;  // of each wait line, in order
  };
  const Case cases[] = {
      {"46 Hz", "0 F 46\n", 4.0, 0.0, {recon_lo + lo12}},
      {"54 Hz", "0 F 54\n", 4.0, 0.0, {recon_hi + hi1}},
      {"50.2 Hz", "0 F 50.2\n", 4.0, 0.0, {recon_hi}},
      {"54 Hz, then 56 Hz", "0 F 54\n3 F 56\n", 6.0, 3.0, {recon_hi + hi1, recon_hi + hi1 + hi26}},
      {"50 Hz", "0 P 0.5\n", 4.0, 0.0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    LifeFolder f("qtx_life_wait");
    f.events(c.events);
    f.finish_at(c.end);
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    const std::vector<WaitLog> logs = wait_logs(r.console);
    ASSERT_EQ(logs.size(), c.conditions.size()) << r.console;
    if (c.conditions.empty()) {
      EXPECT_EQ(ch(r.rows.back(), kCode), kFeeding);
      continue;
    }
    EXPECT_EQ(codes(r, 0.5, c.end), std::vector<double>{kGriWait}) << show(codes(r, 0.0, c.end));
    const double t83 = first_time(r, kCode, kGriWait);
    for (std::size_t i = 0; i < logs.size(); ++i) {
      EXPECT_EQ(logs[i].conditions, c.conditions[i]) << i;
      // The wait is timed from the entry into GriWait (within a print step).
      EXPECT_NEAR(logs[i].since, t83, kLifePrint + 1e-4) << i;
    }
    // The first line once the wait and its conditions have lasted the
    // hold (the conditions stand within a few hundred ms of the entry, as
    // the grid loop settles); the second the hold after the change.
    EXPECT_GT(logs[0].time, t83 + kHold);
    EXPECT_LT(logs[0].time, t83 + kHold + 0.5);
    if (logs.size() > 1) {
      EXPECT_GT(logs[1].time, c.change + kHold);
      EXPECT_LT(logs[1].time, c.change + kHold + 0.5);
    }
  }
}

// Values outside their ranges appended to the case's configuration: a
// rated voltage far from the model's 630 V (269.6 V and 828 V, the bounds
// the reader used to accept), an under-voltage stage of 5 pu, an over-
// frequency stage of 0 Hz, a negative stage time and a filter inductance
// of 1e-30 H. Each is refused with its warning, and the unit starts and
// feeds on the values in force, as with the file without them.
TEST(QtxLifeWait, RefusedValuesLeaveTheValuesInForce) {
  LifeFolder f("qtx_life_refused");
  std::ofstream(f.config(), std::ios::app) << "VolRtg 269.6\nVolRtg 828\nVCtl_Lo1Lim 5\nHzCtl_Hi1Lim 0\n"
                                              "VCtl_Lo2Lim -5\nVCtl_Lo2LimTm -800\nHw_SfInduc 1e-30\n";
  f.events("0 P 0.5\n");
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  for (const char* line :
       {"WARNING: VolRtg value 269.6 is outside 547.8 to 724.5 (the model's rated voltage of 630.0 with the spread "
        "of the rating sets' voltage classes): not stored\n",
        "WARNING: VolRtg value 828 is outside 547.8 to 724.5",
        "WARNING: VCtl_Lo1Lim value 5 is outside 0 to 1 pu (0 up to below the rated voltage): not stored\n",
        "WARNING: HzCtl_Hi1Lim value 0 is not above the rated frequency of 50.00 Hz: not stored\n",
        "WARNING: VCtl_Lo2Lim value -5 is outside 0 to 1 pu", "WARNING: VCtl_Lo2LimTm value -800 is negative: not stored\n",
        "WARNING: Hw_SfInduc value 1e-30 is outside 4.8 to 938.9 uH"})
    EXPECT_NE(r.console.find(line), std::string::npos) << line << "\n" << r.console;
  EXPECT_EQ(wait_logs(r.console).size(), 0u) << r.console;
  // None of them is echoed as stored.
  for (const char* echo : {"VolRtg: 269", "VolRtg: 828", "VCtl_Lo1Lim: ", "HzCtl_Hi1Lim: ", "VCtl_Lo2Lim: ",
                           "VCtl_Lo2LimTm: ", "Hw_SfInduc: 1e-30"})
    EXPECT_EQ(r.console.find(echo), std::string::npos) << echo;
  EXPECT_EQ(ch(r.rows.back(), kCode), kFeeding) << show(codes(r, 0.0, 4.0));
}

}  // namespace
}  // namespace korva::lifetest
