// Networks whose solution leaves the range of the numbers, run through the
// probe case as a user runs them: the run ends at the step where a node
// voltage or a branch current stops being finite, with the message that names
// the subsystem, the node or branch and the time, and the status of a fatal
// error (2000, of which the process exit keeps the low 8 bits: 208).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "probe_support.hpp"

namespace diverging {
namespace {

using namespace korva::e2e;

constexpr int kFatalExit = 2000 % 256;

struct Diverging {
  const char* name;        // the case files <name>.map and <name>.dta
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
// -10 V). The run must end once the voltage, or a term formed from it (the
// capacitor's history 2C/dt v, the resistance's current 2v: at most 16 |v|),
// passes the largest double: between the steps where 16 x 20 rho^k and
// 10 rho^k reach it.
double growing_step(double amplitude) {
  return std::log(DBL_MAX / amplitude) / std::log(9.0 / 7.0);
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
  EXPECT_NE(console.find(" that is not a finite number was encountered\n ***ERROR**  in subsystem 1 at time "),
            std::string::npos)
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
        Diverging{"growing", "at node 1", std::floor(growing_step(16.0 * 20.0)) * 50e-6,
                  std::ceil(growing_step(10.0)) * 50e-6},
        // 1e308 ohm in series with 1 H: the first step's values are out of range.
        Diverging{"extreme", "at node 1", 0.0, 0.0},
        // The transformer's growing mode: some time into the run, before its end.
        Diverging{"inverse", "at node 1", 1e-3, 0.1}),
    [](const ::testing::TestParamInfo<Diverging>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace diverging
