// Helpers shared by the multiple-run routines.
#pragma once

#include <initializer_list>
#include <string>
#include <string_view>

#include "storage/rt_array.hpp"

namespace korva::mrun_detail {

// A message of several lines through the component message reporter,
// naming the current component (line counts n, 0, ..., 0, -1).
void component_message(int32 severity, std::initializer_list<std::string_view> lines);
// An error message, then the abort reporter with the routine name.
[[noreturn]] void fail(std::string_view routine, std::initializer_list<std::string_view> lines);

// The text cut at its last non-blank character and at n characters.
std::string cut(std::string_view s, std::size_t n);
// Free-format integer line: one blank and the integer in 12 columns.
std::string free_integer(long long v);

// The statistics block of a multiple-run or recording file over columns
// 1..ncols: n counted runs, the per-column summaries, and the density tables
// of the columns first_density..ncols (j counted from 1).
struct ColumnStats {
  int ncols = 0;
  int n = 0;
  f64 sumsq[13] = {};
  f64 sum[13] = {};
  f64 minv[13] = {};
  f64 maxv[13] = {};
  f64 mean[13] = {};
  f64 dev[13] = {};
  void start(int columns);
  void add(const f64* values);  // values[1..ncols]
  void finish();                // mean and deviation
};

// Bin edges and counts of one column over ndiv divisions.
struct Density {
  int ndiv = 0;
  f64 edge[101] = {};
  int count[101] = {};
  void start(f64 lo, f64 hi, int divisions);
  void add(f64 v);
};

// Fields of the statistics rows and density tables.
std::string g16(f64 v);  // G16.10
// Writes the summary block: an empty line, the heading with n, the rule, the
// title line as given (trailing blanks dropped) and the six rows.
void write_summary(int unit, const ColumnStats& st, std::string_view title);
// Writes one density table: an empty line, the heading with j and the
// 20-character name field, the rule, the column headings and the rows.
void write_density(int unit, int j, std::string_view name20, const Density& d, int n);
// Parses a run line: `skip_words` leading words (an instance number), the run
// number and ncols values (complex columns as their magnitude); false when
// the line does not hold them.
bool parse_run_line(std::string_view line, int skip_words, int ncols, const int32* types, f64* values);

}  // namespace korva::mrun_detail
