// End to end with the operating chart: the qtx_opchart case (qtx_case with
// CfgFile9.txt, grid feeding at the maximum power point) for 0.1 s at
// 100 us, a snapshot at 5 ms (Init's 20-period delay). The grid-management
// task's period p runs in call 6p, the row of t = 0.6p - 0.1 ms, which
// shows the chart's own status code; the reported state and the status code
// of monitor 23 (the fast task's copies) follow one call later, from
// 0.6p ms. Init: codes 1, 2, 4, 5 in periods 1, 2, 22, 23, Stop (state 2,
// code 6) in period 24; the model command turns 3 once the frame reads
// state 2, but the low-setpoint supervision of the grid-management task
// holds the start until its output has been clear for 150 periods: GriWait
// (state 3, code 83) in period 153. The power rating passed on stays 0.
// The storage start enters the DC start wait (state 25, code 200) and, with
// task 2's DC voltage, the pre-charge preparation (26, 201) one period
// later; the voltage loop its special mode (state 9, code 15) as soon as
// the command arrives. The command words reach the chart through the fast
// task's relay alone.
#include <gtest/gtest.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

#include "controllers/qtx/qtx_layout.hpp"
#include "qtx_e2e_support.hpp"

namespace {

using korva::qtxe2e::patch_stori;
using korva::qtxe2e::count_of;
using korva::qtxe2e::expect_rows_continue;
using korva::qtxe2e::Scratch;

// Channels after the time: 5 reported state, 6 power rating passed on,
// 7 status code (monitor 23), 8 the chart record's status code.
enum : std::size_t { kStt = 5, kPwr, kMon, kCode };

// The step (row time / 100 us) of period p's call: call 6p, row 6p - 1.
long step_of_period(long p) { return 6 * p - 1; }

// The STORI word of the chart's packed state word.
constexpr std::size_t kOpChartSttWord =
    (korva::kWork + korva::kW_OpChart + offsetof(korva::QtxOpChartWork, OpChartStt)) / 4;
static_assert((korva::kWork + korva::kW_OpChart + offsetof(korva::QtxOpChartWork, OpChartStt)) % 4 == 0);

// A change of the chart: its code from `step` on, the reported state and
// monitor 23 from the step after. Monitor 23 copies what a period published:
// a change outside a period's call (the restore check's first entry) never
// reaches it.
struct Change {
  long step;
  double state;
  double code;
};

// Every row against the last change at or before it; rows before the first
// change keep the state they had.
void expect_trace(const std::vector<std::vector<double>>& rows, const std::vector<Change>& trace) {
  ASSERT_FALSE(rows.empty());
  for (const auto& r : rows) {
    const long step = std::lround(r[0] / 100e-6);
    const Change* code = nullptr;
    const Change* state = nullptr;
    const Change* mon = nullptr;
    for (const Change& c : trace) {
      if (c.step <= step) code = &c;
      if (c.step < step) state = &c;
      if (c.step < step && (c.step + 1) % 6 == 0) mon = &c;
    }
    if (code == nullptr) continue;
    ASSERT_EQ(r[kCode], code->code) << "step " << step;
    if (state == nullptr) continue;
    ASSERT_EQ(r[kStt], state->state) << "step " << step;
    if (mon != nullptr) {
      ASSERT_EQ(r[kMon], mon->code) << "step " << step;
    }
  }
}

// The rows before `step`.
std::vector<std::vector<double>> rows_before(std::vector<std::vector<double>> rows, long step) {
  while (!rows.empty() && std::lround(rows.back()[0] / 100e-6) >= step) rows.pop_back();
  return rows;
}

TEST(QtxOpChartE2e, InitStopAndGridWaitFromTheCaseRun) {
  Scratch s("qtx_opchart", KORVA_QTX_OPCHART_CASE, "CfgFile9.txt", {"qtx_opchart.map"});
  std::string console;
  ASSERT_EQ(s.run("0\n1\n0.005\nsnap\nqtx_opchart.map\n1\n1\nfull\n0\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Init done"), std::string::npos);
  const auto full = s.rows("full");
  ASSERT_EQ(full.size(), 1001u);
  for (long k = 0; k < step_of_period(1); ++k) ASSERT_EQ(full[k][kCode], 0.0) << k;
  const auto at = step_of_period;
  expect_trace(full, {{at(1), 1, 1}, {at(2), 1, 2}, {at(22), 1, 4}, {at(23), 1, 5}, {at(24), 2, 6}, {at(153), 3, 83}});
  for (std::size_t k = 1; k < full.size(); ++k) {
    ASSERT_EQ(full[k][kPwr], 0.0) << k;
    // Monitor 23 carries the code of the call before.
    ASSERT_EQ(full[k][kMon], full[k - 1][kCode]) << k;
  }

  // From the snapshot: the first run's rows, no second set-up, code 1
  // never again.
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\ncont\n0\nsnap.snp\n0.095\n0\n", console), 0) << console;
  EXPECT_EQ(console.find("Init done"), std::string::npos) << console;
  EXPECT_EQ(console.find("Restored state out of range"), std::string::npos) << console;
  const auto cont = s.rows("cont");
  expect_rows_continue(cont, full, kStt, 100e-6);
  EXPECT_EQ(std::lround(cont.front()[0] / 100e-6), 51);
  EXPECT_EQ(std::lround(cont.back()[0] / 100e-6), 1000);
  for (const auto& r : cont) ASSERT_NE(r[kCode], 1.0) << r[0];

  // From a copy with the chart's top state out of range: one line, then
  // the sequence from code 1 in the first period after the start.
  patch_stori(s.dir + "/run/snap.snp", s.dir + "/run/bad.snp", {{kOpChartSttWord, [](uint32_t) { return 25u; }}});
  ASSERT_EQ(s.run("1\n0\n0\n1\n1\nbad\n0\nbad.snp\n0.095\n0\n", console), 0) << console;
  EXPECT_NE(console.find("Restored state out of range: OpChartTop 25, reset\n"), std::string::npos) << console;
  EXPECT_EQ(count_of(console, "Restored state out of range"), 1) << console;
  const auto bad = s.rows("bad");
  ASSERT_FALSE(bad.empty());
  // The first entry on the first call (step 51), Init's periods counted
  // from the next period (9), the supervision's hold unchanged.
  EXPECT_EQ(std::lround(bad.front()[0] / 100e-6), 51);
  expect_trace(bad, {{51, 1, 1}, {at(9), 1, 2}, {at(29), 1, 4}, {at(30), 1, 5}, {at(31), 2, 6}, {at(153), 3, 83}});
}

// The storage start and the voltage loop, each with a configuration of its
// own: state and code from the rows of the runs.
TEST(QtxOpChartE2e, StorageStartAndVoltageLoop) {
  Scratch s("qtx_opchart_modes", KORVA_QTX_OPCHART_CASE, "CfgFile9.txt", {"qtx_opchart.map"});
  std::string console;
  std::ofstream(s.dir + "/CfgFile9.txt") << "# storage\nVersion OpChart_Bat\nInvCtlMod INVCTLMOD_BAT\nBsc_InvStrMod 1\n";
  ASSERT_EQ(s.run("0\n0\nqtx_opchart.map\n1\n1\nbat\n0\n0\n", console), 0) << console;
  const auto at = step_of_period;
  const std::vector<Change> init = {{at(1), 1, 1}, {at(2), 1, 2}, {at(22), 1, 4}, {at(23), 1, 5}, {at(24), 2, 6}};
  std::vector<Change> bat = init;
  bat.push_back({at(153), 25, 200});  // after the supervision's hold, as the AC start
  // Task 2's DC voltage is above 300 V and the start permission set: the
  // pre-charge preparation (state 26, code 201) in the next period.
  bat.push_back({at(154), 26, 201});
  expect_trace(s.rows("bat"), bat);
  std::ofstream(s.dir + "/CfgFile9.txt") << "# voltage loop\nVersion OpChart_VLoop\nInvCtlMod INVCTLMOD_VLOOP\n";
  ASSERT_EQ(s.run("0\n0\nqtx_opchart.map\n1\n1\nvloop\n0\n0\n", console), 0) << console;
  // A special mode is not held: entered in the period after the command
  // word turns 8 (the frame reads state 2 one call after period 24).
  std::vector<Change> vloop = init;
  vloop.push_back({at(25), 9, 15});
  // The mode's feedback wait: 10 ms with the feedback of RstPermit set,
  // then the stack wait.
  vloop.push_back({at(35), 9, 16});
  expect_trace(s.rows("vloop"), vloop);
}

// The special modes the frame's command mapping reaches, each with a
// configuration of its own: from Stop (state 2, code 6 in period 24) the
// mode's state and entry code in the period after the command word turns
// (period 25). The curve-generator mode's step selector is 4 under both of
// its commands; with the switch feedback 1 its first step ends after 10 ms
// (115 in period 35) and the next at once (116 in period 36). Each run is
// checked up to the mode's next own step: `until` is the first period not
// checked.
TEST(QtxOpChartE2e, SpecialModesEnteredFromStop) {
  Scratch s("qtx_opchart_spc", KORVA_QTX_OPCHART_CASE, "CfgFile9.txt", {"qtx_opchart.map"});
  const auto at = step_of_period;
  struct Mode {
    const char* inv_ctl_mod;
    double state;
    std::vector<Change> steps;  // after Stop
    long until;
  };
  const Mode modes[] = {
      {"INVCTLMOD_CWG", 20, {{at(25), 20, 114}, {at(35), 20, 115}, {at(36), 20, 116}}, 167},
      {"INVCTLMOD_CWGMPP", 21, {{at(25), 21, 122}}, 35},
      {"INVCTLMOD_GRIFEED_DCSRC", 17, {{at(25), 17, 27}}, 26},
      {"INVCTLMOD_CTL", 8, {{at(25), 8, 21}}, 35},
      {"INVCTLMOD_RLC", 23, {{at(25), 23, 146}}, 167},
  };
  for (const Mode& m : modes) {
    SCOPED_TRACE(m.inv_ctl_mod);
    std::string console;
    std::ofstream(s.dir + "/CfgFile9.txt") << "# special mode\nVersion OpChart_Spc\nInvCtlMod " << m.inv_ctl_mod << "\n";
    ASSERT_EQ(s.run("0\n0\nqtx_opchart.map\n1\n1\nspc\n0\n0\n", console), 0) << console;
    std::vector<Change> trace = {{at(1), 1, 1}, {at(2), 1, 2}, {at(22), 1, 4}, {at(23), 1, 5}, {at(24), 2, 6}};
    trace.insert(trace.end(), m.steps.begin(), m.steps.end());
    const auto rows = rows_before(s.rows("spc"), at(m.until));
    ASSERT_GE(rows.size(), static_cast<std::size_t>(at(m.until) - 1));
    expect_trace(rows, trace);
    EXPECT_EQ(rows.back()[kStt], m.state);
  }
}

}  // namespace
