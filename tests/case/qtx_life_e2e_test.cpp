// One inverter through its life on the life case (tests/cases/qtx_life):
// QTxxxx with the real QTX controller on a stiff 50 Hz grid, its DC source
// through the pre-charge path, driven only through the case's inputs (the
// events of each run). Every expected figure comes from the configuration
// file, the model code's ratings and the operating chart's times.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <sstream>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

// The ratings of the inverter's model code 16641 (0x4101).
constexpr double kWRtg = 4200.0;   // kW
constexpr double kVARtg = 4200.0;  // kVA
constexpr double kVArRtg = 2520.0; // kvar
constexpr double kAmpRtg = 3899.0;  // A (rms)
// The DC source on QTxxxx's DC input (its page file): 1.3 kV.
constexpr double kDcSource = 1.3;

// The operating chart's waits (ms) on the way from Stop to feed-in, each
// from the status code on the left to the next one: the start check's
// 10 ms, the main switch's 100 ms close wait, the connect delay's 100 ms,
// the DC voltage's 2000 ms hold before a connection (FeedAltWaitTm), the
// 250 ms restart delay (RstRdyDly) and the connected state's 40 ms.
struct Wait {
  double from, to, ms;
};
constexpr Wait kWaits[] = {{84, 87, 10}, {87, 88, 100}, {89, 90, 100}, {90, 92, 2000}, {92, 93, 250}, {93, 94, 40}};
// The status codes from Stop to feed-in, in order.
constexpr double kStartCodes[] = {6, 83, 84, 87, 88, 89, 90, 92, 93, 94, 95, 97};
constexpr double kFeeding = 97;

// The composed run: start from Stop with an active-power set-point of
// half the rating (run 1), then at kStep a step of the active-power
// set-point to 0.8 of the rating and a reactive set-point of 0.3 of VArRtg
// (run 2).
constexpr double kP1 = 0.5, kP2 = 0.8, kQ2 = 0.3;
constexpr double kStep = 7.5, kEnd = 11.5;

const CaseRun& composed_run() {
  static const CaseRun run = [] {
    LifeFolder f("qtx_life_composed");
    std::ostringstream ev;
    ev << "0 P " << kP1 << "\n" << kStep << " P " << kP2 << "\n" << kStep << " Q " << kQ2 << "\n";
    f.events(ev.str());
    f.finish_at(kEnd);
    return f.go();
  }();
  return run;
}

// The configured gradients (per unit of VARtg per second).
double configured(const char* key) {
  LifeFolder f("qtx_life_config");
  return config_value(f.config(), key);
}

