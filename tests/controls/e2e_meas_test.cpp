// The measurement case through the real run loop: its ".out" channels
// against the closed-form steady state of the circuit, and a run continued
// from a snapshot at half time.
//
// The network's inductors follow the trapezoidal rule, whose steady state
// is exactly that of the reactance X = (2 L / DELT) tan(w DELT / 2): the
// phasors below are those of the solved circuit, not an approximation.
#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../half_time_runs.hpp"

namespace {

using namespace korva::e2e;
using cx = std::complex<double>;

constexpr double kPi = 3.141592653589793;
constexpr double kDelt = 50e-6, kPrint = 500e-6, kFinish = 0.4;
constexpr double kF = 50.0, kE = 100.0, kPhase = 0.3, kRs = 1.0, kL = 0.01, kR = 5.0;
// The lags (0.02 s, 0.01 s), the window (one period) and the scanner's
// filter have settled by then.
constexpr double kSettled = 0.2;

enum Ch { P, Q, Vll, Angle, Ia, PhIa, DcIa, kChannels };

double fold(double a) {
  a = std::fmod(a, 2 * kPi);
  if (a > kPi) a -= 2 * kPi;
  if (a <= -kPi) a += 2 * kPi;
  return a;
}

struct Steady {
  double P, Q, Vll, angle_deg, Ia_rms, ph_ia;
};

Steady steady_state() {
  const double w = 2 * kPi * kF;
  const double X = 2 * kL / kDelt * std::tan(w * kDelt / 2);
  const cx Z(kR, X);
  // E sin(wt + phase) raises node 1 behind Rs.
  const cx V = std::polar(kE, kPhase - kPi / 2) * Z / (Z + kRs);
  const cx I = V / Z;
  Steady s;
  s.P = 1.5 * std::norm(I) * kR;
  s.Q = 1.5 * std::norm(I) * X;
  s.Vll = std::sqrt(1.5) * std::abs(V);
  s.angle_deg = fold(std::arg(V)) * 180 / kPi;
  s.Ia_rms = std::abs(I) / std::sqrt(2.0);
  // The dynamics code sees the current of the step before.
  s.ph_ia = fold(std::arg(I) - w * kDelt);
  return s;
}

const HalfTimeRuns& runs() {
  static const HalfTimeRuns r = [] {
    const std::string cases = KORVA_TEST_CASES_DIR;
    Scratch s("meas_case");
    s.copy_in(cases + "/meas/meas.map " + cases + "/meas/meas_ss1.dta");
    return run_full_and_continued(KORVA_MEAS_CASE, s.dir, "meas.map", kFinish / 2, kDelt);
  }();
  return r;
}

TEST(MeasCase, RunsToTheEndWithThePointerChecksPassing) {
  const HalfTimeRuns& r = runs();
  EXPECT_EQ(r.full_status, 0) << r.full_console;
  EXPECT_EQ(r.full_console.find("Corrupt"), std::string::npos) << r.full_console;
  EXPECT_NE(r.full_console.find("Measurement case: set-up chain"), std::string::npos) << r.full_console;
  const long rows = std::lround(kFinish / kPrint) + 1;
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(rows));
  for (const auto& [step, row] : r.full) ASSERT_EQ(row.size(), static_cast<std::size_t>(kChannels)) << step;
}

TEST(MeasCase, SettledChannelsMatchTheClosedFormSteadyState) {
  const HalfTimeRuns& r = runs();
  ASSERT_FALSE(r.full.empty());
  const Steady s = steady_state();
  int checked = 0;
  for (const auto& [step, v] : r.full) {
    if (step * kDelt < kSettled) continue;
    ++checked;
    EXPECT_NEAR(v[P], s.P, 1e-4 * s.P) << step;
    EXPECT_NEAR(v[Q], s.Q, 1e-4 * s.Q) << step;
    EXPECT_NEAR(v[Vll], s.Vll, 1e-4 * s.Vll) << step;
    EXPECT_NEAR(v[Angle], s.angle_deg, 1e-4 * std::fabs(s.angle_deg)) << step;
    EXPECT_NEAR(v[Ia], s.Ia_rms, 1e-4 * s.Ia_rms) << step;
    EXPECT_NEAR(v[PhIa], s.ph_ia, 1e-4 * std::fabs(s.ph_ia)) << step;
    EXPECT_NEAR(v[DcIa], 0.0, 1e-4 * s.Ia_rms) << step;
  }
  EXPECT_GT(checked, 300);
}

TEST(MeasCase, RunFromTheHalfTimeSnapshotGivesTheSameRows) {
  const HalfTimeRuns& r = runs();
  ASSERT_EQ(r.cont_status, 0) << r.cont_console;
  EXPECT_EQ(r.cont_console.find("Measurement case: set-up chain"), std::string::npos) << r.cont_console;
  EXPECT_EQ(r.cont_console.find("Corrupt"), std::string::npos) << r.cont_console;
  ASSERT_FALSE(r.cont.empty());
  EXPECT_EQ(r.cont.rbegin()->first, std::lround(kFinish / kDelt));
  expect_rows_of_full_run(r);
}

}  // namespace
