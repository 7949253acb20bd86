// The bundled plant (examples/plant) after dips, a swell and phase jumps of
// the grid, on the test variant of the case executable (emtcase_variant,
// the case's own sources with GridSource's and FaultBlock's arguments read
// from main_values.txt of the run's folder): the variant with the case's
// values gives the case's outputs, and after each event the export and the
// units stay within what the units' files rate them for and the export is
// back on its set point within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "case/main_values.hpp"
#include "modules_support.hpp"

namespace korva::casetest {
namespace {

const std::string kAnswers = "0\n0\nplant.map\n1\n1\nplant\n0\n0\n";
constexpr int kOutFiles = 41;

// Channels of the bundled case (1-based, in the order of its PGBList).
enum Channel {
  kPM6 = 55,       // P(M6), MW at unit 2's LV terminals
  kPpoi = 56,      // P(M5), MW exported at the connection
  kPM1 = 57,       // P(M1), MW at unit 1's LV terminals
  kIa6 = 58,       // unit 2's LV phase currents a, b, c (kA): 58-60
  kVpll = 61,      // the phase-locked loop's 132 kV voltage (pu)
  kIa1 = 62,       // unit 1's LV phase currents a, b, c (kA): 62-64
  kVM1 = 66,       // unit 1's LV voltage (pu of 630 V)
  kState2 = 314,   // unit group 2's operating status code
  kState1 = 370,   // unit group 1's operating status code
};
constexpr double kGriFeed = 97;  // the status code of feed-in

// The export's set point: 90 MW times the case's control c4 = 0.4.
constexpr double kPsp = 90.0 * 0.4;
// The event's time: the programmed fault's start, with both groups feeding
// at their set points since 4.5 s.
constexpr double kEventAt = 5.0;

// The row of time t (the case prints every 1 ms).
std::size_t row(double t) { return static_cast<std::size_t>(std::lround(t * 1000.0)); }

// A copy of the bundled case with its configuration files; GridSource's and
// FaultBlock's arguments (the case's values, changed by the test) go to
// main_values.txt.
struct EventFolder : Scratch {
  explicit EventFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/*.dta " + src + "/*.txt " + src + "/*.map " + src +
                 "/*.ans '" + run + "/' && cp " + src + "/../*.txt '" + dir + "/'")
                    .c_str());
    std::copy(std::begin(kMainGs), std::end(kMainGs), gs.begin());
    std::copy(std::begin(kMainFb), std::end(kMainFb), fb.begin());
  }
  void finish_at(double t) const {
    std::ostringstream s;
    s << " FINISH_TIME = " << t;
    EXPECT_TRUE(replace_in(run + "/plant.map", " FINISH_TIME = 8.5", s.str()));
  }
  // GridSource's and FaultBlock's arguments by their 1-based numbers.
  double& gs_arg(int k) { return gs[static_cast<std::size_t>(k - 1)]; }
  double& fb_arg(int k) { return fb[static_cast<std::size_t>(k - 1)]; }
  void write_values() const {
    std::ofstream out(run + "/main_values.txt");
    char v[32];
    out << "! GridSource's and FaultBlock's arguments of the run\nGridSource";
    for (const double x : gs) out << ' ' << (std::snprintf(v, sizeof v, "%.17g", x), v);
    out << "\nFaultBlock";
    for (const double x : fb) out << ' ' << (std::snprintf(v, sizeof v, "%.17g", x), v);
    out << '\n';
  }
  CaseRun go(const std::string& exe) const {
    write_values();
    return run_case(exe, run, kAnswers, "", "plant", kOutFiles);
  }
  std::string run;
  std::array<double, 87> gs{};
  std::array<double, 93> fb{};
};

// The runs' finish: past the programmed fault's start, or in the sanitizer
// build, whose runs are some twenty times slower, 1 s.
#ifdef KORVA_SANITIZED_RUN
constexpr double kSameTo = 1.0;
#else
constexpr double kSameTo = 5.5;
#endif

// With the case's own values the variant's run is the case executable's, to
// the digit of every channel: both runs write the same output files.
TEST(PlantEvents, VariantWithTheCasesValuesGivesTheCasesOutputs) {
  EventFolder a("events_case"), b("events_variant");
  a.finish_at(kSameTo);
  b.finish_at(kSameTo);
  const CaseRun ra = run_case(KORVA_EMTCASE, a.run, kAnswers, "", "plant", kOutFiles);
  const CaseRun rb = b.go(KORVA_EMTCASE_VARIANT);
  ASSERT_EQ(ra.status, 0) << ra.console;
  ASSERT_EQ(rb.status, 0) << rb.console;
  ASSERT_EQ(rb.rows.size(), row(kSameTo) + 1);
  for (int k = 1; k <= kOutFiles; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/plant_%02d.out", k);
    EXPECT_EQ(e2e::slurp(a.run + name), e2e::slurp(b.run + name)) << name;
  }
}

enum class Kind { kDip, kSwell, kJump };
struct Event {
  const char* name;
  Kind kind;
  double value;     // dip: the fault's impedance (ohm); swell: the source's voltage (pu); jump: degrees
  double duration;  // dip, swell: s
  double level;     // dip, swell: the 132 kV voltage it gives (pu)
};

// The event in the run's arguments. A dip is FaultBlock's event 1 (a
// three-phase fault to ground, its start, duration and impedance at X/R 3);
// the residual voltage follows from the fault's impedance against the
// grid's 69.3 ohm (132 kV, 251.5 MVA) and the plant's reactive current. A
// swell is GridSource's voltage-profile source (scenario 2) stepping from
// the steady source's voltage to `value` and back in 1 ms; a jump its
// phase-profile source (scenario 4) stepping its phase by `value` degrees
// in 1 ms. With either source the programmed fault is off.
void set_event(EventFolder& f, const Event& e) {
  if (e.kind == Kind::kDip) {
    f.fb_arg(71) = 1;  // ENABLE
    f.fb_arg(72) = 1;  // COUNT
    f.fb_arg(73) = kEventAt;
    f.fb_arg(74) = e.duration;
    f.fb_arg(75) = 0;  // three-phase to ground
    f.fb_arg(76) = e.value;
    f.fb_arg(77) = 3.0;
    return;
  }
  f.fb_arg(71) = 0;
  const double u0 = f.gs_arg(7);  // the steady source's voltage (pu of 132 kV)
  if (e.kind == Kind::kSwell) {
    f.gs_arg(11) = 2;  // the voltage-profile source
    f.gs_arg(38) = 1;  // its profile
    f.gs_arg(58) = 1;  // in per unit of 132 kV
    f.gs_arg(59) = 0;  // no offset
    const double x[6] = {0.0, kEventAt, kEventAt + 0.001, kEventAt + e.duration, kEventAt + e.duration + 0.001, 100.0};
    const double y[6] = {u0, u0, e.value, e.value, u0, u0};
    const int xk[6] = {48, 49, 50, 51, 52, 53}, yk[6] = {37, 39, 40, 41, 42, 43};
    for (int i = 0; i < 6; ++i) f.gs_arg(xk[i]) = x[i], f.gs_arg(yk[i]) = y[i];
    f.gs_arg(60) = 6;
  } else {
    f.gs_arg(11) = 4;  // the phase-jump source, at the steady source's voltage
    f.gs_arg(67) = 1;  // its profile
    const double x[4] = {0.0, kEventAt, kEventAt + 0.001, 100.0}, y[4] = {0.0, 0.0, e.value, e.value};
    const int xk[4] = {77, 78, 79, 80}, yk[4] = {66, 68, 69, 70};
    for (int i = 0; i < 4; ++i) f.gs_arg(xk[i]) = x[i], f.gs_arg(yk[i]) = y[i];
    f.gs_arg(87) = 4;
  }
}

// After a dip to 0.4 to 0.7 pu of 0.15 to 1 s and a swell to 1.16 pu the
// export peaks at most 10 % above its set point and is back within 2 % of
// it 1 s after the voltage's return, and each unit gives at most 1.02 times
// its active rating (`WRtg` of its configuration file) at its LV terminals
// (meters M1, M6: P smoothed over 20 ms), after a dip from the voltage's
// return, in a swell from its onset: group 1 feeds at its rating before the
// swell, which lifts its LV voltage by 12 % within 2 ms. After a phase jump
// of 10 or 30 degrees the export is within 2 % of its set point 1 s after
// the jump and no unit's phase current stands above 1.1 times its rated
// peak (`AmpRtg`) for more than 20 ms. No unit trips.
TEST(PlantEvents, ExportBackWithinTheRatingsAfterDipsSwellAndPhaseJumps) {
#ifdef KORVA_SANITIZED_RUN
  GTEST_SKIP() << "seven runs of 6.5 to 7.5 s: too slow in the sanitizer build";
#endif
  const Event events[] = {
      {"dip 0.4 pu 0.43 s", Kind::kDip, 32.6, 0.43, 0.4},
      {"dip 0.5 pu 0.15 s", Kind::kDip, 48.45, 0.15, 0.5},
      {"dip 0.7 pu 0.7 s", Kind::kDip, 110.1, 0.7, 0.7},
      {"dip 0.5 pu 1 s", Kind::kDip, 48.45, 1.0, 0.5},
      {"swell 1.16 pu 0.43 s", Kind::kSwell, 1.19, 0.43, 1.16},
      {"jump 10 deg", Kind::kJump, 10.0, 0.0, 0.0},
      {"jump 30 deg", Kind::kJump, 30.0, 0.0, 0.0},
  };
  int n = 0;
  for (const Event& e : events) {
    SCOPED_TRACE(e.name);
    EventFolder f("events_" + std::to_string(++n));
    const double w1 = config_value(f.dir + "/CfgFile51.txt", "WRtg") / 1000.0;  // MW
    const double w2 = config_value(f.dir + "/CfgFile57.txt", "WRtg") / 1000.0;
    const double peak1 = std::sqrt(2.0) * config_value(f.dir + "/CfgFile51.txt", "AmpRtg") / 1000.0;  // kA
    const double peak2 = std::sqrt(2.0) * config_value(f.dir + "/CfgFile57.txt", "AmpRtg") / 1000.0;
    set_event(f, e);
    const double back = kEventAt + e.duration;  // the voltage's return (the jump's time)
    const double finish = back + 1.5;
    f.finish_at(finish);
    const CaseRun r = f.go(KORVA_EMTCASE_VARIANT);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), row(finish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter fault !!")) << r.console;
    EXPECT_EQ(r.rows.back()[kState1], kGriFeed);
    EXPECT_EQ(r.rows.back()[kState2], kGriFeed);
    // The event is the one asked for: the 132 kV voltage in it.
    if (e.kind != Kind::kJump) {
      double v = 0.0;
      const std::size_t k0 = row(kEventAt + 0.05), k1 = row(back - 0.02);
      for (std::size_t k = k0; k < k1; ++k) v += r.rows[k][kVpll];
      EXPECT_NEAR(v / static_cast<double>(k1 - k0), e.level, 0.01);
    }
    double p_max = 0.0, pm1 = 0.0, pm6 = 0.0;
    for (std::size_t k = row(e.kind == Kind::kDip ? back : kEventAt); k < r.rows.size(); ++k) {
      p_max = std::max(p_max, r.rows[k][kPpoi]);
      pm1 = std::max(pm1, r.rows[k][kPM1]);
      pm6 = std::max(pm6, r.rows[k][kPM6]);
    }
    if (e.kind != Kind::kJump) {
      EXPECT_LE(p_max, 1.10 * kPsp);
      EXPECT_LE(pm1, 1.02 * w1);
      EXPECT_LE(pm6, 1.02 * w2);
    }
    for (std::size_t k = row(back + 1.0); k < r.rows.size(); ++k)
      ASSERT_NEAR(r.rows[k][kPpoi], kPsp, 0.02 * kPsp) << "at " << r.rows[k][0];
    if (e.kind == Kind::kJump) {
      int over1 = 0, over2 = 0;
      for (std::size_t k = row(kEventAt); k < r.rows.size(); ++k) {
        double i1 = 0.0, i2 = 0.0;
        for (int j = 0; j < 3; ++j) {
          i1 = std::max(i1, std::fabs(r.rows[k][static_cast<std::size_t>(kIa1 + j)]));
          i2 = std::max(i2, std::fabs(r.rows[k][static_cast<std::size_t>(kIa6 + j)]));
        }
        over1 += i1 > 1.1 * peak1 ? 1 : 0;
        over2 += i2 > 1.1 * peak2 ? 1 : 0;
      }
      EXPECT_LE(over1, 20);  // rows of 1 ms
      EXPECT_LE(over2, 20);
    }
  }
}

}  // namespace
}  // namespace korva::casetest