// Run 1: from Stop with an active-power set-point of half the rating.
// The DC link charges from its source through the pre-charge path, the
// chart passes each state with the chart's waits, the main switch closes,
// the DC breakers close on connection, and the active power (exported:
// negative into the unit) ramps at WGra x VARtg per second to the
// set-point and holds it.
TEST(QtxLife, StartsFromStopChargesConnectsAndRampsToItsSetPoint) {
  const CaseRun& r = composed_run();
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(std::lround(kEnd / kLifePrint)) + 1);
  const double wgra = configured("WGra");
  const double psp = kP1 * kWRtg;  // kW
  // The DC link stands at its source's voltage before the start-up time
  // (the pre-charge breakers closed, no load).
  const auto* before = r.at(1.0);
  ASSERT_NE(before, nullptr);
  EXPECT_EQ(ch(*before, kOpenP), 0.0);
  EXPECT_NEAR(ch(*before, kVdc), kDcSource, 0.01 * kDcSource);
  EXPECT_NEAR(ch(*before, kVin), kDcSource, 0.01 * kDcSource);

  // The chart's way from Stop to feed-in, in order: GriWait (83) leaves
  // for the start check (84) only with the grid loop locked, the charge
  // switch's release (88) for Connect (89) only with the inverter loop
  // locked.
  const std::vector<double> seq = codes(r, 0.0, kStep);
  {
    auto it = seq.begin();
    for (const double c : kStartCodes) {
      it = std::find(it, seq.end(), c);
      ASSERT_NE(it, seq.end()) << "code " << c << " missing or out of order in " << show(seq);
    }
  }
  EXPECT_EQ(seq.back(), kFeeding) << show(seq);
  // Each wait within a task-1 period (1 ms) and a print step.
  for (const Wait& w : kWaits) {
    const double t_from = first_time(r, kCode, w.from), t_to = first_time(r, kCode, w.to, t_from);
    ASSERT_GT(t_from, 0.0) << w.from;
    ASSERT_GT(t_to, 0.0) << w.to;
    EXPECT_NEAR((t_to - t_from) * 1000.0, w.ms, 1.0 + kLifePrint * 1000.0) << w.from << " -> " << w.to;
  }
  // The main switch A is open until the switch-close wait (87) and closed
  // from the charge switch's release (88) on; the main DC breakers close
  // when the unit connects and stay closed while it feeds.
  const double t87 = first_time(r, kCode, 87), t88 = first_time(r, kCode, 88), t93 = first_time(r, kCode, 93);
  const double t97 = first_time(r, kCode, kFeeding);
  EXPECT_EQ(ch(*r.at(t87 - 0.01), kOpenA), 1.0);
  EXPECT_EQ(first_when(r, t88, [](const auto& row) { return ch(row, kOpenA) != 0.0; }), -1.0);
  EXPECT_EQ(ch(*r.at(t93 - 0.01), kOpenR), 1.0);
  EXPECT_EQ(first_when(r, t97 + 0.01, [](const auto& row) { return ch(row, kOpenR) != 0.0; }), -1.0);
  // The model reports its rating while it feeds and takes the set-point.
  EXPECT_NEAR(ch(*r.at(t97 + 0.1), kWRtgOut), kWRtg, 1e-9);
  EXPECT_NEAR(ch(*r.at(t97 + 0.1), kPsp), psp, 1e-3);

  // The ramp: the time from a half to nine tenths of the set-point gives
  // its rate, WGra x VARtg per second, within 5 % (the measured power at
  // the grid terminals follows the ramped set-point through the current
  // control, which catches up with the ramp in its first third).
  const double t50 = first_when(r, t97, [&](const auto& row) { return -ch(row, kP) * 1000.0 >= 0.5 * psp; });
  const double t90 = first_when(r, t97, [&](const auto& row) { return -ch(row, kP) * 1000.0 >= 0.9 * psp; });
  ASSERT_GT(t50, 0.0);
  ASSERT_GT(t90, t50);
  const double rate = 0.4 * psp / (t90 - t50);  // kW/s
  EXPECT_NEAR(rate, wgra * kVARtg, 0.05 * wgra * kVARtg) << "t50 " << t50 << " t90 " << t90;
  // It holds the set-point within 1 % over the last second before the step.
  for (const auto& row : r.rows) {
    if (row[0] >= kStep - 1.0 && row[0] < kStep) {
      ASSERT_NEAR(-ch(row, kP) * 1000.0, psp, 0.01 * psp) << row[0];
    }
  }
}

// The mean of a channel over [t0, t1].
double mean(const CaseRun& r, int c, double t0, double t1) {
  double sum = 0.0;
  int n = 0;
  for (const auto& row : r.rows)
    if (row[0] >= t0 && row[0] <= t1) sum += ch(row, c), ++n;
  return n > 0 ? sum / n : NAN;
}

