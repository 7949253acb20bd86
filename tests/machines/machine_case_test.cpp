// End-to-end runs of the machine test case (case/machine_case.cpp) on the
// map and data files of tests/cases/machines: free acceleration against the
// equivalent circuit, a bad saturation curve, and a restart from a snapshot.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include "../e2e_probe/probe_support.hpp"
#include "../half_time_runs.hpp"
#include "machine_fixture.hpp"

namespace {

using namespace korva::e2e;

const std::string kCases = std::string(KORVA_TEST_CASES_DIR) + "/machines/";

// Replaces the first occurrence of `from` in file `path` by `to`.
void edit(const std::string& path, const std::string& from, const std::string& to) {
  std::string text = slurp(path);
  const std::size_t at = text.find(from);
  ASSERT_NE(at, std::string::npos) << from;
  text.replace(at, from.size(), to);
  std::ofstream(path) << text;
}

TEST(MachineCase, FreeAccelerationEndsWhereTorqueMeetsDamping) {
  Scratch s("machine_case_free");
  s.copy_in(kCases + "machine.map " + kCases + "machine.dta");
  std::ofstream(s.dir + "/answers") << "0\n0\nmachine.map\n1\n1\nrun\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_MACHINE_CASE, s.dir, "answers", console), 0) << console;
  const auto rows = read_out_files(s.dir + "/run", 1);
  ASSERT_EQ(rows.size(), 1601u) << console;
  ASSERT_EQ(rows.back().size(), 4u);
  // Te(s) = D (1 - s) with D = 0.1 on the rising part of the torque curve.
  const korva::test::EquivalentCircuit ec{0.02, 0.1, 3.0, 0.05, 0.1};
  double lo = 1e-9, hi = 0.1;
  for (int k = 0; k < 200; ++k) {
    const double m = 0.5 * (lo + hi);
    (ec.torque(m) < 0.1 * (1.0 - m) ? lo : hi) = m;
  }
  const double s_end = 0.5 * (lo + hi);
  EXPECT_NEAR(rows.back()[1], 1.0 - s_end, 1e-4);
  EXPECT_NEAR(rows.back()[2], 0.1 * rows.back()[1], 1e-4);
  // The machine accelerated from standstill and draws current.
  EXPECT_DOUBLE_EQ(rows.front()[1], 0.0);
  double ipeak = 0.0;
  for (std::size_t k = rows.size() - 20; k < rows.size(); ++k) ipeak = std::max(ipeak, std::fabs(rows[k][3]));
  EXPECT_GT(ipeak, 0.1);
}

TEST(MachineCase, BadSaturationCurveEndsTheRun) {
  Scratch s("machine_case_badsat");
  s.copy_in(kCases + "machine.map " + kCases + "machine.dta");
  // The magnetising curve's first point is not (0, 0).
  edit(s.dir + "/machine.dta", " 0 0 10 10 -1", " 0 0.5 10 10 -1");
  std::ofstream(s.dir + "/answers") << "0\n0\nmachine.map\n1\n1\nrun\n0\n0\n";
  std::string console;
  const int status = run_alone(KORVA_MACHINE_CASE, s.dir, "answers", console);
  EXPECT_EQ(status, 2000 % 256);  // the run-ending status 2000, of which the exit keeps 8 bits
  const std::string lines = " ERROR in saturation data\n First point need to be 0,0 and Second point\n"
                            " should be in the unsaturated region\n Points should be entered in ascending order.\n";
  EXPECT_NE(console.find(lines), std::string::npos) << console;
  EXPECT_NE(console.find(" ERROR: Abnormal termination of KORVA by INDUCMC"), std::string::npos) << console;
}

TEST(MachineCase, RestartFromASnapshotRepeatsTheRun) {
  Scratch s("machine_case_snapshot");
  s.copy_in(kCases + "machine.map " + kCases + "machine.dta");
  // A run of 0.1 s (the machine still accelerating at half time) with a
  // snapshot at 0.05 s, then a run of 0.05 s from that snapshot.
  edit(s.dir + "/machine.map", "FINISH_TIME = 1.6", "FINISH_TIME = 0.1");
  edit(s.dir + "/machine.map", "PRINT_STEP = 1e-3", "PRINT_STEP = 50e-6");
  const HalfTimeRuns r = run_full_and_continued(KORVA_MACHINE_CASE, s.dir, "machine.map", 0.05, 50e-6);
  ASSERT_NO_FATAL_FAILURE(expect_continued_second_half(r, 2000, 1e-9));
  // The speed is still changing at half time.
  EXPECT_GT(std::fabs(r.full.at(1000)[0] - r.full.at(2000)[0]), 1e-3);
}

}  // namespace
