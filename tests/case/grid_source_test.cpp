// GridSource end to end, against closed forms: the impedance from the
// short-circuit power and X/R ratio, the settled currents of source E on the
// test map's resistive load (the phasor solution of the series circuit),
// the power, voltage and phase that the module measures, the phase jump of
// source A, the flicker window, the change-over switch and the profiles
// from the points of the case's Main.
#include <gtest/gtest.h>

#include <complex>
#include <cstdio>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

using cplx = std::complex<double>;
constexpr double kPi = 3.141592653589793;
constexpr double kW = 2.0 * kPi * 50.0;

// The impedance of Main's values: V_b 132 kV, S 251.5 MVA, X/R 3.
struct Impedance {
  double Z, R, L;
};
Impedance impedance() {
  const double Z = 132.0 * 132.0 / 251.5, phi = std::atan(3.0);
  return {Z, Z * std::cos(phi), Z * std::sin(phi) / (6.2831853 * 50.0)};
}

// The load (100 ohm) with the measurement branch (0.001 ohm) before it:
// what the measured nodes see.
const cplx kLoadSide(100.001, 0.0);

// Phase current a of a source of phase `deg` (sine reference) through the
// source's 0.001 ohm, a closed breaker (0.005), the impedance and the load
// side.
cplx phase_current(double deg) {
  const Impedance z = impedance();
  const double Vpk = 0.999776463133 * 132.0 * std::sqrt(2.0 / 3.0);
  const cplx E = std::polar(Vpk, deg * kPi / 180.0);
  return E / (cplx(0.001 + 0.005 + z.R, kW * z.L) + kLoadSide);
}

// Each of the three phase currents within 1e-3 of the peak of the phasor
// solution at every printed time in [t0, t1].
void expect_currents(const CaseRun& r, double t0, double t1, double deg) {
  const cplx I = phase_current(deg);
  int checked = 0;
  for (const auto& row : r.rows) {
    const double t = row[0];
    if (t < t0 || t > t1) continue;
    for (int p = 0; p < 3; ++p) {
      const double want = std::abs(I) * std::sin(kW * t + std::arg(I) - p * 2.0 * kPi / 3.0);
      EXPECT_NEAR(row[static_cast<std::size_t>(kIa + p)], want, 1e-3 * std::abs(I)) << "t " << t << " phase " << p;
    }
    ++checked;
  }
  EXPECT_GT(checked, 10);
}

TEST(GridSource, ImpedanceFromShortCircuitPowerAndXR) {
  CaseFolder f("gs_impedance");
  const CaseRun r = run_modules(f, "main");
  ASSERT_EQ(r.status, 0) << r.console;
  const double R = r.value(0.5, kR), L = r.value(0.5, kL);
  EXPECT_NEAR(R, 21.91, 0.005);
  EXPECT_NEAR(L, 0.2092, 0.00005);
  EXPECT_NEAR(std::hypot(R, 6.2831853 * 50.0 * L), 69.28, 0.005);
  EXPECT_NEAR(R, impedance().R, 1e-9);
  EXPECT_NEAR(L, impedance().L, 1e-12);
}

TEST(GridSource, SteadySourceOnAResistiveLoad) {
  CaseFolder f("gs_steady");
  const CaseRun r = run_modules(f, "main");
  ASSERT_EQ(r.status, 0) << r.console;
  expect_currents(r, 0.3, 0.5, 0.0);
  // Measured at the measured nodes, on the load side of the impedance.
  const cplx I = phase_current(0.0);
  const cplx Vm = I * kLoadSide;
  const double P = 1.5 * std::norm(I) * kLoadSide.real(), Q = 1.5 * std::norm(I) * kLoadSide.imag();
  const double V = std::sqrt(1.5) * std::abs(Vm) / 220.0;  // line-to-line RMS, display scale 1/220
  const double angle = std::arg(Vm) * 180.0 / kPi;
  for (double t : {0.4, 0.45, 0.5}) {
    EXPECT_NEAR(r.value(t, kP), P, 1e-3 * P) << t;
    EXPECT_NEAR(r.value(t, kQ), Q, 1e-3 * P) << t;
    EXPECT_NEAR(r.value(t, kV), V, 1e-3 * V) << t;
    EXPECT_NEAR(r.value(t, kAngle), angle, 1e-3 * std::fabs(angle)) << t;
  }
  // The frequency series from its points file (50 Hz, not selected).
  EXPECT_DOUBLE_EQ(r.value(0.25, kFfile), 50.0);
}

