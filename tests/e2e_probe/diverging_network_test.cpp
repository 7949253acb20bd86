// Networks whose solution leaves the range of the physical quantities, run
// through the probe case as a user runs them: the run ends at the step where
// a node voltage or a branch current stops being finite or reaches the
// output limit of 1e99 in magnitude, with the message that names the
// subsystem, the node or branch and the time, and the status of a fatal
// error (2000, of which the process exit keeps the low 8 bits: 208).
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "probe_support.hpp"

namespace diverging {
namespace {

using namespace korva::e2e;

constexpr int kFatalExit = 2000 % 256;

constexpr const char* kNotFinite = " that is not a finite number was encountered";
constexpr const char* kBeyondLimit = " of magnitude 1e99 or more was encountered";

struct Diverging {
  const char* name;        // the case files <name>.map and <name>.dta
  const char* kind;        // kNotFinite or kBeyondLimit
  const char* location;    // the node or branch named
  double earliest, latest;  // the time named, s
};

// The time the message names ("... at time T s,").
double named_time(const std::string& console) {
  const std::string key = " at time ";
  const std::size_t at = console.find(key);
  if (at == std::string::npos) return -1.0;
  return std::stod(console.substr(at + key.size()));
}

// growing: 10 V behind 1 ohm, -0.5 ohm and C = 200 uF at one node, dt = 50 us.
// The node equation C v' = v - 10 gives in trapezoidal steps
// v(k+1) - 10 = rho (v(k) - 10), rho = (2C/dt + 1)/(2C/dt - 1) = 9/7. The
// first step leaves |v - 10| between 10 and 20 V (the start lies between 0 and
// -10 V). The run must end once the voltage, or a current formed from it
// (the resistance's 2v, the capacitor's: at most 16 |v|), reaches the output
// limit of 1e99: between the steps where 16 x 20 rho^k and 10 rho^k reach it.
double growing_step(double amplitude) {
  return std::log(1e99 / amplitude) / std::log(9.0 / 7.0);
}

class DivergingNetwork : public ::testing::TestWithParam<Diverging> {};

TEST_P(DivergingNetwork, EndsAtTheStepWithTheMessageAndTheFatalStatus) {
  const Diverging& c = GetParam();
  Scratch s(std::string("diverging_") + c.name);
  const std::string cases = std::string(KORVA_TEST_CASES_DIR) + "/diverging/";
  s.copy_in(cases + c.name + ".map " + cases + c.name + ".dta");
  std::ofstream(s.dir + "/answers") << "0\n0\n" << c.name << ".map\n1\n1\n" << c.name << "\n0\n0\n";
  std::string console;
  ASSERT_EQ(run_alone(KORVA_PROBE_CASE, s.dir, "answers", console), kFatalExit) << console;
  EXPECT_NE(console.find(std::string(c.kind) + "\n ***ERROR**  in subsystem 1 at time "), std::string::npos)
      << console;
  EXPECT_NE(console.find(std::string(" ***ERROR**  ") + c.location + ". \n"), std::string::npos) << console;
  EXPECT_NE(console.find("ERROR: Abnormal termination of KORVA by FINISHUP"), std::string::npos) << console;
  const double t = named_time(console);
  EXPECT_GE(t, c.earliest - 1e-9) << console;
  EXPECT_LE(t, c.latest + 1e-9) << console;
  // The normal closing report is not written.
  EXPECT_EQ(console.find("Elapsed Time:"), std::string::npos) << console;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DivergingNetwork,
    ::testing::Values(
        // (the current of -0.5 ohm, 2v, reaches the limit a step before v)
        Diverging{"growing", kBeyondLimit, "in branch 2 (from node 1 to node 0)", std::floor(growing_step(16.0 * 20.0)) * 50e-6,
                  std::ceil(growing_step(10.0)) * 50e-6},
        // 1e308 ohm in series with 1 H: the first step's values are out of range.
        Diverging{"extreme", kNotFinite, "at node 1", 0.0, 0.0},
        // The transformer's growing mode: some time into the run, before its end.
        Diverging{"inverse", kBeyondLimit, "at node 1", 1e-3, 0.1},
        // A source of 1e300 V: finite node voltages beyond the limit from the
        // first step.
        Diverging{"source", kBeyondLimit, "at node 1", 0.0, 0.0}),
    [](const ::testing::TestParamInfo<Diverging>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace diverging
