// A case run end to end twice in one scratch folder: from its data files
// to the finish time, writing a snapshot at half time, and from that
// snapshot for the second half. The ".out" rows of both runs are kept by
// step number, so that the continued run can be checked row for row.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "e2e_probe/probe_support.hpp"

namespace korva::e2e {

using StepRows = std::map<long, std::vector<double>>;

// The rows of the ".out" files base_01.out .. (nfiles of them) by step
// number, without the time.
inline StepRows rows_by_step(const std::string& base, double delt, int nfiles = 1) {
  StepRows out;
  for (auto& r : read_out_files(base, nfiles))
    out[std::lround(r[0] / delt)] = std::vector<double>(r.begin() + 1, r.end());
  return out;
}

// Console answers of a run from the data files with a snapshot at snap_time.
inline std::string data_answers(const std::string& map, double snap_time, const std::string& snap,
                                const std::string& base) {
  return "0\n1\n" + std::to_string(snap_time) + "\n" + snap + "\n" + map + "\n1\n1\n" + base + "\n0\n0\n";
}

// Console answers of a run from the snapshot file `from` for duration.
inline std::string snap_answers(const std::string& from, double duration, const std::string& base) {
  return "1\n0\n0\n1\n1\n" + base + "\n0\n" + from + "\n" + std::to_string(duration) + "\n0\n";
}

// The 14 significant digits of the ".out" files.
inline double digits14(double x) { return 1e-13 * (1.0 + std::fabs(x)); }

struct HalfTimeRuns {
  std::string full_console, cont_console;
  int full_status = -1, cont_status = -1;
  StepRows full, cont;
};

// Runs exe in dir, which holds the case's files: the full run of map with
// a snapshot at half, then the run from the snapshot for half; each writes
// nfiles ".out" files.
inline HalfTimeRuns run_full_and_continued(const std::string& exe, const std::string& dir, const std::string& map,
                                           double half, double delt, int nfiles = 1) {
  HalfTimeRuns x;
  std::ofstream(dir + "/a_full") << data_answers(map, half, "snap", "full");
  std::ofstream(dir + "/a_cont") << snap_answers("snap.snp", half, "cont");
  x.full_status = run_alone(exe, dir, "a_full", x.full_console);
  x.cont_status = run_alone(exe, dir, "a_cont", x.cont_console);
  x.full = rows_by_step(dir + "/full", delt, nfiles);
  x.cont = rows_by_step(dir + "/cont", delt, nfiles);
  return x;
}

// Every row of the continued run stands in the full run at the same step,
// equal within rel (1 + |value|); by default to the digits the files keep.
// With to_scale, |value| is the channel's largest magnitude over the
// continued steps instead: a drift carried on from the snapshot's last
// digits is an absolute error of the solution, which a channel swinging
// through zero keeps at its crossing.
inline void expect_rows_of_full_run(const HalfTimeRuns& r, double rel = 1e-13, bool to_scale = false) {
  std::vector<double> scale;
  for (const auto& [step, row] : r.cont) {
    const auto it = r.full.find(step);
    ASSERT_NE(it, r.full.end()) << step;
    ASSERT_EQ(row.size(), it->second.size());
    scale.resize(row.size(), 0.0);
    for (std::size_t c = 0; c < row.size(); ++c) scale[c] = std::max(scale[c], std::fabs(it->second[c]));
  }
  for (const auto& [step, row] : r.cont) {
    const std::vector<double>& full = r.full.at(step);
    for (std::size_t c = 0; c < row.size(); ++c)
      EXPECT_NEAR(row[c], full[c], rel * (1.0 + (to_scale ? scale[c] : std::fabs(full[c]))))
          << "step " << step << " channel " << c + 1;
  }
}

// Both runs ended normally, the full one with the rows of steps 0 to last
// and the continued one with those of steps last / 2 + 1 to last, each
// equal to the full run's within rel.
inline void expect_continued_second_half(const HalfTimeRuns& r, long last, double rel) {
  ASSERT_EQ(r.full_status, 0) << r.full_console;
  ASSERT_EQ(r.cont_status, 0) << r.cont_console;
  ASSERT_EQ(r.full.size(), static_cast<std::size_t>(last + 1)) << r.full_console;
  ASSERT_EQ(r.full.begin()->first, 0);
  ASSERT_EQ(r.full.rbegin()->first, last);
  ASSERT_EQ(r.cont.size(), static_cast<std::size_t>(last - last / 2)) << r.cont_console;
  ASSERT_EQ(r.cont.begin()->first, last / 2 + 1);
  ASSERT_EQ(r.cont.rbegin()->first, last);
  expect_rows_of_full_run(r, rel);
}

}  // namespace korva::e2e
