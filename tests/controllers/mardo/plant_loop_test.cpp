// The controller with the bundled plant's configuration (examples/plant/
// Mardo_Cfg1.txt: POI mode 4, the PV loop on the PV group's own power, the
// battery loop on the power at the connection less the PV group's, the
// reactive loop at the connection, ride-through detection
// on) driving a small plant through its entry: two unit groups that follow
// their set points with a lag, within what they have available, and a plant
// whose losses take a fixed power and reactive power between the groups and
// the connection.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "controllers/mardo/frame/mardo_frame.hpp"
#include "mardo_test_support.hpp"
#include "textio/textio.hpp"

namespace {

using namespace korva;
using namespace korva::mardo;
using namespace mardo_test;

constexpr double kTs = 0.04;        // controller sample time, s
constexpr double kLag = 0.1;        // the groups' time constant, s
constexpr double kPLoss = 1600.0;   // kW taken by the plant between the groups and the connection
constexpr double kQAbsorb = 5000.0; // kvar absorbed there
constexpr double kPoiP = 36000.0;   // set points at the connection (inputs 11 and 7)
constexpr double kPoiQ = -6750.0;
constexpr double kPExt = 7200.0;    // external set point, group 2's request (input 6: c6 = 0.08)
constexpr double kVolts = 132000.0;

// The bundled configuration file, copied beside the working folder as
// Mardo_Cfg1.txt, with extra lines appended when a test needs them.
void bundled_configuration(const std::string& extra = "") {
  write_file(root_dir() / "Mardo_Cfg1.txt", read_file(KORVA_PLANT_DIR "/Mardo_Cfg1.txt") + extra);
}

struct Group {
  double p_nom, q_nom;
  double p_avail;
  bool charges;  // may draw power
  double p = 0.0, q = 0.0;
  void follow(double p_spnt, double q_spnt) {
    const double a = 1.0 - std::exp(-kTs / kLag);
    const double lo = charges ? -p_avail : 0.0;
    const double pt = std::fmin(std::fmax(p_spnt, lo), p_avail);
    const double qt = std::fmin(std::fmax(q_spnt, -q_nom), q_nom);
    p += a * (pt - p);
    q += a * (qt - q);
  }
};

struct Plant {
  // Group 1 takes Mardo's PV inputs, group 2 its battery inputs (ratings of
  // the bundled case: 24 units of 1300 kW and 1020 kvar, 18 of 1500 kW and
  // 900 kvar).
  Group g1{31200.0, 24480.0, 31200.0, false};
  Group g2{27000.0, 16200.0, 27000.0, false};
  double p_ext = kPExt;
  double v_pu = 1.0;                            // the voltages at the connection, per unit
  std::vector<std::pair<int, double>> forced;   // inputs given these values on every call
  double poi_p_spnt = kPoiP;
  double poi_q_spnt = kPoiQ;
  std::vector<std::int32_t> state = state_buffer();
  std::vector<double> in = std::vector<double>(100, 0.0);
  std::vector<double> out = std::vector<double>(48, 0.0);
  std::string console;
  int n = 0;
  double p_export() const { return g1.p + g2.p - kPLoss; }
  double q_export() const { return g1.q + g2.q - kQAbsorb; }
  double time() const { return kTs * n; }