TEST(GridSource, PhaseJumpOfSourceA) {
  // Scenario 4 with the phase points of the case's Main, times / 50:
  // (0, 0), (0.1, 0), (0.1002, 90), (0.2, 90), (0.2002, 0), (0.3, 0).
  CaseFolder f("gs_phase_jump");
  const CaseRun r = run_modules(f, "phase");
  ASSERT_EQ(r.status, 0) << r.console;
  for (const auto& row : r.rows) {
    const double t = row[0], ph = row[kPhA];
    if (t <= 0.1) {
      EXPECT_DOUBLE_EQ(ph, 0.0) << t;
    } else if (t >= 0.1002 && t <= 0.2) {
      EXPECT_NEAR(ph, 90.0, 1e-9) << t;
    } else if (t >= 0.2002) {
      EXPECT_DOUBLE_EQ(ph, 0.0) << t;
    }
  }
  // Source A drives the load: the currents follow its phase.
  expect_currents(r, 0.06, 0.1, 0.0);
  expect_currents(r, 0.16, 0.2, 90.0);
  expect_currents(r, 0.26, 0.5, 0.0);
}

TEST(GridSource, FlickerOnlyInItsWindow) {
  // Scenario 3 with the flicker from 0.1 s (it lasts 10 s): 10 Hz, depth
  // 0.1 of V_b.
  CaseFolder f("gs_flicker");
  const CaseRun r = run_modules(f, "flicker");
  ASSERT_EQ(r.status, 0) << r.console;
  double peak = 0.0;
  for (const auto& row : r.rows) {
    if (row[0] <= 0.1)
      EXPECT_DOUBLE_EQ(row[kDV], 0.0) << row[0];
    else
      peak = std::max(peak, std::fabs(row[kDV]));
  }
  EXPECT_NEAR(peak, 13.2, 0.05);
}

TEST(GridSource, ChangeOverOnlyWhenEnabled) {
  CaseFolder f("gs_changeover");
  const CaseRun off = run_modules(f, "changeover_off");
  ASSERT_EQ(off.status, 0) << off.console;
  const CaseRun on = run_modules(f, "changeover_on");
  ASSERT_EQ(on.status, 0) << on.console;
  const double V0 = 0.999776463133 * 132.0;
  // To the 14 digits of the ".out" files.
  for (double t : {0.05, 0.2, 0.5}) EXPECT_NEAR(off.value(t, kV0), V0, e2e::digits14(V0)) << t;
  EXPECT_NEAR(on.value(0.05, kV0), V0, e2e::digits14(V0));
  EXPECT_NEAR(on.value(0.2, kV0), 0.5 * 132.0, e2e::digits14(V0));
}

// XY_profile through GridSource's frequency profile (the test case's
// scenarios set its points).
struct ProfileCase {
  const char* scenario;
  std::vector<std::pair<double, double>> at;  // (time, profile value)
};

class XYProfile : public ::testing::TestWithParam<ProfileCase> {};

TEST_P(XYProfile, Values) {
  const ProfileCase& c = GetParam();
  CaseFolder f(std::string("xy_") + c.scenario);
  const CaseRun r = run_modules(f, c.scenario);
  ASSERT_EQ(r.status, 0) << r.console;
  for (const auto& [t, v] : c.at) EXPECT_NEAR(r.value(t, kFprof), v, 1e-12 * v) << "t " << t;
}

INSTANTIATE_TEST_SUITE_P(
    Table, XYProfile,
    ::testing::Values(
        // N = 1: point 1 at every time (Main's points otherwise).
        ProfileCase{"xy_n1", {{0.0, 50.0}, {0.25, 50.0}, {0.5, 50.0}}},
        // A step at 0.125 s: the first point's value there, the line from
        // the second just above, the last value held beyond the last point.
        ProfileCase{"xy_step", {{0.0625, 50.0}, {0.125, 50.0}, {0.125 + kPrint, 52.0}, {0.375, 52.0}}},
        // Before the first point its value (no extrapolation).
        ProfileCase{"xy_below", {{0.125, 51.0}, {0.25, 51.0}, {0.3125, 52.0}, {0.4375, 53.0}}},
        // The gain f0 of a profile in pu; the third point is beyond N.
        ProfileCase{"xy_gain", {{0.125, 50.5}, {0.25, 51.0}, {0.4375, 51.0}}}),
    [](const ::testing::TestParamInfo<ProfileCase>& i) { return std::string(i.param.scenario); });