// Run 2: a step of the active-power set-point from 0.5 to 0.8 of WRtg and a
// reactive set-point of 0.3 of VArRtg. Neither power runs ahead of its
// configured ramp (WGra, VArGra x VARtg per second), the active power rises
// at its ramp, and both settle within 1 % of their set-points.
TEST(QtxLife, ActiveAndReactiveSetPointStepsFollowTheirRampsAndSettle) {
  const CaseRun& r = composed_run();
  ASSERT_EQ(r.status, 0) << r.console;
  ASSERT_GT(r.rows.back()[0], kEnd - kLifePrint);
  const double wgra = configured("WGra"), vargra = configured("VArGra");
  const double p0 = kP1 * kWRtg, p1 = kP2 * kWRtg, q1 = kQ2 * kVArRtg;  // kW, kvar
  const auto* before = r.at(kStep - kLifePrint);
  ASSERT_NE(before, nullptr);
  const double q0 = -ch(*before, kQ) * 1000.0;
  // The set-points reach the model.
  const auto* after = r.at(kStep + 0.1);
  ASSERT_NE(after, nullptr);
  EXPECT_NEAR(ch(*after, kPsp), p1, 1e-3);
  EXPECT_NEAR(ch(*after, kQsp), q1, 1e-3);
  EXPECT_EQ(ch(*after, kCode), kFeeding);
  // Neither runs ahead of its ramp by more than 50 ms of it (the control's
  // transient).
  for (const auto& row : r.rows) {
    if (row[0] < kStep) continue;
    const double dt = row[0] - kStep;
    ASSERT_LE(-ch(row, kP) * 1000.0 - p0, wgra * kVARtg * (dt + 0.05)) << row[0];
    ASSERT_LE(-ch(row, kQ) * 1000.0 - q0, vargra * kVARtg * (dt + 0.05)) << row[0];
  }
  // Both rise with their ramps: each reaches half and nine tenths of its
  // step when its ramp does, the active power within 25 ms (the meter's
  // 20 ms window and a print step), the reactive one within 30 ms (it
  // trails the active one by some 15 ms through the current control). The
  // reactive power at the grid terminals is the set-point:
  // the filter capacitors are in the circuit whenever breaker D is, as the
  // controller's capacitor-current compensation takes them.
  const double q_grid = q1;
  struct Ramp {
    int channel;
    double from, to, t_ramp, tol;
  } const ramps[] = {{kP, p0, p1, (p1 - p0) / (wgra * kVARtg), 0.025}, {kQ, q0, q_grid, q1 / (vargra * kVARtg), 0.030}};
  for (const Ramp& m : ramps) {
    for (const double frac : {0.5, 0.9}) {
      const double level = m.from + frac * (m.to - m.from);
      const double t = first_when(r, kStep, [&](const auto& row) { return -ch(row, m.channel) * 1000.0 >= level; });
      ASSERT_GT(t, 0.0) << m.channel << " " << frac;
      EXPECT_NEAR(t - kStep, frac * m.t_ramp, m.tol) << m.channel << " " << frac;
    }
  }
  // Both settle: over the last second within 1 % of the set-points, with
  // breaker D's pre-charge contact (group C) open.
  for (const auto& row : r.rows) {
    if (row[0] < kEnd - 1.0) continue;
    ASSERT_NEAR(-ch(row, kP) * 1000.0, p1, 0.01 * p1) << row[0];
    ASSERT_NEAR(-ch(row, kQ) * 1000.0, q_grid, 0.01 * q1) << row[0];
    ASSERT_EQ(ch(row, kOpenC), 1.0) << row[0];
  }
}

