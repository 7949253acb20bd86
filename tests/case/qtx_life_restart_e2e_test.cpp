// The life case's inverter restarting on a moving grid (tests/cases/qtx_life):
// after a DC short and after a swell trip, each acknowledged once, a grid
// event comes while the unit pre-charges its stacks (85, 86), closes breaker
// group D (92) or selects its stacks (95) with the main DC breaker R open:
// dips, swells, phase jumps and frequency steps across their ranges, at 0.3
// and 0.7 of the rated power, on the case's own configuration and with the
// lines of the reactive power at night or of the battery unit. The expected figures come from the case's
// network (QTxxxx.dta for model code 16641: the bridge's DC capacitors of
// 17.82 mF, the DC source of 1.3 kV) and the grid-code set 9 ("50Hz"): its
// voltage stages VCtl_Hi1Lim 1.15 for 100 ms and VCtl_Lo2Lim 0.45 for
// 300 ms make the swell to 1.2 and the long deep dip a fault; the other
// events pass.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

constexpr double kFeeding = 97, kFault = 7, kFaultReset = 8;
// The bridge's DC capacitors (F): the isolated link while R is open.
constexpr double kCdc = 17.82e-3;
// The power the unit may draw through its main switch while R is open: the
// filter capacitors' charge as A closes and the link's charging current.
constexpr double kOpenRKw = 100.0;
// The time constant of the meter behind the active-power channel (s).
constexpr double kMeterTm = 0.02;
// The link's band from 2 s after the acknowledgement until R closes (kV),
// and the time within which the unit feeds again (s).
constexpr double kLinkLo = 0.75, kLinkHi = 1.45, kFeedAgain = 30.0;

enum class Trip { DcShort, Swell };
// The unit: the case's own configuration (the PV unit under command 3), with
// the reactive power at night (command 4 from the MPP mode), or the battery
// unit (command 17 from the external operating command, which the command
// code input starts; it feeds in state 305).
enum class Unit { Pv, QAtNight, Battery };
const char* unit_lines(Unit u) {
  return u == Unit::QAtNight  ? "InvCtlMod INVCTLMOD_GRIFEED_MPP\nQoDMod 1\n"
         : u == Unit::Battery ? "InvCtlMod INVCTLMOD_BAT\nUseQTSOpCmd 1\n"
                              : "";
}
std::string unit_events(Unit u) { return u == Unit::Battery ? "0 CMD 21416\n" : ""; }
double feed_state(Unit u) { return u == Unit::Battery ? 305 : kFeeding; }
// The trip and its acknowledgement (the events after "0 P p").
std::string trip_events(Trip t) {
  return t == Trip::DcShort ? "7 VDC 0\n8.5 VDC 1.3\n9 ACK 1\n" : "7 V 1.18\n7.3 V 1.0\n8.5 ACK 1\n";
}
double ack_time(Trip t) { return t == Trip::DcShort ? 9.0 : 8.5; }

struct Row {
  const char* name;
  Trip trip;
  double p_pu;
  double at;                   // the event's time
  std::vector<double> states;  // the status codes the event may fall in
  std::string event;           // "<name> <value>" lines after the time, "|" between start and end
  double dur;                  // 0: a step that stays
  const char* fault;           // the stage that trips, or nullptr
  Unit unit = Unit::Pv;
};

std::ostream& operator<<(std::ostream& o, const Row& r) { return o << r.name; }

// The event's lines: the step at `at`, and the value back after `dur`.
std::string event_lines(const Row& r) {
  const std::size_t bar = r.event.find('|');
  std::string out = std::to_string(r.at) + " " + r.event.substr(0, bar) + "\n";
  if (bar != std::string::npos) out += std::to_string(r.at + r.dur) + " " + r.event.substr(bar + 1) + "\n";
  return out;
}

class QtxLifeRestartOnAMovingGrid : public ::testing::TestWithParam<Row> {};