// The profile's slots after the last step of xy_gain (points (0, 1),
// (0.25, 1.02), (0.3, 7), then zeros, N = 2): the points as given at STOF
// 3-22 (x1, y1, ..., x10, y10), and at 24-43 the truncated points (y10 ..
// y1, x10 .. x1), every point beyond N replaced by point N.
TEST(XYProfileSlots, HoldThePointsAndTheTruncatedPointsAtTheEnd) {
  CaseFolder f("xy_slots");
  const CaseRun r = run_modules(f, "xy_gain");
  ASSERT_EQ(r.status, 0) << r.console;
  std::vector<double> want(44, 0.0);
  const double x[10] = {0.0, 0.25, 0.3}, y[10] = {1.0, 1.02, 7.0};
  for (int k = 0; k < 10; ++k) {
    want[3 + 2 * k] = x[k];
    want[4 + 2 * k] = y[k];
    want[33 - k] = k < 2 ? y[k] : y[1];
    want[43 - k] = k < 2 ? x[k] : x[1];
  }
  const auto lines = lines_after(r.console, "profile slot ");
  ASSERT_EQ(lines.size(), 40u) << r.console;
  for (const std::string& l : lines) {
    int slot = 0;
    double v = 0.0;
    ASSERT_EQ(std::sscanf(l.c_str(), "%d %lf", &slot, &v), 2);
    ASSERT_TRUE(slot >= 3 && slot <= 43 && slot != 23) << l;
    EXPECT_DOUBLE_EQ(v, want[slot]) << "slot " << slot;
  }
}

// The profiles of the case's Main, over 26 s at a 1/1024 s step: the
// frequency profile of eight points (two beyond N), the phase and voltage
// profiles of six; and FaultBlock's event 1 at 5.0 s for 0.43 s.
TEST(GridSource, ProfilesAndFaultOfTheCasesMain) {
  CaseFolder f("gs_profiles");
  ASSERT_TRUE(f.edit("modules.map", " TIME_STEP = 0.0001220703125", " TIME_STEP = 0.0009765625"));
  ASSERT_TRUE(f.edit("modules.map", " PRINT_STEP = 0.0009765625", " PRINT_STEP = 0.25"));
  ASSERT_TRUE(f.edit("modules.map", " FINISH_TIME = 0.5", " FINISH_TIME = 26.0"));
  const CaseRun r = run_modules(f, "main");
  ASSERT_EQ(r.status, 0) << r.console;
  // Frequency: (0, 50), (5, 50), (5.5, 51), (10, 51), (10.5, 51.5), (15,
  // 51.5), (15.5, 50), (25, 50), N = 8.
  EXPECT_NEAR(r.value(2.0, kFprof), 50.0, 1e-12);
  EXPECT_NEAR(r.value(5.25, kFprof), 50.5, 1e-12);
  EXPECT_NEAR(r.value(10.25, kFprof), 51.25, 1e-12);
  EXPECT_NEAR(r.value(25.0, kFprof), 50.0, 1e-12);
  EXPECT_NEAR(r.value(25.75, kFprof), 50.0, 1e-12);
  // Phase: 0 until 5 s, 90 from 5.01 s to 10 s, 0 from 10.01 s.
  EXPECT_DOUBLE_EQ(r.value(4.75, kPhA), 0.0);
  EXPECT_NEAR(r.value(7.5, kPhA), 90.0, 1e-12);
  EXPECT_DOUBLE_EQ(r.value(12.0, kPhA), 0.0);
  // Voltage, gain V_b: 1.02 until 5 s, 0.918 from 5.001 s to 10 s, 1.02 on.
  EXPECT_NEAR(r.value(2.0, kVprof), 1.02 * 132.0, 1e-9);
  EXPECT_NEAR(r.value(7.5, kVprof), 0.918 * 132.0, 1e-9);
  EXPECT_NEAR(r.value(20.0, kVprof), 1.02 * 132.0, 1e-9);
  // FaultBlock's event 1: 18 ohm at X/R 3, 50 Hz, breakers b+5 .. b+7.
  EXPECT_NEAR(r.value(5.25, kRf), 5.6921, 5e-5);
  EXPECT_NEAR(r.value(5.25, kLf), 0.054356, 5e-7);
  EXPECT_NEAR(r.value(5.25, kLf) * 2.0 * kPi * 50.0, 17.0763, 5e-4);
  for (int c = kOpen2; c <= kOpen18; ++c) {
    const bool closed = c == kOpen5 || c == kOpen6 || c == kOpen7;
    EXPECT_EQ(r.value(5.25, c), closed ? 0.0 : 1.0) << c;
    EXPECT_EQ(r.value(4.75, c), 1.0) << c;
    EXPECT_EQ(r.value(6.0, c), 1.0) << c;
  }
  EXPECT_NEAR(r.value(6.0, kRf), 9999999.0 / std::sqrt(2.0), 1e-3);
}

}  // namespace
}  // namespace korva::casetest