// Volt-var: the voltage-dependent reactive power (GriMng_InvVArMod
// GRIMNG_INVVARMOD_VARCTLVOL) with the characteristic in its gradient form
// set by the run's configuration: no reactive power between
// VArCtlVol_LoVolRef1HiVolRef1 and VArCtlVol_HiVolRef2 (the gradient
// VArCtlVol_HiGra1 of 0), then VArCtlVol_HiGra2 per unit of VARtg (the
// characteristic's reference power) per unit of voltage up to
// VArCtlVol_HiVolRef3, absorbing above the nominal voltage. At half the
// rated power the grid's source steps to 1.05 pu: once the set-point
// filter (0.5 s) has settled, the unit's reactive power at the grid
// terminals is the characteristic's at the filter bus's voltage, within
// 1 % of VARtg.
TEST(QtxLife, VoltVarAtOnePointZeroFiveGivesTheCharacteristicsReactivePower) {
  LifeFolder f("qtx_life_voltvar");
  std::ofstream(f.config(), std::ios::app)
      << "GriMng_InvVArMod GRIMNG_INVVARMOD_VARCTLVOL\n"
         "VArCtlVol_LoVolRef1HiVolRef1 1.0\nVArCtlVol_HiVolRef2 1.02\nVArCtlVol_HiVolRef3 1.08\n"
         "VArCtlVol_HiGra1 0.0\nVArCtlVol_HiGra2 5.0\n";
  constexpr double tV = 6.0, tEnd = 9.0;
  f.events("0 P 0.5\n" + std::to_string(tV) + " V 1.05\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  EXPECT_TRUE(r.console.find("GriMng_InvVArMod: GRIMNG_INVVARMOD_VARCTLVOL") != std::string::npos) << r.console;
  const double v1 = config_value(f.config(), "VArCtlVol_LoVolRef1HiVolRef1");
  const double vh2 = config_value(f.config(), "VArCtlVol_HiVolRef2"), vh3 = config_value(f.config(), "VArCtlVol_HiVolRef3");
  const double g1 = config_value(f.config(), "VArCtlVol_HiGra1"), g2 = config_value(f.config(), "VArCtlVol_HiGra2");
  // The characteristic (per unit of VARtg; the reference voltage is the
  // rated 1.0): GH2 = (V1 - VH2) g1 at VH2, GH3 = (VH2 - VH3) g2 + GH2 at VH3.
  const double gh2 = (v1 - vh2) * g1, gh3 = (vh2 - vh3) * g2 + gh2;
  const auto curve = [&](double u) {
    if (u <= v1) return 0.0;
    if (u <= vh2) return gh2 * (u - v1) / (vh2 - v1);
    if (u <= vh3) return gh2 + (gh3 - gh2) * (u - vh2) / (vh3 - vh2);
    return gh3;
  };
  // Before the step, at the rated voltage, the dead band: no reactive
  // power.
  const double u0 = mean(r, kVbus, tV - 0.5, tV);
  ASSERT_LT(u0, vh2);
  EXPECT_NEAR(-mean(r, kQ, tV - 0.5, tV) * 1000.0, kVARtg * curve(u0), 0.01 * kVARtg);
  // After it.
  const double u = mean(r, kVbus, tEnd - 0.5, tEnd);
  ASSERT_GT(u, vh2);
  ASSERT_LT(u, vh3);
  const double q_curve = kVARtg * curve(u);  // kvar, delivered (negative: absorbed)
  EXPECT_LT(q_curve, -0.05 * kVARtg);
  EXPECT_NEAR(-mean(r, kQ, tEnd - 0.5, tEnd) * 1000.0, q_curve, 0.01 * kVARtg) << "u " << u;
  // The active power stays at its set-point.
  EXPECT_NEAR(-mean(r, kP, tEnd - 0.5, tEnd) * 1000.0, 0.5 * kWRtg, 0.01 * 0.5 * kWRtg);
}

// Run 6: a stop command while feeding. The case's entry carries a stop
// only as the external operating command, which the controller takes under
// INVCTLMOD_BAT with UseQTSOpCmd: the command code 21416 feeds (operating
// command 17 without a qualifier), 381 stops (operating command 1). At
// half the rated power the stop reaches the chart within two periods and
// enters RampDown (status 9): the power scale falls to its floor in the
// first period, so the power falls below 1 % of the rating; RampDown ends,
// before its 5000 ms, once the active power is below 1 % and the grid
// current below 2 % of its peak rating (the controller's current: the
// terminals' apparent power), and Shutdown
// (status 10) opens the main switch A at once and the DC breakers soon
// after.
TEST(QtxLife, AStopWhileFeedingRampsDownThenShutsDownAndOpensTheBreaker) {
  LifeFolder f("qtx_life_stop");
  std::ofstream(f.config(), std::ios::app) << "InvCtlMod INVCTLMOD_BAT\nUseQTSOpCmd 1\n";
  constexpr double tStop = 5.0, tEnd = 8.0;
  f.events("0 P 0.5\n0 CMD 21416\n" + std::to_string(tStop) + " CMD 381\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  constexpr double kRampDown = 9, kShutdown = 10;
  // It feeds its set-point before the stop.
  ASSERT_EQ(ch(*r.at(tStop - kLifePrint), kOpenA), 0.0);
  EXPECT_NEAR(-mean(r, kP, tStop - 0.5, tStop - kLifePrint) * 1000.0, 0.5 * kWRtg, 0.01 * 0.5 * kWRtg);
  const double ramp = first_time(r, kCode, kRampDown, tStop);
  ASSERT_GT(ramp, 0.0) << show(codes(r, 0.0, tEnd));
  EXPECT_LE(ramp - tStop, 0.002 + 0.5 * kLifePrint);
  const double shut = first_time(r, kCode, kShutdown, ramp);
  ASSERT_GT(shut, ramp) << show(codes(r, 0.0, tEnd));
  EXPECT_LT(shut - ramp, 5.0);
  for (const auto& row : r.rows) {
    if (row[0] >= ramp && row[0] < shut) {
      ASSERT_EQ(ch(row, kCode), kRampDown) << row[0];
      ASSERT_EQ(ch(row, kOpenA), 0.0) << row[0];
    }
  }
  // At RampDown's end the end values hold, the current within 20 % (the
  // terminals' meter averages over 20 ms of a falling current).
  const auto* last = r.at(shut - kLifePrint);
  ASSERT_NE(last, nullptr);
  const double p_end = -ch(*last, kP) * 1000.0, u = ch(*last, kVbus);
  const double q_ctl = -ch(*last, kQ) * 1000.0;
  EXPECT_LT(p_end, 0.01 * kVARtg);
  const double s_end = 0.02 * 1.5 * (u * 630.0 * std::sqrt(2.0 / 3.0)) * (std::sqrt(2.0) * kAmpRtg) / 1000.0;
  EXPECT_LT(std::hypot(p_end, q_ctl), 1.2 * s_end);
  // The power fell below 1 % of the rating in RampDown.
  const double low = first_when(r, ramp, [](const auto& row) { return std::fabs(ch(row, kP)) * 1000.0 < 0.01 * kWRtg; });
  ASSERT_GT(low, ramp);
  EXPECT_LT(low, shut);
  // Shutdown opens the main switch in its first period, the DC breakers
  // within ten (its feedback wait).
  EXPECT_EQ(first_when(r, shut, [](const auto& row) { return ch(row, kOpenA) == 1.0; }), shut);
  EXPECT_LE(first_when(r, shut, [](const auto& row) { return ch(row, kOpenR) == 1.0; }) - shut, 0.010);
}

// A DC source connected the wrong way round (-1.3 kV at the DC input):
// task 2's negative DC voltage monitor (the DC input below -50 V for 200 of
// its 10 ms steps) sets the reversed-polarity flag, and the error chart
// takes the unit from its start into Fault (7) with the cause "DC voltage
// Plus <--> Minus" in the log; the main DC breakers never close.
TEST(QtxLife, AReversedDcSourceFaultsWithItsCause) {
  LifeFolder f("qtx_life_dc_reversed");
  ASSERT_TRUE(replace_in(f.run + "/QTxxxx.dta", " 5 15 RE 0.025 1.3", " 5 15 RE 0.025 -1.3"));
  f.events("0 P 0.5\n");
  f.finish_at(3.0);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  // The DC input at the reversed source's voltage, less its drop: the
  // pre-charge path feeds the link through the bridge's diodes.
  EXPECT_LT(ch(*r.at(1.0), kVin), -0.95 * kDcSource);
  const double fault = first_time(r, kCode, 7);
  ASSERT_GT(fault, 0.0) << show(codes(r, 0.0, 3.0));
  // 200 task-2 steps of 10 ms after the input went negative at the start.
  EXPECT_GT(fault, 2.0);
  EXPECT_LT(fault, 2.2);
  EXPECT_EQ(first_time(r, kCode, kFeeding), -1.0);
  EXPECT_EQ(first_when(r, 0.0, [](const auto& row) { return ch(row, kOpenR) == 0.0; }), -1.0);
  EXPECT_NE(r.console.find("!! Inverter fault !!\n!! DC voltage Plus <--> Minus!!\n"), std::string::npos) << r.console;
}

}  // namespace
}  // namespace korva::lifetest
