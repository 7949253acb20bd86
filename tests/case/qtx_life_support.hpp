// Shared helpers of the life-case tests (tests/cases/qtx_life): a scratch
// copy of the case with a run's events, its channels and the searches of
// its rows.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "modules_support.hpp"

namespace korva::lifetest {

using casetest::CaseRun;
using casetest::config_value;
using casetest::replace_in;
using casetest::run_case;
using casetest::Scratch;

// Channels of the life case (1-based, as its source lists them).
enum LifeChannel {
  kCode = 1, kP, kQ, kVdc, kVin, kIdc, kPsp, kQsp, kOpenA, kOpenR, kOpenP, kVgrid, kFgrid, kWRtgOut, kStaA,
  kWSptIn, kVArSptIn, kCmdIn, kAckIn, kVa, kOpenC, kVbus, kVterm, kPterm, kQterm, kLifeChannels = kQterm
};
inline constexpr int kLifeFiles = (kLifeChannels + 9) / 10;
inline constexpr double kLifePrint = 1e-3;  // the map's print step (s)

// A scratch copy of the life case: its configuration in the folder, the
// map, the pages and the events in its "run" folder.
struct LifeFolder : Scratch {
  explicit LifeFolder(const std::string& name) : Scratch(name), run(dir + "/run") {
    const std::string src = std::string(KORVA_TEST_CASES_DIR) + "/qtx_life";
    const std::string plant = std::string(KORVA_PLANT_RUN_DIR);
    std::system(("mkdir -p '" + run + "' && cp " + src + "/run/* " + plant + "/QTxxxx.dta " + plant +
                 "/AvgBridge.dta '" + run + "/' && cp " + src + "/CfgFile51.txt '" + dir + "/'")
                    .c_str());
  }
  std::string config() const { return dir + "/CfgFile51.txt"; }
  // Lines added to the end of the case's configuration file.
  void add_config(const std::string& lines) const { std::ofstream(config(), std::ios::app) << lines; }
  void events(const std::string& text) const { std::ofstream(run + "/life_events.txt") << text; }
  void finish_at(double t) const {
    EXPECT_TRUE(replace_in(run + "/life.map", " FINISH_TIME = 4.0", " FINISH_TIME = " + std::to_string(t)));
  }
  CaseRun go() const {
    return run_case(KORVA_LIFE_CASE, run, "0\n0\nlife.map\n1\n1\nlf\n0\n0\n", "", "lf", kLifeFiles);
  }
  std::string run;
};

inline double ch(const std::vector<double>& row, int c) { return row[static_cast<std::size_t>(c)]; }

// The first printed time from t0 on at which the channel has value v; -1
// when never.
inline double first_time(const CaseRun& r, int c, double v, double t0 = 0.0) {
  for (const auto& row : r.rows)
    if (row[0] >= t0 && ch(row, c) == v) return row[0];
  return -1.0;
}

// The first printed time from t0 on at which pred(row) holds; -1 when never.
template <class Pred>
inline double first_when(const CaseRun& r, double t0, Pred pred) {
  for (const auto& row : r.rows)
    if (row[0] >= t0 && pred(row)) return row[0];
  return -1.0;
}

// The distinct values of a channel from t0 to t1, in order.
inline std::vector<double> codes(const CaseRun& r, double t0, double t1) {
  std::vector<double> seq;
  for (const auto& row : r.rows) {
    if (row[0] < t0 || row[0] > t1) continue;
    if (seq.empty() || seq.back() != ch(row, kCode)) seq.push_back(ch(row, kCode));
  }
  return seq;
}

inline std::string show(const std::vector<double>& seq) {
  std::ostringstream o;
  for (const double v : seq) o << v << ' ';
  return o.str();
}

// The rows of a table this build runs: all of them; the sanitizer build, some
// twenty times slower, only those named in `sanitized` (chosen so that they
// reach the code the other rows run), in the table's order.
template <class Row>
std::vector<Row> rows_of_this_build(const std::vector<Row>& all, const std::vector<std::string>& sanitized) {
#ifdef KORVA_SANITIZED_RUN
  std::vector<Row> rows;
  for (const Row& r : all)
    for (const std::string& name : sanitized)
      if (name == r.name) rows.push_back(r);
  return rows;
#else
  (void)sanitized;
  return all;
#endif
}

}  // namespace korva::lifetest