TEST_P(QtxLifeRestartOnAMovingGrid, HoldsTheOpenBreakerLinkAndFeedsAgain) {
  const Row& k = GetParam();
  const double ack = ack_time(k.trip);
  // A fault is acknowledged again 1 s after the event has ended.
  const double ack2 = k.at + k.dur + 1.0;
  const double last_ack = k.fault ? ack2 : ack;
  const double end = last_ack + 20.0;
  LifeFolder f("qtx_life_moving");
  f.add_config(unit_lines(k.unit));
  f.events(unit_events(k.unit) + "0 P " + std::to_string(k.p_pu) + "\n" + trip_events(k.trip) + event_lines(k) +
           (k.fault ? std::to_string(ack2) + " ACK 0\n" : std::string()));
  f.finish_at(end);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double reset = first_time(r, kCode, kFaultReset, ack);
  ASSERT_GT(reset, 0.0);
  // The event falls in the restart's state it is meant for.
  const auto* at = r.at(k.at);
  ASSERT_NE(at, nullptr);
  EXPECT_NE(std::find(k.states.begin(), k.states.end(), ch(*at, kCode)), k.states.end())
      << "status " << ch(*at, kCode) << " at the event; " << show(codes(r, reset, k.at + 0.01));

  double restart = reset, tripped = -1.0;
  if (k.fault) {
    // A fault at once (within the stage's time and the estimate's 40 ms),
    // its cause named after the grid error, and a restart on the next
    // acknowledgement.
    tripped = first_time(r, kCode, kFault, k.at);
    ASSERT_GT(tripped, k.at) << show(codes(r, reset, end));
    EXPECT_LT(tripped, k.at + 0.35);
    EXPECT_NE(r.console.find(std::string("!! Grid Err.: !! ") + k.fault + " !!\n"), std::string::npos) << r.console;
    restart = first_time(r, kCode, kFaultReset, ack2);
    ASSERT_GT(restart, 0.0) << show(codes(r, tripped, end));
  }
  // Feeding again within 30 s of the last acknowledgement, R closed from
  // before it and no other fault.
  const double fed = first_time(r, kCode, feed_state(k.unit), restart);
  ASSERT_GT(fed, 0.0) << show(codes(r, reset, end)) << r.console;
  EXPECT_LE(fed - last_ack, kFeedAgain);
  EXPECT_EQ(first_time(r, kCode, kFault, k.fault ? restart : reset), -1.0) << show(codes(r, reset, end));
  const double closed = first_when(r, restart, [](const auto& row) { return ch(row, kOpenR) == 0.0; });
  ASSERT_GT(closed, 0.0);
  EXPECT_LT(closed, fed);

  // While R is open the unit draws no more than the filter's and the link's
  // charging power; above that only what the bridge's diodes charge into
  // the link when the grid's line-to-line peak (a swell, the ringing of a
  // phase jump or of a voltage's return) stands above it, which no control
  // of the bridge can stop: the meter's energy (its mean power times its
  // time constant) is then no more than the link's own energy rise over
  // the last 50 ms, plus 1 kJ.
  std::vector<std::pair<double, double>> link;  // (time, kV) while R is open
  for (const auto& row : r.rows) {
    if (row[0] < ack || row[0] >= closed || ch(row, kOpenR) == 0.0) continue;
    link.emplace_back(row[0], ch(row, kVdc));
    // The link's band from 2 s after each acknowledgement (a fault's own
    // swell or dip moves it until the next one).
    const bool banded = k.fault ? (row[0] >= ack + 2.0 && row[0] < k.at) || row[0] >= restart + 2.0 : row[0] >= ack + 2.0;
    if (banded) {
      ASSERT_GE(ch(row, kVdc), kLinkLo) << "the link at " << row[0] << " (" << show(codes(r, reset, row[0])) << ")";
      ASSERT_LE(ch(row, kVdc), kLinkHi) << "the link at " << row[0];
    }
    const double p_kw = 1000.0 * ch(row, kP);
    if (p_kw <= kOpenRKw) continue;
    double v_min = ch(row, kVdc);
    for (auto it = link.rbegin(); it != link.rend() && it->first >= row[0] - 0.05; ++it) v_min = std::min(v_min, it->second);
    const double rise_kj = 0.5 * kCdc * (ch(row, kVdc) * ch(row, kVdc) - v_min * v_min) * 1000.0;
    ASSERT_LE(p_kw * kMeterTm, rise_kj + 1.0) << p_kw << " kW into the unit with R open at " << row[0];
  }
}