  void fill_inputs() {
    in[0] = 4;  // normal operation
    in[1] = 96767.0;
    in[2] = 90000.0;
    in[3] = -90000.0;
    in[4] = 35550.0;
    in[5] = -35550.0;
    in[6] = p_ext;
    in[7] = poi_q_spnt;
    in[8] = 1.0;
    in[9] = kVolts;
    in[10] = 50.0;
    in[11] = poi_p_spnt;
    in[20] = p_export();
    in[21] = q_export();
    in[22] = in[26] = in[27] = in[28] = kVolts * v_pu;
    in[80] = in[81] = in[82] = kVolts * v_pu / std::sqrt(3.0);
    in[23] = 50.0;
    in[24] = 1;  // grid connected
    in[25] = 0;
    in[30] = g1.p;
    in[31] = g1.q;
    in[34] = g2.p;
    in[35] = g2.q;
    const Group* g[2] = {&g2, &g1};
    for (int k = 0; k < 2; ++k) {
      double* v = &in[40 + 10 * k];
      v[0] = g[k]->p_nom;
      v[1] = g[k]->q_nom;
      v[2] = g[k]->p_avail;
      v[3] = g[k]->q_nom;
      v[4] = g[k]->p;
      v[5] = g[k]->q;
    }
    for (const auto& [k, v] : forced) in[k] = v;
  }
  // One controller call with the inputs as they stand, then the groups
  // follow the set points for one sample.
  void call() {
    const std::vector<double> par = {1.0, 0.0, n == 0 ? 1.0 : 0.0, time(), 0.0, kTs};
    textio::set_console_capture(&console);
    mrd_Mardo_CInterface(par.data(), in.data(), out.data(), 0, state.data());
    textio::set_console_capture(nullptr);
    g2.follow(out[0], out[1]);
    g1.follow(out[2], out[3]);
    ++n;
  }
  void step() {
    fill_inputs();
    call();
  }
  void run_to(double t) {
    while (time() < t - 1e-9) step();
  }
};

class MardoPlantLoop : public ::testing::Test {
 protected:
  void SetUp() override { clean_files(); }
  void TearDown() override { clean_files(); }
};

// The loops settle the export at the connection on its set points: group 1
// gives the set point at the connection up to its rating (31.2 of the
// 36 MW), group 2 the rest and the plant's losses (6.4 MW: its request, the
// external 7.2 MW, cut to the set point less group 1's power).
TEST_F(MardoPlantLoop, BundledConfigurationSettlesOnTheSetPoints) {
  bundled_configuration();
  Plant p;
  p.run_to(6.0);
  const double g1 = std::fmin(kPoiP, p.g1.p_nom);
  EXPECT_NEAR(p.p_export(), kPoiP, 0.01 * kPoiP);
  EXPECT_NEAR(p.g1.p, g1, 0.01 * g1);
  EXPECT_NEAR(p.g2.p, kPoiP + kPLoss - g1, 0.01 * kPoiP);
  EXPECT_NEAR(p.q_export(), kPoiQ, 0.02 * std::fabs(kPoiQ));
}

// One sample that is not a finite number on the power or reactive power at
// the connection, the PV group's measured power, the battery group's measured
// power or the PV group's nominal power is held at the input's last value:
// within 2 s the export is back within 1 % of that of a twin that never saw
// one.
TEST_F(MardoPlantLoop, OneNonFiniteSampleLeavesTheLoopsAsTheyWere) {
  bundled_configuration();
  Plant clean, r;
  clean.run_to(6.0);
  r.run_to(6.0);
  const double bad[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                        -std::numeric_limits<double>::infinity()};
  for (int input : {20, 21, 30, 34, 50}) {
    for (double v : bad) {
      SCOPED_TRACE("input " + std::to_string(input) + " = " + std::to_string(v));
      clean.step();
      r.fill_inputs();
      r.in[input] = v;
      r.call();
      for (int k : {0, 1, 2, 3}) ASSERT_TRUE(std::isfinite(r.out[k])) << k;
      const double until = r.time() + 2.0;
      clean.run_to(until);
      r.run_to(until);
      EXPECT_NEAR(r.p_export(), clean.p_export(), 0.01 * std::fabs(clean.p_export()));
      EXPECT_NEAR(r.q_export(), clean.q_export(), 0.01 * std::fabs(clean.q_export()));
    }
  }
  EXPECT_NE(r.console.find(": WARNING: input 20 value nan is not a finite number: held at its last usable value "),
            std::string::npos)
      << r.console;
  EXPECT_NE(r.console.find(": input 20 usable again (held since t = "), std::string::npos);
}

// Settings outside their range appended to the bundled file are refused
// with a warning naming the key and the text: the run is that of the
// bundled file alone, where each of them taken would have moved the export
// (a band upside down raises the fault flag at once and freezes the loops; a
// negative gain or band turns a loop round; mode 7 and reference 99 select
// no mode the controller has).
TEST_F(MardoPlantLoop, SettingsOutsideTheirRangeLeaveTheRunAsTheBundledFileGivesIt) {
  bundled_configuration();
  Plant plain;
  plain.run_to(6.0);
  const char* lines[] = {"FrtDetection.VtgLoLimPc 120", "FrtDetection.VtgUpLimPc -5", "PvPwrAtCtrl.CtrlKi -3.5",
                         "PwrRtCtrl.PiCtrlLimPc -30",   "GridService.PoiPwrAtCtrlMode 7",
                         "FrtDetection.RefMode 99",     "FrtDetection.StopDelay -2",
                         "PvPwrAtCtrl.SpntDelaySamples 100000"};
  for (const char* line : lines) {
    SCOPED_TRACE(line);
    bundled_configuration(std::string(line) + "\n");
    Plant r;
    r.run_to(6.0);
    EXPECT_EQ(r.p_export(), plain.p_export());
    EXPECT_EQ(r.q_export(), plain.q_export());
    EXPECT_NE(r.console.find("WARNING: " + std::string(line).replace(std::string(line).find(' '), 1, " value ")),
              std::string::npos)
        << r.console;
  }
}

// With a group 2 that may charge, the loops still settle the export on its
// set point, before and after a step of it from 36 to 27 MW: group 2's loop
// does not draw (its set point stays at or above 0 on these ratings; the
// bound is 2 % of its rating).
TEST_F(MardoPlantLoop, ChargeableGroup2DoesNotUndoThePvLoop) {
  bundled_configuration();
  Plant r;
  r.g2.charges = true;
  r.run_to(4.0);
  double lowest = 0.0;  // group 2's lowest set point
  auto settle = [&](double until) {
    while (r.time() < until - 1e-9) {
      r.step();
      lowest = std::fmin(lowest, r.out[0]);
    }
  };
  settle(6.0);
  EXPECT_NEAR(r.p_export(), kPoiP, 0.01 * kPoiP);
  EXPECT_GT(lowest, -0.02 * r.g2.p_nom);
  r.poi_p_spnt = 27000.0;
  settle(9.0);
  EXPECT_NEAR(r.p_export(), 27000.0, 0.01 * 27000.0);
  EXPECT_GT(lowest, -0.02 * r.g2.p_nom);
  EXPECT_NEAR(r.q_export(), kPoiQ, 0.02 * std::fabs(kPoiQ));
}

// A group that reports no power available is not replaced by the other one:
// the controller's set point at the connection gives group 2 only room (its
// upper bound), its request (the external set point, 7.2 MW) besides, so
// with group 1 at 0 kW group 2 gives its request and the plant's losses and
// the export is the request; with group 2 at 0 kW group 1 gives the set
// point at the connection on its own power up to its rating, and the losses
// leave the export short by them.
TEST_F(MardoPlantLoop, GroupWithoutPowerIsNotReplaced) {
  bundled_configuration();
  {
    Plant r;
    r.g1.p_avail = 0.0;
    r.run_to(6.0);
    EXPECT_NEAR(r.out[0], kPExt + kPLoss, 1.0);
    EXPECT_NEAR(r.p_export(), kPExt, 1.0);
  }
  {
    Plant r;
    r.g2.p_avail = 0.0;
    r.g2.charges = true;
    r.run_to(6.0);
    const double g1 = std::fmin(kPoiP, r.g1.p_nom);
    EXPECT_NEAR(r.g1.p, g1, 1.0);
    EXPECT_NEAR(r.p_export(), g1 - kPLoss, 1.0);
  }
}

}  // namespace

