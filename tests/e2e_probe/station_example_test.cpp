// The example case of examples/station run as a user runs it: stand-alone,
// set-up answers from its answers file. Before the breaker is told to open
// the phase currents follow the closed-form R-L solution within 1e-3 of
// their peak at a 50 us step; once every pole
// has opened at its current zero they are zero (the open poles' leakage).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "probe_support.hpp"

namespace {

using namespace korva::e2e;

TEST(StationExample, PhaseCurrentsFollowTheRLSolutionThenStopAfterTheBreakerOpens) {
  Scratch s("station_example");
  const std::string ex = KORVA_EXAMPLE_DIR;
  s.copy_in(ex + "/station.map " + ex + "/station.dta " + ex + "/station.ans");
  std::string console;
  ASSERT_EQ(run_alone(KORVA_EXAMPLE_CASE, s.dir, "station.ans", console), 0) << console;
  EXPECT_NE(slurp(s.dir + "/station.inf").find("Ia  phase A current"), std::string::npos);
  const auto rows = read_out_files(s.dir + "/station", 1);
  ASSERT_EQ(rows.size(), 2001u) << console;  // 0 .. 100 ms every 50 us

  // The case's data: 100 V peak, 50 Hz, source 0.1 ohm, breaker pole 0.005
  // ohm closed and 1e6 ohm open, load 10 ohm and 20 mH; open command at 50 ms.
  const double pi = 3.14159265358979323846, w = 2.0 * pi * 50.0, E = 100.0;
  const double R = 0.1 + 0.005 + 10.0, L = 0.02, Roff = 1.0e6;
  const double Z = std::hypot(R, w * L), theta = std::atan2(w * L, R), Ipeak = E / Z;
  const double phase[3] = {0.0, -2.0 * pi / 3.0, 2.0 * pi / 3.0};
  int before = 0, after = 0;
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 7u);
    const double t = r[0];
    for (int p = 0; p < 3; ++p) {
      const double got = r[static_cast<std::size_t>(p) + 1];
      if (t < 0.05 && (p == 0 || t >= 0.01)) {
        // Switched on at t = 0 with no current: steady sine minus the
        // decaying offset. Phases B and C start on a voltage step, which the
        // trapezoidal rule takes as a ramp over half a step: their current
        // starts off by about DELT*v(0)/(2L) (0.1 A), an error that decays
        // with L/R = 2 ms and is compared from 10 ms (5 time constants) on.
        const double want = Ipeak * (std::sin(w * t + phase[p] - theta) - std::sin(phase[p] - theta) * std::exp(-R * t / L));
        EXPECT_NEAR(got, want, 1e-3 * Ipeak) << "t=" << t << " phase " << p;
        ++before;
      } else if (t > 0.0605) {
        // Every pole opened at a current zero within half a period.
        EXPECT_LE(std::fabs(got), 2.0 * E / Roff) << "t=" << t << " phase " << p;
        ++after;
      }
    }
  }
  EXPECT_EQ(before, 1000 + 2 * 800);
  EXPECT_GT(after, 3 * 700);
}

}  // namespace