// The restart's states after a DC short acknowledged at 9 s (the link
// charged from the grid: 85 from 9.10 s, 86 from 9.19 s, D closing in 92
// from 11.74 s, the selection raising the link from 0.89 kV in 95 from
// 12.03 s to some 19.95 s) and after a swell trip acknowledged at 8.5 s (the
// link left at 1.25 to 1.27 kV: 92 from 11.04 s, 95 from 11.33 s to 11.5 s
// at 0.3 of the rated power, to 12.18 s at 0.7).
const std::vector<double> k85{85}, k86{86}, k92{92}, k95{95};
const std::vector<Row> kRows{
        Row{"DcShort_Dip02_In85", Trip::DcShort, 0.7, 9.12, k85, "V 0.2|V 1.0", 0.2, nullptr},
        Row{"DcShort_Dip085_In85", Trip::DcShort, 0.3, 9.12, k85, "V 0.85|V 1.0", 0.5, nullptr},
        Row{"DcShort_Dip05_In86", Trip::DcShort, 0.7, 9.21, k86, "V 0.5|V 1.0", 0.3, nullptr},
        Row{"DcShort_Phase60_In86", Trip::DcShort, 0.7, 9.23, k86, "PH 60", 0.0, nullptr},
        Row{"DcShort_Dip05_In92", Trip::DcShort, 0.7, 11.8, k92, "V 0.5|V 1.0", 0.3, nullptr},
        Row{"DcShort_Dip09_In92", Trip::DcShort, 0.3, 11.76, k92, "V 0.9|V 1.0", 1.0, nullptr},
        Row{"DcShort_Phase30_In92", Trip::DcShort, 0.7, 11.8, k92, "PH 30", 0.0, nullptr},
        Row{"DcShort_Dip02_In95", Trip::DcShort, 0.7, 13.0, k95, "V 0.2|V 1.0", 0.2, nullptr},
        Row{"DcShort_Dip05_In95", Trip::DcShort, 0.3, 13.0, k95, "V 0.5|V 1.0", 0.3, nullptr},
        Row{"DcShort_Dip085_In95", Trip::DcShort, 0.7, 13.0, k95, "V 0.85|V 1.0", 0.5, nullptr},
        Row{"DcShort_Dip07_In95Late", Trip::DcShort, 0.7, 17.0, k95, "V 0.7|V 1.0", 0.9, nullptr},
        Row{"DcShort_Swell11_In95", Trip::DcShort, 0.7, 14.0, k95, "V 1.1|V 1.0", 0.5, nullptr},
        Row{"DcShort_Swell12_In95", Trip::DcShort, 0.3, 13.0, k95, "V 1.2|V 1.0", 0.5, "VCtl.Hi1Lim"},
        Row{"DcShort_DeepLongDip_In95", Trip::DcShort, 0.7, 13.0, k95, "V 0.3|V 1.0", 0.6, "VCtl.Lo2Lim"},
        Row{"DcShort_Phase60_In95", Trip::DcShort, 0.3, 13.0, k95, "PH 60", 0.0, nullptr},
        Row{"DcShort_Phase30_In95", Trip::DcShort, 0.7, 15.0, k95, "PH -30", 0.0, nullptr},
        Row{"DcShort_Hz502_In95", Trip::DcShort, 0.7, 13.0, k95, "F 50.2", 0.0, nullptr},
        Row{"DcShort_Hz495_In95", Trip::DcShort, 0.3, 13.0, k95, "F 49.5", 0.0, nullptr},
        Row{"Swell_Dip05_In92", Trip::Swell, 0.7, 11.1, k92, "V 0.5|V 1.0", 0.3, nullptr},
        Row{"Swell_Dip09_In92", Trip::Swell, 0.3, 11.05, k92, "V 0.9|V 1.0", 1.0, nullptr},
        Row{"Swell_Phase60_In92", Trip::Swell, 0.7, 11.1, k92, "PH 60", 0.0, nullptr},
        Row{"Swell_Dip02_In95", Trip::Swell, 0.7, 11.5, k95, "V 0.2|V 1.0", 0.2, nullptr},
        Row{"Swell_Dip085_In95", Trip::Swell, 0.3, 11.4, k95, "V 0.85|V 1.0", 0.5, nullptr},
        Row{"Swell_Swell12_In95", Trip::Swell, 0.7, 11.5, k95, "V 1.2|V 1.0", 0.5, "VCtl.Hi1Lim"},
        Row{"Swell_Phase30_In95", Trip::Swell, 0.7, 11.5, k95, "PH 30", 0.0, nullptr},
        Row{"Swell_Hz502_In95", Trip::Swell, 0.3, 11.4, k95, "F 50.2", 0.0, nullptr},
        Row{"QoD_DcShort_Dip05_In95", Trip::DcShort, 0.7, 13.0, k95, "V 0.5|V 1.0", 0.3, nullptr, Unit::QAtNight},
        Row{"QoD_DcShort_Dip05_In85", Trip::DcShort, 0.3, 9.12, k85, "V 0.5|V 1.0", 0.3, nullptr, Unit::QAtNight},
        Row{"QoD_Swell_Phase60_In95", Trip::Swell, 0.7, 11.5, k95, "PH 60", 0.0, nullptr, Unit::QAtNight},
        Row{"Bat_DcShort_Dip05_In95", Trip::DcShort, 0.7, 13.0, k95, "V 0.5|V 1.0", 0.3, nullptr, Unit::Battery},
        Row{"Bat_DcShort_Dip085_In85", Trip::DcShort, 0.3, 9.12, k85, "V 0.85|V 1.0", 0.5, nullptr, Unit::Battery},
        Row{"Bat_DcShort_Phase30_In92", Trip::DcShort, 0.7, 11.8, k92, "PH 30", 0.0, nullptr, Unit::Battery},
        Row{"Bat_Swell_Dip02_In95", Trip::Swell, 0.7, 11.5, k95, "V 0.2|V 1.0", 0.2, nullptr, Unit::Battery},
        Row{"Bat_Swell_Swell12_In95", Trip::Swell, 0.7, 11.5, k95, "V 1.2|V 1.0", 0.5, "VCtl.Hi1Lim", Unit::Battery}};

// The sanitizer build runs one row of each restart state, trip and kind of
// unit (the guard's block, the chart's exits and a fault by the Parts).
const std::vector<std::string> kSanitizedRows{"DcShort_Dip05_In86",    "DcShort_Dip05_In92", "DcShort_Dip05_In95",
                                              "DcShort_Swell12_In95",  "Swell_Phase30_In95", "QoD_DcShort_Dip05_In95",
                                              "Bat_DcShort_Dip05_In95"};

INSTANTIATE_TEST_SUITE_P(Events, QtxLifeRestartOnAMovingGrid, ::testing::ValuesIn(rows_of_this_build(kRows, kSanitizedRows)),
                         [](const ::testing::TestParamInfo<Row>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace korva::lifetest