namespace {

std::size_t count(const std::string& text, const std::string& what) {
  std::size_t n = 0;
  for (std::size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

// One sample that the model cannot use (a finite number beyond the range of
// a float, which would be an infinity inside, on the power at the connection
// or a group's measured power; a grid state word that is not a number or
// not one of its codes 0 and 1) is held at the input's last usable value,
// with a warning naming the input, the value and why: the plant stays grid
// connected and within 2 s the export is back within 1 % of that of a twin
// that never saw one.
TEST_F(MardoPlantLoop, UnusableSampleIsHeldAtTheInputsLastValue) {
  bundled_configuration();
  const double nan = std::numeric_limits<double>::quiet_NaN(), inf = std::numeric_limits<double>::infinity();
  const struct {
    int input;
    double value;
    const char* text;
    const char* why;
  } cases[] = {
      {20, 1e39, "1e+39", "beyond the range of a float"},
      {30, -1e39, "-1e+39", "beyond the range of a float"},
      {34, 1e39, "1e+39", "beyond the range of a float"},
      {24, nan, "nan", "not a finite number"},
      {24, -inf, "-inf", "not a finite number"},
      {24, 0.5, "0.5", "not a grid state code (0 or 1)"},
      {24, 2.0, "2", "not a grid state code (0 or 1)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("input " + std::to_string(c.input) + " = " + c.text);
    Plant clean, r;
    clean.run_to(6.0);
    r.run_to(6.0);
    r.fill_inputs();
    r.in[c.input] = c.value;
    r.call();
    EXPECT_EQ(r.out[7], 3.0);  // plant state: grid connected
    const double until = r.time() + 2.0;
    clean.run_to(until);
    while (r.time() < until - 1e-9) {
      r.step();
      ASSERT_EQ(r.out[7], 3.0);
    }
    EXPECT_NEAR(r.p_export(), clean.p_export(), 0.01 * std::fabs(clean.p_export()));
    EXPECT_NE(r.console.find(": WARNING: input " + std::to_string(c.input) + " value " + c.text + " is " + c.why +
                             ": held at its last usable value "),
              std::string::npos)
        << r.console;
  }
}

// An input with no usable value yet has nothing to be held at: the model
// does not step until it has one (the log says so once, and again when it
// steps), then runs as a twin that never saw the bad samples, a fixed
// number of calls later.
TEST_F(MardoPlantLoop, InputWithoutAUsableValueYetKeepsTheModelWaiting) {
  bundled_configuration();
  Plant r;
  r.forced = {{20, std::numeric_limits<double>::quiet_NaN()}};
  r.run_to(0.2);
  for (int k : {0, 1, 2, 3}) EXPECT_EQ(r.out[k], 0.0) << k;
  EXPECT_EQ(count(r.console, "t = 0.000: WARNING: input 20 value nan is not a finite number and has had no usable "
                             "value yet: the model does not step, its outputs hold\n"),
            1u)
      << r.console;
  r.forced.clear();
  r.run_to(6.0);
  EXPECT_EQ(count(r.console, "t = 0.200: inputs usable again: the model steps\n"), 1u) << r.console;
  EXPECT_NEAR(r.p_export(), kPoiP, 0.01 * kPoiP);
}

// A meter that fails for good (the power at the connection, from 6 s)
// holds the loop closed on it, group 2's on the power at the connection
// less group 1's: its set point stays where it was. The rest runs: group 1,
// whose loop closes on its own power, follows a step of the set point at
// the connection from 36 to 27 MW; a voltage dip raises the ride-through
// flag; the warning comes again every 10 s while the meter is out. When the
// meter is back the loops close again and the export settles on 27 MW.
TEST_F(MardoPlantLoop, FailedMeterHoldsItsLoopTheRestRuns) {
  bundled_configuration();
  Plant r;
  r.run_to(6.0);
  const double g2Before = r.out[0];
  r.forced = {{20, std::numeric_limits<double>::quiet_NaN()}};
  while (r.time() < 7.0 - 1e-9) {
    r.step();
    ASSERT_NEAR(r.out[0], g2Before, 1.0);
  }
  r.poi_p_spnt = 27000.0;
  r.run_to(9.0);
  EXPECT_NEAR(r.g1.p, 27000.0, 0.01 * 27000.0);
  EXPECT_GE(r.out[0], 0.0);
  EXPECT_LE(r.out[0], g2Before + 1.0);  // no wind-up on the stale measurement
  EXPECT_EQ(r.out[37], 0.0);            // no ride-through flag
  r.v_pu = 0.5;
  r.run_to(9.3);
  EXPECT_NE(r.out[37], 0.0);
  r.v_pu = 1.0;
  r.run_to(17.0);
  EXPECT_EQ(r.out[37], 0.0);
  EXPECT_EQ(count(r.console, ": WARNING: input 20 value nan is not a finite number: held at its last usable value "),
            1u)
      << r.console;
  EXPECT_EQ(count(r.console, ": WARNING: input 20 still held at its last usable value "), 1u) << r.console;
  EXPECT_NE(r.console.find("t = 16.000: WARNING: input 20 still held"), std::string::npos) << r.console;
  r.forced.clear();
  r.run_to(20.0);
  EXPECT_NE(r.console.find(": input 20 usable again (held since t = 6.000)\n"), std::string::npos) << r.console;
  EXPECT_NEAR(r.p_export(), 27000.0, 0.01 * 27000.0);
}

}  // namespace

namespace {

// POI control mode 1 on the bundled plant's ratings: both groups' loops close
// on their own side of the connection, group 1's at the connection, so it
// gives the set point and the plant's losses (27 + 1.6 MW, within its
// 31.2 MW). That excess of group 1 over its set point is not taken off
// group 2's bounds: group 2, chargeable or not, is not asked to draw it back
// (with it taken off, group 2 is asked for -1.56 MW, or sits at -10.8 MW,
// the bottom of its 40 % band, and the export falls 1.6 MW short).
TEST_F(MardoPlantLoop, PoiMode1Group1sExcessStaysOffGroup2) {
  bundled_configuration("GridService.PoiPwrAtCtrlMode 1\n");
  for (bool charges : {false, true}) {
    SCOPED_TRACE(charges ? "group 2 may charge" : "group 2 may not charge");
    Plant r;
    r.g2.charges = charges;
    r.poi_p_spnt = 27000.0;
    r.run_to(4.0);
    double lowest = 0.0;  // group 2's lowest set point from 4 s on
    while (r.time() < 8.0 - 1e-9) {
      r.step();
      lowest = std::fmin(lowest, r.out[0]);
    }
    EXPECT_NEAR(r.p_export(), 27000.0, 0.01 * 27000.0);
    EXPECT_NEAR(r.g1.p, 27000.0 + kPLoss, 0.01 * 27000.0);
    EXPECT_GT(lowest, -0.02 * r.g2.p_nom);
  }
}


// A step of the set point at the connection down from 27 to 16.2 MW, below
// group 1's rating: group 1, which follows its set point with a lag, gives
// more than the new set point for a while. That power is not taken off
// group 2's bounds: group 2 is never asked to charge, and the export is
// within 2 % of the new set point 2 s after the step and never 10 % below.
TEST_F(MardoPlantLoop, StepDownBelowGroup1DoesNotAskGroup2ToCharge) {
  bundled_configuration();
  Plant r;
  r.poi_p_spnt = 27000.0;
  r.run_to(6.0);
  ASSERT_NEAR(r.p_export(), 27000.0, 0.01 * 27000.0);
  r.poi_p_spnt = 16200.0;
  double lowest_spnt = 0.0, lowest_export = INFINITY;
  while (r.time() < 10.0 - 1e-9) {
    r.step();
    lowest_spnt = std::fmin(lowest_spnt, r.out[0]);
    lowest_export = std::fmin(lowest_export, r.p_export());
    if (r.time() >= 8.0 - 1e-9) {
      EXPECT_NEAR(r.p_export(), 16200.0, 0.02 * 16200.0) << "at " << r.time();
    }
  }
  EXPECT_GT(lowest_spnt, -0.02 * r.g2.p_nom);
  EXPECT_GE(lowest_export, 0.9 * 16200.0);
}

// The reactive-power set point at the connection within the bundled
// configuration's voltage-dependent limit: between 95.9 % and 106.5 % of the
// nominal voltage within -51 % and +15 % of the nominal reactive power; above
// that the upper limit falls through 0 at 107.5 % to -51 % at 111 %, below it
// the lower limit rises through 0 at 92.5 % to +15 % at 91.5 %. The plant
// settles on the limit and the log says so once.
TEST_F(MardoPlantLoop, ReactiveSetPointHeldWithinTheVoltageDependentLimit) {
  const double nq = 35550.0;
  const struct {
    double v_pu, q_spnt, q_held;
  } cases[] = {
      {1.0, 18000.0, 0.15 * nq},
      {1.0, -36000.0, -0.51 * nq},
      {1.0, 4000.0, 4000.0},
      {1.0, -18000.0, -18000.0},
      {1.08, 0.0, -0.51 * (8.0 - 7.5) / (11.0 - 7.5) * nq},
      {1.08, -6750.0, -6750.0},
      {0.92, -6750.0, 0.15 * (7.5 - 8.0) / (7.5 - 8.5) * nq},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("v " + std::to_string(c.v_pu) + " pu, set point " + std::to_string(c.q_spnt) + " kvar");
    clean_files();
    bundled_configuration();
    Plant r;
    r.v_pu = c.v_pu;
    r.poi_q_spnt = c.q_spnt;
    r.run_to(8.0);
    EXPECT_NEAR(r.q_export(), c.q_held, 0.01 * std::fabs(c.q_held) + 20.0);
    const bool held = c.q_held != c.q_spnt;
    EXPECT_EQ(count(r.console, "WARNING: reactive-power set point "), held ? 1u : 0u) << r.console;
    if (held) {
      char want[160];
      std::snprintf(want, sizeof want, "WARNING: reactive-power set point %.3f at the connection beyond the plant's "
                    "limits: held at %.3f\n", c.q_spnt, c.q_held);
      EXPECT_EQ(count(r.console, want), 1u) << r.console;
    }
  }
}

// Each set point beyond the range is said once when it has stood there for
// 0.2 s, and once when it is back within; a sample beyond says nothing. The
// active-power set point beyond the range: group 1 at its rating and group 2
// at its request (the external set point), the export where they end.
TEST_F(MardoPlantLoop, SetPointBeyondTheRangeSaidOnceEachTime) {
  bundled_configuration();
  Plant r;
  r.run_to(4.0);
  const auto beyond = [&](double t_end, double q, double p) {
    r.poi_q_spnt = q;
    r.poi_p_spnt = p;
    r.run_to(t_end);
  };
  beyond(4.04, 18000.0, 63000.0);  // one sample
  beyond(6.0, kPoiQ, kPoiP);
  EXPECT_EQ(count(r.console, "WARNING"), 0u) << r.console;
  beyond(9.0, 18000.0, 63000.0);
  beyond(12.0, kPoiQ, kPoiP);
  beyond(15.0, -36000.0, 63000.0);
  EXPECT_EQ(count(r.console, "WARNING: reactive-power set point 18000.000"), 1u) << r.console;
  EXPECT_EQ(count(r.console, "WARNING: reactive-power set point -36000.000"), 1u) << r.console;
  EXPECT_EQ(count(r.console, "reactive-power set point -6750.000 at the connection within the plant's limits again\n"),
            1u)
      << r.console;
  EXPECT_EQ(count(r.console, "WARNING: active-power set point 63000.000 at the connection beyond the plant's range"),
            2u)
      << r.console;
  EXPECT_EQ(count(r.console, "active-power set point 36000.000 at the connection within the plant's range again\n"), 1u)
      << r.console;
  // Group 1 at its rating, group 2 at its request and the plant's losses:
  // the export is the sum less the losses.
  const double top = r.g1.p_nom + kPExt;
  EXPECT_NEAR(r.g1.p, r.g1.p_nom, 0.01 * r.g1.p_nom);
  EXPECT_NEAR(r.p_export(), top, 0.01 * top);
  EXPECT_EQ(count(r.console, "the groups give at most "), 2u);
}

}  // namespace
