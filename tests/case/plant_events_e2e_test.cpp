// The bundled plant (examples/plant) after dips, a swell and phase jumps of
// the grid, on the test variant of the case executable (emtcase_variant,
// the case's own sources with GridSource's and FaultBlock's arguments read
// from main_values.txt of the run's folder): the variant with the case's
// values gives the case's outputs, and after each event the export and the
// units stay within what the units' files rate them for and the export is
// back on its set point within a second.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "plant_variant.hpp"

namespace korva::casetest {
namespace {

// The export's set point: 90 MW times the case's control c4 = 0.4.
constexpr double kPsp = 90.0 * 0.4;
// The event's time: the programmed fault's start, with both groups feeding
// at their set points since 4.5 s.
constexpr double kEventAt = 5.0;

// The runs' finish: past the programmed fault's start.
constexpr double kSameTo = 5.5;

// With the case's own values the variant's run is the case executable's, to
// the digit of every channel: both runs write the same output files.
TEST(PlantEvents, VariantWithTheCasesValuesGivesTheCasesOutputs) {
  EventFolder a("events_case"), b("events_variant");
  a.finish_at(kSameTo);
  b.finish_at(kSameTo);
  const CaseRun ra = run_case(KORVA_EMTCASE, a.run, kPlantAnswers, "", "plant", kPlantOutFiles);
  const CaseRun rb = b.go(KORVA_EMTCASE_VARIANT);
  ASSERT_EQ(ra.status, 0) << ra.console;
  ASSERT_EQ(rb.status, 0) << rb.console;
  ASSERT_EQ(rb.rows.size(), plant_row(kSameTo) + 1);
  for (int k = 1; k <= kPlantOutFiles; ++k) {
    char name[32];
    std::snprintf(name, sizeof name, "/plant_%02d.out", k);
    EXPECT_EQ(e2e::slurp(a.run + name), e2e::slurp(b.run + name)) << name;
  }
}

// After a dip to 0.4 to 0.7 pu of 0.15 to 1 s and a swell of the source to
// 1.05 to 1.19 pu (1.06 to 1.16 pu at the 132 kV point; from some 1.11 pu
// the units ride through) the export peaks at most 10 % above its set
// point and is back within 2 % of it 1 s after the voltage's return, and
// each unit gives at most 1.02 times its active rating (`WRtg` of its
// configuration file) at its LV terminals (meters M1, M6: P smoothed over
// 20 ms), after a dip from the voltage's return, in a swell from its onset
// to 1.5 s after its end: group 1 feeds at its rating before the swell,
// which lifts its LV voltage by 6 to 12 % within some 30 ms, and its power
// stays on the set point only while its d current follows the voltage
// (a power set point divided by a filtered voltage gave up to 1.037 times
// the rating at 1.09 pu). After a phase jump
// of 10 or 30 degrees the export is within 2 % of its set point 1 s after
// the jump and no unit's phase current stands above 1.1 times its rated
// peak (`AmpRtg`) for more than 20 ms. No unit trips.
TEST(PlantEvents, ExportBackWithinTheRatingsAfterDipsSwellAndPhaseJumps) {
  const Event events[] = {
      {"dip 0.4 pu 0.43 s", Kind::kDip, 32.6, 0.43, 0.4},
      {"dip 0.5 pu 0.15 s", Kind::kDip, 48.45, 0.15, 0.5},
      {"dip 0.7 pu 0.7 s", Kind::kDip, 110.1, 0.7, 0.7},
      {"dip 0.5 pu 1 s", Kind::kDip, 48.45, 1.0, 0.5},
      {"swell 1.16 pu 0.43 s", Kind::kSwell, 1.19, 0.43, 1.16},
      {"swell of the source 1.05 pu", Kind::kSwell, 1.05, 0.43, 1.06},
      {"swell of the source 1.09 pu", Kind::kSwell, 1.09, 0.43, 1.10},
      {"swell of the source 1.11 pu", Kind::kSwell, 1.11, 0.43, 1.10},
      {"swell of the source 1.13 pu", Kind::kSwell, 1.13, 0.43, 1.12},
      {"swell of the source 1.16 pu", Kind::kSwell, 1.16, 0.43, 1.14},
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
    set_event(f, e, kEventAt);
    const double back = kEventAt + e.duration;  // the voltage's return (the jump's time)
    const double finish = back + 1.5;
    f.finish_at(finish);
    const CaseRun r = f.go(KORVA_EMTCASE_VARIANT);
    ASSERT_EQ(r.status, 0) << r.console;
    ASSERT_EQ(r.rows.size(), plant_row(finish) + 1);
    EXPECT_FALSE(has(r.console, "!! Inverter fault !!")) << r.console;
    EXPECT_EQ(r.rows.back()[kState1], kGriFeed);
    EXPECT_EQ(r.rows.back()[kState2], kGriFeed);
    // The event is the one asked for: the 132 kV voltage in it.
    if (e.kind != Kind::kJump) {
      double v = 0.0;
      const std::size_t k0 = plant_row(kEventAt + 0.05), k1 = plant_row(back - 0.02);
      for (std::size_t k = k0; k < k1; ++k) v += r.rows[k][kVpll];
      EXPECT_NEAR(v / static_cast<double>(k1 - k0), e.level, 0.01);
    }
    double p_max = 0.0, pm1 = 0.0, pm6 = 0.0;
    for (std::size_t k = plant_row(e.kind == Kind::kDip ? back : kEventAt); k < r.rows.size(); ++k) {
      p_max = std::max(p_max, r.rows[k][kPpoi]);
      pm1 = std::max(pm1, r.rows[k][kPM1]);
      pm6 = std::max(pm6, r.rows[k][kPM6]);
    }
    if (e.kind != Kind::kJump) {
      EXPECT_LE(p_max, 1.10 * kPsp);
      EXPECT_LE(pm1, 1.02 * w1) << pm1 / w1 << " times WRtg";
      EXPECT_LE(pm6, 1.02 * w2) << pm6 / w2 << " times WRtg";
    }
    for (std::size_t k = plant_row(back + 1.0); k < r.rows.size(); ++k)
      ASSERT_NEAR(r.rows[k][kPpoi], kPsp, 0.02 * kPsp) << "at " << r.rows[k][0];
    if (e.kind == Kind::kJump) {
      int over1 = 0, over2 = 0;
      for (std::size_t k = plant_row(kEventAt); k < r.rows.size(); ++k) {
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
