// The bundled case (examples/plant) with set points beyond what the plant's
// settings let it give: the plant controller follows each set point to the
// end of its range, says so in its log once, and no unit trips or rides
// through a dip of the plant's own making.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "modules_support.hpp"

namespace korva::casetest {
namespace {

const std::string kAnswers = "0\n0\nplant.map\n1\n1\nplant\n0\n0\n";
constexpr int kOutFiles = (403 + 9) / 10;

// Channels of the bundled case (1-based, in the order of its PGBList).
enum Channel {
  kPsp = 26,       // Main: the active-power set point at the connection (MW)
  kQpoi = 52,      // Main: Q(M5), Mvar exported at the connection
  kPpoi = 56,      // Main: P(M5), MW exported at the connection
  kPvMeas = 140,   // Mardo in 30: group 1's active power as Mardo measures it (kW)
  kState2 = 314,   // QT_Scope of unit group 2: operating status code
  kState1 = 370,   // QT_Scope of unit group 1: operating status code
};
constexpr double kGriFeed = 97;

// A scratch copy of the bundled case: the configuration files in the
// folder, the map, page files, tables and answers in its "run" folder.
struct RangeFolder : Scratch {
  explicit RangeFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/*.dta " + src + "/*.txt " + src + "/*.map " + src +
                 "/*.ans '" + run + "/' && cp " + src + "/../*.txt '" + dir + "/'")
                    .c_str());
  }
  bool control(int k, const std::string& from, double to) const {
    std::ostringstream line;
    line << " " << k << " " << to << "\n";
    return replace_in(run + "/plant.map", " " + std::to_string(k) + " " + from + "\n", line.str());
  }
  CaseRun go() const { return run_case(KORVA_EMTCASE, run, kAnswers, "", "plant", kOutFiles); }
  std::string run;
};

// The value of a key of the bundled Mardo_Cfg1.txt.
double mardo_key(const std::string& key) {
  std::ifstream f(std::string(KORVA_PLANT_RUN_DIR) + "/../Mardo_Cfg1.txt");
  std::string k;
  double v = NAN;
  for (std::string line; std::getline(f, line);) {
    std::istringstream in(line);
    if (in >> k && k == key && in >> v) return v;
  }
  ADD_FAILURE() << key << " not in Mardo_Cfg1.txt";
  return NAN;
}

// The times of the units' ride-through lines in the console.
std::vector<double> ride_through_times(const std::string& console) {
  std::vector<double> t;
  for (const std::string& rest : lines_after(console, "Time: ")) {
    double x = NAN;
    if (rest.find("!! Inverter FRT !!") != std::string::npos && std::sscanf(rest.c_str(), "%lf", &x) == 1)
      t.push_back(x);
  }
  return t;
}

// Set points beyond the range, and the shipped ones inside it, over the whole
// run with its programmed fault at 5 s. The reactive-power set point at the
// connection is held at the voltage-dependent limit's ends (+15 % and -51 %
// of GridService.PwrRtNomPoi while the voltage at the connection stands
// between 95.9 % and 106.5 %); the active-power one is followed up to what
// group 1 gives at its rating and group 2 at its request (c6, 7.2 MW), as
// Mardo measures them. The log says each once; no unit trips, and none rides
// through before the programmed fault.
TEST(PlantRange, SetPointsBeyondTheRangeFollowedToItsEndAndSaidOnce) {
  const double nq = mardo_key("GridService.PwrRtNomPoi") / 1000.0;  // Mvar
  const double q_top = 0.01 * mardo_key("PwrRtVtgLim.PwrRtDataPcLoLim[2]") * nq;
  const double q_bottom = 0.01 * mardo_key("PwrRtVtgLim.PwrRtDataPcUpLim[1]") * nq;
  const double p_ext = 90.0 * 0.08;  // c6: group 2's request, MW
  const struct {
    double c2, c4;
    const char* said;  // the log's line, or null
  } cases[] = {
      {0.2, 0.4, "WARNING: reactive-power set point 18000.000 at the connection beyond the plant's limits: held at "},
      {-0.4, 0.4, "WARNING: reactive-power set point -36000.000 at the connection beyond the plant's limits: held at "},
      {-0.075, 0.7, "WARNING: active-power set point 63000.000 at the connection beyond the plant's range: the groups "
                    "give at most "},
      {-0.075, 0.4, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE("c2 " + std::to_string(c.c2) + ", c4 " + std::to_string(c.c4));
    const RangeFolder f("plant_range");
    ASSERT_TRUE(f.control(2, "-0.075", c.c2));
    ASSERT_TRUE(f.control(4, "0.4", c.c4));
    const CaseRun r = f.go();
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), 8501u);
    EXPECT_EQ(count(r.console, "WARNING"), c.said != nullptr ? 1 : 0) << r.console;
    if (c.said != nullptr) {
      EXPECT_EQ(count(r.console, c.said), 1) << r.console;
    }
    EXPECT_EQ(count(r.console, "Inverter fault"), 0);
    for (const double t : ride_through_times(r.console)) EXPECT_GE(t, 5.0) << "a ride-through at " << t << " s";
    for (const int state : {kState1, kState2}) {
      EXPECT_EQ(r.rows.back()[static_cast<std::size_t>(state)], kGriFeed) << state;
    }
    // Before the fault and at the run's end, 3 s after the voltage's return.
    for (const double t : {4.99, 8.5}) {
      SCOPED_TRACE("at " + std::to_string(t) + " s");
      const double q_spnt = 90.0 * c.c2;
      const double q = q_spnt > q_top ? q_top : (q_spnt < q_bottom ? q_bottom : q_spnt);
      EXPECT_NEAR(r.value(t, kQpoi), q, 0.02 * std::fabs(q));
      const double p_spnt = r.value(t, kPsp);
      const double p_top = r.value(t, kPvMeas) / 1000.0 + p_ext;
      EXPECT_NEAR(r.value(t, kPpoi), std::fmin(p_spnt, p_top), 0.01 * p_spnt);
    }
  }
}

}  // namespace
}  // namespace korva::casetest
