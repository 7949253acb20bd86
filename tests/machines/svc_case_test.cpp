// End-to-end runs of the compensator test case (svc_case/svc_case.cpp) on
// the map and page files of tests/cases/svc: the reactive power before and
// after a stage request, read from the output channels.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e_probe/probe_support.hpp"

namespace {

using namespace korva::e2e;

// Channels (0-based after the time).
constexpr int kQ = 1, kDir = 2, kOrdered = 3, kStages = 4, kCurA = 5, kVa = 8;

std::vector<std::vector<double>> run_case(const std::string& map, std::string& console, int& status) {
  Scratch s("svc_case_" + map);
  const std::string dir = std::string(KORVA_TEST_CASES_DIR) + "/svc/";
  s.copy_in(dir + map + " " + dir + "svc.dta");
  std::ofstream(s.dir + "/answers") << "0\n0\n" << map << "\n1\n1\nrun\n0\n0\n";
  status = run_alone(KORVA_SVC_CASE, s.dir, "answers", console);
  return read_out_files(s.dir + "/run", 1);
}

// Mean of a channel over [t0, t1).
double mean(const std::vector<std::vector<double>>& rows, int ch, double t0, double t1) {
  double sum = 0.0;
  int n = 0;
  for (const auto& r : rows)
    if (r[0] >= t0 && r[0] < t1) {
      sum += r[ch];
      ++n;
    }
  return n > 0 ? sum / n : NAN;
}

TEST(SvcCase, StageRequestRaisesTheCapacitiveReactivePower) {
  std::string console;
  int status = -1;
  const auto rows = run_case("svc.map", console, status);
  ASSERT_EQ(status, 0) << console;
  ASSERT_EQ(rows.size(), 601u) << console;
  ASSERT_EQ(rows[0].size(), 9u);
  // Before the request: 2 of 4 stages, about half of QC = 100 MVAr drawn as
  // capacitive (negative) reactive power.
  const double before = mean(rows, kQ, 0.2, 0.3);
  EXPECT_NEAR(before, -49.0, 3.0) << console;
  // After: 3 stages, about three quarters.
  const double after = mean(rows, kQ, 0.5, 0.6);
  EXPECT_NEAR(after, -73.0, 3.5);
  for (const auto& r : rows) {
    if (r[0] < 0.3) {
      EXPECT_EQ(r[kOrdered], 2.0);
      EXPECT_EQ(r[kStages], 2.0);
      EXPECT_EQ(r[kDir], 0.0);
    }
    if (r[0] > 0.35) {
      EXPECT_EQ(r[kOrdered], 3.0);
      EXPECT_EQ(r[kStages], 3.0);
      EXPECT_EQ(r[kDir], 0.0);
    }
    EXPECT_TRUE(std::isfinite(r[kCurA]));
  }
  // The stiff source holds the terminal at its peak EMF.
  double peak = 0.0;
  for (const auto& r : rows)
    if (r[0] > 0.5) peak = std::max(peak, std::fabs(r[kVa]));
  EXPECT_NEAR(peak, 187.794213613377, 0.02 * 187.8);
}

}  // namespace
