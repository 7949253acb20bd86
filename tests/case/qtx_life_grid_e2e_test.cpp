// The life case's inverter through the grid's events (tests/cases/qtx_life):
// a frequency rise, a voltage dip and an over-voltage, and the restart after
// a trip of each kind (the grid's and the DC source's), each driven only by
// the grid source, the DC source's voltage and the controller's inputs. The expected figures come
// from the grid-code set of the case (set 9, "50Hz", the DE BDEW values,
// which the configuration file does not change), the model code's ratings
// and the network of the case (Grid.dta).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <ostream>
#include <string>
#include <vector>

#include "qtx_life_support.hpp"

namespace korva::lifetest {
namespace {

// Model code 16641 (0x4101): rated power and current, rated voltage.
constexpr double kWRtg = 4200.0;   // kW
constexpr double kAmpRtg = 3899.0;  // A
constexpr double kVArRtg = 2520.0;  // kvar
constexpr double kVolRtg = 630.0;  // V, line to line
// Grid-code set 9: the frequency-watt curve from WCtlHz_Hz1 with the
// gradient WCtlHz_HzGra1 (per unit of the power at activation per Hz).
constexpr double kHz1 = 50.2, kHzGra1 = 0.4;
// Its ride-through: the dip curve's gradient Frt_LoGra1 from
// Frt_LoVolRef1 = 1, and the low ending's wait Frt_WaitTmLo.
constexpr double kLoGra1 = 2.0, kWaitLo = 0.5;
// Its first over-voltage stage VCtl_Hi1Lim for VCtl_Hi1LimTm (ms; the set's
// VCtl_CorrFac 1 and VCtl_CorrTm 0 leave it).
constexpr double kHi1Lim = 1.15, kHi1Tm = 100.0;
// The grid of the case (Grid.dta): a stiff 33 kV source behind 0.1 mohm and
// the unit transformer, 4.2 MVA, 33 kV / 0.63 kV (the LV side at the
// model code's rated voltage), 6 % short-circuit impedance at X/R = 10.
constexpr double kSrcKv = 33.0, kSrcOhm = 0.0001;
constexpr double kTrfMva = 4.2, kTrfLvKv = 0.63, kTrfZ = 0.06, kTrfXr = 10.0;
// Per phase on the LV side: the transformer's z V^2 / S split by its X/R,
// and the source's resistance through the square of the ratio.
std::complex<double> grid_impedance() {
  const double z = kTrfZ * kTrfLvKv * kTrfLvKv / kTrfMva;  // ohm
  const double r = z / std::sqrt(1.0 + kTrfXr * kTrfXr);
  const double ratio = kTrfLvKv / kSrcKv;
  return {r + kSrcOhm * ratio * ratio, kTrfXr * r};
}
const std::complex<double> kZGrid = grid_impedance();

constexpr double kFeeding = 97, kFeedHold = 99, kFault = 7, kFaultReset = 8, kSelection = 95;
// The stack selection's release band (Hw_Const18, V) and its time-out
// (StkSelTmLim, s).
constexpr double kReleaseBand = 15.0, kSelTm = 2.0;

double mean(const CaseRun& r, int c, double t0, double t1) {
  double s = 0.0;
  int n = 0;
  for (const auto& row : r.rows)
    if (row[0] >= t0 && row[0] <= t1) s += ch(row, c), ++n;
  EXPECT_GT(n, 0) << t0 << " .. " << t1;
  return n > 0 ? s / n : NAN;
}

// The exported active power (kW) from the channel counted into the unit.
double p_out(const CaseRun& r, double t0, double t1) { return -1000.0 * mean(r, kP, t0, t1); }

// The voltage at the unit's grid terminals (per unit of the rated line
// voltage) from the source's voltage (per unit of its rated 33 kV, so per
// unit of the 0.63 kV at the transformer's rated ratio) and the power the
// unit exports through the grid's impedance: V = E + Z I with
// 3 V conj(I) = S.
double terminal_pu(double e_pu, double p_mw, double q_mvar) {
  static_assert(kTrfLvKv * 1000.0 == kVolRtg);
  const std::complex<double> e(e_pu * kTrfLvKv * 1000.0 / std::sqrt(3.0), 0.0), s(-p_mw * 1e6, -q_mvar * 1e6);
  std::complex<double> v = e;
  for (int k = 0; k < 50; ++k) v = e + kZGrid * std::conj(s / (3.0 * v));
  return std::abs(v) * std::sqrt(3.0) / kVolRtg;
}

// Runs 3 and 4 in one run. At half the rated power the grid's frequency
// rises at 2 Hz/s to 50.4 Hz, then to 50.6 Hz, and falls back to 50 Hz;
// the frequency-watt function, activated above WCtlHz_Hz1, holds the power
// at the power it found on activation less the gradient times the
// frequency above WCtlHz_Hz1, and frees it when the frequency is back.
// Then the grid's voltage dips to 0.5 for 150 ms: the unit rides through
// (feed hold, no trip, the main switch closed), exports the reactive
// current of the dip curve and feeds its power again after the low
// ending's wait.
TEST(QtxLifeGrid, FrequencyWattThenARideThroughADip) {
  LifeFolder f("qtx_life_grid");
  constexpr double tF = 6.0, tF2 = 7.5, tBack = 9.0, tDip = 11.0, tDipEnd = 11.15, tEnd = 13.0;
  f.events("0 P 0.5\n" + std::to_string(tF) + " F 50.4 0.2\n" + std::to_string(tF2) + " F 50.6 0.2\n" +
           std::to_string(tBack) + " F 50.0 0.3\n" + std::to_string(tDip) + " V 0.5\n" + std::to_string(tDipEnd) +
           " V 1.0\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  ASSERT_EQ(r.rows.size(), static_cast<std::size_t>(std::lround(tEnd / kLifePrint)) + 1);
  ASSERT_GT(first_time(r, kCode, kFeeding), 0.0);
  ASSERT_LT(first_time(r, kCode, kFeeding), tF - 2.0);
  // Nothing trips and the main switch stays closed from feed-in on.
  const double t97 = first_time(r, kCode, kFeeding);
  EXPECT_EQ(first_time(r, kCode, kFault, t97), -1.0);
  EXPECT_EQ(first_when(r, t97, [](const auto& row) { return ch(row, kOpenA) != 0.0; }), -1.0);

  // Run 3. The function takes the power it measures in the step in which
  // the grid frequency, filtered with its 0.1 s (GriMng_HzFilTm), passes
  // WCtlHz_Hz1: on the ramp of 2 Hz/s from 50 Hz that is 0.1 s after the
  // ramp reaches it, a little less (the ramp ends at 50.4 Hz after 0.2 s).
  const double t_act = tF + (kHz1 - 50.0) / 2.0 + 0.1;
  const double p0 = p_out(r, t_act - 0.02, t_act + 0.02);
  EXPECT_NEAR(p0, 0.5 * kWRtg, 0.02 * 0.5 * kWRtg);
  struct Plateau {
    double hz, t0, t1;
  } plateaus[] = {{50.4, tF2 - 0.3, tF2}, {50.6, tBack - 0.3, tBack}};
  for (const Plateau& pl : plateaus) {
    const double want = p0 * (1.0 - kHzGra1 * (pl.hz - kHz1));
    EXPECT_NEAR(p_out(r, pl.t0, pl.t1), want, 0.02 * want) << pl.hz << " Hz";
  }
  // The grid terminals' voltage from the network: at the transformer's
  // rated ratio before the unit draws any current (until the start check),
  // and while it feeds before the rise the transformer's figure for the
  // power that the terminals carry (within 0.1 % of the rated voltage: the
  // rise itself is a few tenths of a per cent; measured 0.03 % apart).
  const double t84 = first_time(r, kCode, 84);
  ASSERT_GT(t84, 0.05);
  for (const auto& row : r.rows)
    if (row[0] >= 0.05 && row[0] < t84) {
      ASSERT_NEAR(ch(row, kVterm), 1.0, 1e-4) << row[0];
    }
  {
    const double t0 = tF - 0.5, t1 = tF;
    const double want = terminal_pu(1.0, mean(r, kPterm, t0, t1), mean(r, kQterm, t0, t1));
    EXPECT_GT(want, 1.0);
    EXPECT_NEAR(mean(r, kVterm, t0, t1), want, 1e-3);
  }
  // Back at 50 Hz the function ends and the power returns to its set-point.
  EXPECT_NEAR(p_out(r, tDip - 0.3, tDip), 0.5 * kWRtg, 0.02 * 0.5 * kWRtg);

  // Run 4. The ride-through holds the feed within 10 ms of the dip's start
  // and through it.
  const double hold = first_time(r, kCode, kFeedHold, tDip);
  ASSERT_GT(hold, 0.0);
  EXPECT_LE(hold - tDip, 0.010);
  for (const auto& row : r.rows)
    if (row[0] >= hold && row[0] < tDipEnd + kWaitLo) {
      ASSERT_EQ(ch(row, kCode), kFeedHold) << row[0];
    }
  // The reactive current at the dip's end: the dip curve gives Frt_LoGra1
  // times the dip below Frt_LoVolRef1 (1.0) of the rated current (an rms
  // current), so sqrt 2 times that of the rated current as the amplitude of
  // the q current, limited to the rated current's amplitude; the unit's
  // terminal voltage follows from the source's 0.5 and the exported power
  // through the grid's impedance. The network's reactive power then is
  // 1.5 x the phase peak voltage x that current. The current set-points
  // follow the curve at once, and the current loop (the configuration's
  // model of the path from the bridge to the filter bus with its integral
  // gain; the filter capacitors' current compensated) gives the q current
  // within 5 % by the dip's end, 150 ms on.
  const double pd = mean(r, kP, tDipEnd - 0.02, tDipEnd - 0.001), qd = mean(r, kQ, tDipEnd - 0.02, tDipEnd - 0.001);
  const double u = terminal_pu(0.5, pd, qd);
  // The capacitive current raises the terminal above the source's 0.5, by
  // no more than the transformer's short-circuit impedance at the current
  // limit (sqrt 2 rated); the network's terminal voltage is the one the
  // transformer's data give for the power at the terminals, within 0.2 %
  // of the rated voltage (some 6 % of the rise).
  EXPECT_GT(u, 0.5);
  EXPECT_LT(u, 0.5 + kTrfZ * std::sqrt(2.0));
  {
    const double t0 = tDipEnd - 0.02, t1 = tDipEnd - 0.001;
    EXPECT_NEAR(mean(r, kVterm, t0, t1), terminal_pu(0.5, mean(r, kPterm, t0, t1), mean(r, kQterm, t0, t1)), 2e-3);
  }
  const double iq = std::min(kLoGra1 * (1.0 - u), 1.0) * std::sqrt(2.0) * kAmpRtg;
  const double q_want = 1.5 * (u * kVolRtg * std::sqrt(2.0 / 3.0)) * iq * 1e-6;  // Mvar exported
  EXPECT_LT(-qd, 1.02 * q_want) << "u " << u;
  EXPECT_GT(-qd, 0.95 * q_want) << "u " << u;
  // After the dip the low ending lasts Frt_WaitTmLo, then the unit feeds
  // again (within 20 ms: the detection of the voltage's return) and its
  // power is back at its set-point within 2 % 1.8 s after the dip.
  const double back = first_time(r, kCode, kFeeding, tDipEnd);
  EXPECT_NEAR(back - tDipEnd, kWaitLo, 0.02);
  EXPECT_NEAR(p_out(r, tEnd - 0.05, tEnd), 0.5 * kWRtg, 0.02 * 0.5 * kWRtg);
}

// Run 5. At half the rated power an over-voltage of 1.18 (above the
// first stage's 1.15, below the second's 1.2) for less than the stage's time
// rides through; for longer it trips in the step in which it has lasted the
// stage's time as the fundamental estimate of the terminal voltage sees it
// (within 40 ms of the source's step: the estimate's rise through 1.15).
// The trip opens the DC breakers and the main switch (at the current's next
// zero, within half a period), the chart waits in Fault until the
// acknowledgement input changes, then resets for 90 ms, starts again from
// Init, waits the connect wait's restart delay (2000 ms for the restart time
// RecoTmLim of 0) and connects. (The trip leaves the isolated DC link above
// its source, some 1.40 kV; by the acknowledgement it has fallen below the
// source's 1.3 kV again.) The stack selection (95) then raises the link
// into the band (Hw_Const18, 15 V) of the DC input, releases the stack and
// the unit feeds its set-point again.
TEST(QtxLifeGrid, AnOverVoltageTripsInTheStagesTimeAndIsAcknowledged) {
  LifeFolder f("qtx_life_ov");
  constexpr double p_pu = 0.5, tShort = 6.0, tLong = 7.0, tAck = 8.5, tEnd = 14.5;
  const double v_hi = 1.18;
  ASSERT_GT(v_hi, kHi1Lim);
  f.events("0 P " + std::to_string(p_pu) + "\n" + std::to_string(tShort) + " V " + std::to_string(v_hi) + "\n" +
           std::to_string(tShort + 0.001 * kHi1Tm - 0.010) + " V 1.0\n" + std::to_string(tLong) + " V " +
           std::to_string(v_hi) + "\n" + std::to_string(tLong + 0.3) + " V 1.0\n" + std::to_string(tAck) +
           " ACK 1\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double t97 = first_time(r, kCode, kFeeding);
  ASSERT_GT(t97, 0.0);
  ASSERT_LT(t97, tShort);
  // The short one rides through.
  EXPECT_EQ(first_time(r, kCode, kFault, t97), first_time(r, kCode, kFault, tLong));
  EXPECT_GT(first_time(r, kCode, kFeedHold, tShort), 0.0);
  EXPECT_EQ(first_when(r, t97, [&](const auto& row) { return row[0] < tLong && ch(row, kOpenA) != 0.0; }), -1.0);
  // The long one trips.
  const double trip = first_time(r, kCode, kFault, tLong);
  ASSERT_GT(trip, 0.0);
  EXPECT_GE((trip - tLong) * 1000.0, kHi1Tm);
  EXPECT_LE((trip - tLong) * 1000.0, kHi1Tm + 40.0);
  const auto* tripped = r.at(trip + 0.010 + 2.0 * kLifePrint);
  ASSERT_NE(tripped, nullptr);
  EXPECT_EQ(ch(*tripped, kOpenA), 1.0);
  EXPECT_EQ(ch(*tripped, kOpenR), 1.0);
  for (const auto& row : r.rows)
    if (row[0] >= trip && row[0] < tAck) {
      ASSERT_EQ(ch(row, kCode), kFault) << row[0];
    }
  // The trip leaves the link above the DC source (QTxxxx.dta: 1.3 kV), and
  // by the acknowledgement it is below it again.
  double vdc_max = 0.0;
  for (const auto& row : r.rows)
    if (row[0] >= trip && row[0] < tAck) vdc_max = std::max(vdc_max, ch(row, kVdc));
  EXPECT_GT(vdc_max, 1.3);
  EXPECT_LT(ch(*r.at(tAck), kVdc), 1.3);
  // The acknowledgement: the reset within 2 ms of the input's change, 90 ms
  // of it, then the start from Init again to feed-in.
  const double reset = first_time(r, kCode, kFaultReset, tAck);
  ASSERT_GT(reset, 0.0);
  EXPECT_LE(reset - tAck, 0.002 + 0.5 * kLifePrint);
  const double init = first_time(r, kCode, 6, reset);
  EXPECT_NEAR((init - reset) * 1000.0, 90.0, 1.0);
  const double t95 = first_time(r, kCode, kSelection, init);
  ASSERT_GT(t95, 0.0);
  const std::vector<double> seq = codes(r, init, tEnd);
  const std::vector<double> want = {6, 83, 84, 87, 88, 89, 90, 92, 93, 94, 95, kFeeding};
  EXPECT_EQ(seq, want) << show(seq);
  const double t90 = first_time(r, kCode, 90, init), t92 = first_time(r, kCode, 92, t90);
  EXPECT_NEAR((t92 - t90) * 1000.0, 2000.0, 1.0 + kLifePrint * 1000.0);
  const double again = first_time(r, kCode, kFeeding, t92);
  ASSERT_GT(again, 0.0);
  EXPECT_EQ(first_when(r, again + 0.001, [](const auto& row) { return ch(row, kOpenA) != 0.0 || ch(row, kOpenR) != 0.0; }),
            -1.0);
  EXPECT_NEAR(p_out(r, tEnd - 0.05, tEnd), p_pu * kWRtg, 0.02 * p_pu * kWRtg);
}

// A trip of each kind while feeding at 0.7 of the rated power, each
// acknowledged once: swells to 1.25 (above the second stage) and to 1.18
// (above the first, for longer than its time), a long dip to 0.25 that
// trips on the second under-voltage stage (VCtl_Lo2Lim 0.3 for 800 ms), the
// DC source shorted (its 0.025 ohm across the DC input) and restored, and
// the DC source reversed and corrected. Each trip opens the DC breakers R
// and Q and leaves the isolated link away from its source: a few tens of
// volts below it after a grid trip, near 0 V after a DC fault.
//
// After the acknowledgement the chart starts again: the start check charges
// an empty link from the grid (charge switch B, through its resistors and
// the bridge's diodes, to the AC side's line-to-line peak) before breaker
// group D closes, and the stack selection (95) holds the bridge on the
// isolated link's set-point, which it ramps at DcVolSptStep (0.05 V/ms) up
// to the DC input, until the link lies within the release band
// (Hw_Const18, 15 V) of the input; then R closes and the unit feeds (97).
// Within 20 s of the acknowledgement the unit feeds with R closed; while R
// is open no more than 50 kW flows into the unit through its main switch
// (the filter capacitors' charge as A closes and the link's charging
// current), the link never runs ahead of the set-point's ramp (beyond the
// lift of the pulses' first milliseconds), and after a
// grid trip it stays above 1.0 kV (after a DC fault the charge from the
// grid brings it to some 0.9 kV, from where it only rises); from the
// acknowledgement to 1 s after feed-in the DC current stays within 1.5
// times its value before the trip.
struct TripKind {
  const char* name;
  std::string events;  // after "0 P 0.7"
  double tTrip;        // the event that trips
  double tAck, tEnd;
  bool dcFault;  // the link is empty after the trip
};

std::ostream& operator<<(std::ostream& o, const TripKind& k) { return o << k.name; }

class QtxLifeGridRestart : public ::testing::TestWithParam<TripKind> {};

TEST_P(QtxLifeGridRestart, OneAcknowledgementBringsTheUnitBackToFeedIn) {
  const TripKind& k = GetParam();
  // The filter capacitors' charge as the main switch closes (some 30 kW for
  // a millisecond) and the link's charging current (at most 0.5 % of the
  // rated peak current, 21 kW): far below a bridge that feeds or charges
  // the link freely (1.5 MW).
  constexpr double kOpenRKw = 50.0;
  // The stack selection's ramp (DcVolSptStep, V per ms).
  constexpr double kRamp = 0.05;
  LifeFolder f("qtx_life_restart");
  f.events("0 P 0.7\n" + k.events + std::to_string(k.tAck) + " ACK 1\n");
  f.finish_at(k.tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double t97 = first_time(r, kCode, kFeeding);
  ASSERT_GT(t97, 0.0);
  ASSERT_LT(t97, k.tTrip);
  const double idc0 = mean(r, kIdc, k.tTrip - 0.2, k.tTrip);
  ASSERT_GT(idc0, 1.0);  // kA
  const double trip = first_time(r, kCode, kFault, t97);
  ASSERT_GT(trip, k.tTrip);
  ASSERT_LT(trip, k.tAck);
  const double reset = first_time(r, kCode, kFaultReset, k.tAck);
  ASSERT_GT(reset, 0.0);
  // Feed-in again within 20 s, with R closed from before it.
  const double fed = first_time(r, kCode, kFeeding, reset);
  ASSERT_GT(fed, 0.0) << show(codes(r, reset, k.tEnd)) << r.console;
  EXPECT_LE(fed - k.tAck, 20.0);
  EXPECT_EQ(first_time(r, kCode, kFault, reset), -1.0) << show(codes(r, reset, k.tEnd));
  const double closed = first_when(r, reset, [](const auto& row) { return ch(row, kOpenR) == 0.0; });
  ASSERT_GT(closed, 0.0);
  EXPECT_LT(closed, fed);
  EXPECT_EQ(first_when(r, closed, [&](const auto& row) { return row[0] < k.tEnd && ch(row, kOpenR) != 0.0; }), -1.0);
  // The start: an empty link is charged before D closes (status 92 closes
  // it; the link then lies near the AC side's line-to-line peak).
  const std::vector<double> seq = codes(r, reset, fed);
  const bool charges = std::find(seq.begin(), seq.end(), 85.0) != seq.end();
  EXPECT_EQ(charges, k.dcFault) << show(seq);
  const double t92 = first_time(r, kCode, 92, reset);
  ASSERT_GT(t92, 0.0);
  const double vll_pk = std::sqrt(2.0) * kVolRtg * 1e-3;  // kV
  EXPECT_GT(ch(*r.at(t92), kVdc), 0.9 * vll_pk) << "the link as D closes";
  // The selection raises the link along the ramp from where it found it.
  const double sel = first_time(r, kCode, kSelection, t92);
  ASSERT_GT(sel, 0.0);
  const double v0 = ch(*r.at(sel), kVdc), vin = ch(*r.at(sel), kVin);
  // The pulses' start lifts the link by up to some 20 V within a few
  // milliseconds (the current control's first steps); from there the link
  // follows the ramp.
  constexpr double kStartLiftV = 20.0;
  const double ramp_s = std::max(0.0, (vin - v0) * 1000.0 - kReleaseBand) / kRamp * 1e-3;
  EXPECT_GE(closed - sel, ramp_s - kStartLiftV / kRamp * 1e-3) << "from " << v0 << " kV to " << vin << " kV";
  EXPECT_LE(closed - sel, ramp_s + 0.5) << "from " << v0 << " kV to " << vin << " kV";
  // Where the checks of the open DC breaker begin: at the acknowledgement,
  // after a DC fault at the end of the link's charge from the grid.
  const double from = k.dcFault ? first_time(r, kCode, 87, reset) : k.tAck;
  ASSERT_GT(from, 0.0);
  const double v_from = ch(*r.at(from), kVdc);
  if (!k.dcFault) {
    EXPECT_GT(v_from, 1.0);
  }
  double p_max = -1e9, v_min = 1e9, i_max = -1e9;
  for (const auto& row : r.rows) {
    if (row[0] < k.tAck || row[0] > fed + 1.0) continue;
    i_max = std::max(i_max, ch(row, kIdc));
    if (row[0] < from || ch(row, kOpenR) == 0.0) continue;
    p_max = std::max(p_max, 1000.0 * ch(row, kP));
    v_min = std::min(v_min, ch(row, kVdc));
    if (row[0] >= sel) {
      ASSERT_LE(ch(row, kVdc), v0 + (kRamp * (row[0] - sel) * 1000.0 + kStartLiftV + 5.0) * 1e-3)
          << "the link ahead of the ramp at " << row[0];
    }
  }
  EXPECT_LE(p_max, kOpenRKw) << "active power into the unit with R open";
  EXPECT_GE(v_min, k.dcFault ? v_from - 0.005 : 1.0) << "the link with R open";
  EXPECT_LE(i_max, 1.5 * idc0) << "the DC current against " << idc0 << " kA before the trip";
}

// The sanitizer build runs one row of each kind of trip: a swell, a stage
// and the DC source.
INSTANTIATE_TEST_SUITE_P(
    TripKinds, QtxLifeGridRestart,
    ::testing::ValuesIn(rows_of_this_build(
        std::vector<TripKind>{TripKind{"SwellTo1_25", "7 V 1.25\n7.3 V 1.0\n", 7.0, 8.5, 14.0, false},
                              TripKind{"SwellTo1_18", "7 V 1.18\n7.3 V 1.0\n", 7.0, 8.5, 14.0, false},
                              TripKind{"StageTripInALongDip", "7 V 0.25\n8 V 1.0\n", 7.0, 9.0, 13.0, false},
                              TripKind{"DcSourceShortedAndRestored", "7 VDC 0\n8.5 VDC 1.3\n", 7.0, 9.0, 21.0, true},
                              TripKind{"DcSourceReversedAndCorrected", "7 VDC -1.3\n8 VDC 1.3\n", 7.0, 9.0, 21.0, true}},
        {"SwellTo1_25", "StageTripInALongDip", "DcSourceShortedAndRestored"})),
    [](const ::testing::TestParamInfo<TripKind>& i) { return std::string(i.param.name); });

// A restart that finds the isolated link above the release band of its DC
// input (the DC source's voltage lowered to 1.2 kV after a stage trip in a
// long dip left the link at some 1.28 kV): no stack charges and nothing
// lowers the link, so the stack selection waits with the bridge blocked (no
// power through the main switch beyond the filter's, no DC current), names
// the wait in the log once after its time StkSelTmLim (2 s), and goes on
// once the link lies below the band again (the source back at 1.3 kV).
TEST(QtxLifeGrid, ARestartWaitsForALinkAboveTheBandAndSaysSo) {
  constexpr double tAck = 9.0, tBack = 15.0, tEnd = 16.0;
  LifeFolder f("qtx_life_above");
  f.events("0 P 0.7\n7 V 0.25\n8 V 1.0\n8.5 VDC 1.2\n" + std::to_string(tAck) + " ACK 1\n" + std::to_string(tBack) +
           " VDC 1.3\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double reset = first_time(r, kCode, kFaultReset, tAck);
  ASSERT_GT(reset, 0.0);
  const double sel = first_time(r, kCode, kSelection, reset);
  ASSERT_GT(sel, 0.0);
  ASSERT_LT(sel, tBack - kSelTm - 0.5);
  const auto* at = r.at(sel);
  ASSERT_NE(at, nullptr);
  EXPECT_GT((ch(*at, kVdc) - ch(*at, kVin)) * 1000.0, kReleaseBand);
  for (const auto& row : r.rows) {
    if (row[0] < sel || row[0] >= tBack) continue;
    ASSERT_EQ(ch(row, kCode), kSelection) << row[0];
    ASSERT_EQ(ch(row, kOpenR), 1.0) << row[0];
    ASSERT_LT(std::fabs(1000.0 * ch(row, kP)), 5.0) << "a modulating bridge at " << row[0];
  }
  const std::string line = "!! stack selection waits, DC link ";
  const std::size_t at_line = r.console.find(line);
  ASSERT_NE(at_line, std::string::npos) << r.console;
  EXPECT_EQ(r.console.find(line, at_line + 1), std::string::npos) << "named once";
  const std::vector<std::string> waits = casetest::lines_after(r.console, "Time: ");
  double logged = -1.0;
  for (const std::string& w : waits)
    if (w.find(line) != std::string::npos) logged = std::stod(w);
  EXPECT_NEAR(logged - sel, kSelTm, 0.002 + kLifePrint);
  EXPECT_NE(r.console.find("above the release band of the DC input 1200 V !!\n"), std::string::npos) << r.console;
  // Back below the band the bridge raises the link and the unit feeds.
  const double fed = first_time(r, kCode, kFeeding, tBack);
  ASSERT_GT(fed, 0.0) << show(codes(r, tBack, tEnd));
  EXPECT_EQ(ch(*r.at(fed), kOpenR), 0.0);
}

// A trip during a ride-through ends the ride-through's current with the
// feed: after the acknowledgement the unit starts again from its set-points.
// A grid loss of 1 s trips it in its low-voltage ride-through (the
// ride-through's reactive current at its limit), a swell to 1.25 at low
// power in its high-voltage one. The start-up time of 100 s keeps the
// pre-charge breakers P and S closed, so that the isolated link stays at
// its source and the stack selection releases the stack at once. 1 s after
// the feed-in the reactive power is that of its set-point (the set-point to
// the model, kvar exported) within 5 % of the rated power.
TEST(QtxLifeGrid, ARestartAfterATripTakesTheReactiveSetPoint) {
  constexpr double tTrip = 4.5, tAck = 6.0, tEnd = 10.0;
  struct Case {
    const char* name;
    double p_pu, q_pu, v, dur;
  } cases[] = {{"a 1 s grid loss", 0.0, 0.3, 0.0, 1.0}, {"a swell at low power", 0.2, -0.3, 1.25, 0.3}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    LifeFolder f("qtx_life_ret");
    f.events("0 STARTUP 100000\n0 P " + std::to_string(k.p_pu) + "\n0 Q " + std::to_string(k.q_pu) + "\n" +
             std::to_string(tTrip) + " V " + std::to_string(k.v) + "\n" + std::to_string(tTrip + k.dur) +
             " V 1.0\n" + std::to_string(tAck) + " ACK 1\n");
    f.finish_at(tEnd);
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    casetest::expect_no_sanitizer_report(r.console);
    const double trip = first_time(r, kCode, kFault, first_time(r, kCode, kFeeding));
    ASSERT_GT(trip, tTrip);
    ASSERT_LT(trip, tAck);
    const double again = first_time(r, kCode, kFeeding, tAck);
    ASSERT_GT(again, 0.0) << show(codes(r, tAck, tEnd));
    ASSERT_LT(again + 1.05, tEnd);
    const double t1 = again + 1.0;
    const double q_spt = -0.001 * mean(r, kQsp, t1 - 0.02, t1);  // Mvar into the unit
    EXPECT_NEAR(q_spt, -0.001 * k.q_pu * kVArRtg, 0.01 * kVArRtg * 0.001);
    EXPECT_NEAR(mean(r, kQ, t1 - 0.02, t1), q_spt, 0.05 * kWRtg * 0.001) << "at " << t1;
  }
}

// The line-to-line peak (kV) of the filter bus's voltage: the AC peak that
// the bridge forms between two phases, at most its DC-link voltage.
double ac_peak_kv(const std::vector<double>& row) { return ch(row, kVbus) * kTrfLvKv * std::sqrt(2.0); }

// Feeding at 0.7 of the rated power, the DC source (QTxxxx.dta: 1.3 kV
// behind 0.025 ohm) is shorted: the link collapses below the AC peak and
// the bridge's diodes would feed the short from the grid. The unit trips
// at once (Fault, 7), the log names the DC voltage under the fault and
// status word A shows it in bit 30; 100 ms after the short the main switch
// is open and no power flows from the grid into the terminals (the network's
// own figure, channel 24, without the meter's filter).
TEST(QtxLifeGrid, ADcShortWhileFeedingStopsTheUnitWithItsCause) {
  constexpr double tShort = 5.0, tEnd = 5.5;
  LifeFolder f("qtx_life_dcshort");
  f.events("0 P 0.7\n" + std::to_string(tShort) + " VDC 1.3\n" + std::to_string(tShort) + " VDC 0.0\n");
  f.finish_at(tEnd);
  const CaseRun r = f.go();
  ASSERT_EQ(r.status, 0) << r.console;
  casetest::expect_no_sanitizer_report(r.console);
  const double t97 = first_time(r, kCode, kFeeding);
  ASSERT_GT(t97, 0.0);
  ASSERT_LT(t97, tShort - 0.5);
  EXPECT_NEAR(p_out(r, tShort - 0.1, tShort), 0.7 * kWRtg, 0.02 * 0.7 * kWRtg);
  const double trip = first_time(r, kCode, kFault, t97);
  ASSERT_GT(trip, tShort) << show(codes(r, t97, tEnd));
  EXPECT_LT(trip, tShort + 0.1);
  EXPECT_NE(r.console.find("!! Inverter fault !!\n!! DC voltage too low while feeding !!\n"),
            std::string::npos)
      << r.console;
  const auto* after = r.at(trip + 0.002);
  ASSERT_NE(after, nullptr);
  EXPECT_NE(static_cast<uint32_t>(ch(*after, kStaA)) & (1u << 30), 0u);
  for (const auto& row : r.rows) {
    if (row[0] < tShort + 0.1) continue;
    ASSERT_EQ(ch(row, kOpenA), 1.0) << row[0];
    ASSERT_LT(std::fabs(1000.0 * ch(row, kPterm)), 1.0) << "power into the terminals at " << row[0];
  }
}

// A DC source that falls slowly from 1.3 kV to 0.3 kV: the unit stops
// feeding before its link falls below the AC line-to-line peak (faster falls by the DC
// level while feeding, in Fault; slower ones may end in Standby on their
// low power first).
TEST(QtxLifeGrid, ASlowDcFallStopsFeedingAboveTheAcPeak) {
  constexpr double tFall = 5.0;
  for (const double ramp : {4.0, 10.0}) {
    SCOPED_TRACE(ramp);
    LifeFolder f("qtx_life_dcfall");
    f.events("0 P 0.7\n" + std::to_string(tFall) + " VDC 1.3\n" + std::to_string(tFall) + " VDC 0.3 " +
             std::to_string(ramp) + "\n");
    const double tEnd = tFall + ramp + 0.5;
    f.finish_at(tEnd);
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    casetest::expect_no_sanitizer_report(r.console);
    const double t97 = first_time(r, kCode, kFeeding);
    ASSERT_GT(t97, 0.0);
    ASSERT_LT(t97, tFall);
    const double stop = first_when(r, t97, [](const auto& row) {
      return ch(row, kCode) != kFeeding && ch(row, kCode) != kFeedHold;
    });
    ASSERT_GT(stop, tFall) << show(codes(r, t97, tEnd));
    for (const auto& row : r.rows)
      if (row[0] >= t97 && row[0] < stop) {
        ASSERT_GT(ch(row, kVdc), ac_peak_kv(row)) << "feeding with the link below the AC peak at " << row[0];
      }
  }
}

}  // namespace
}  // namespace korva::lifetest
