// The multiple-run output file: its opening and size checks, the run lines,
// the optimum run of an optimum search, and the statistics after the last run.
#include <cmath>
#include <vector>

#include "input/run_setup.hpp"
#include "run/multirun_detail.hpp"
#include "run/multirun_entries.hpp"
#include "run/multirun_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace mrun_detail {

// 98% quantile of the standard normal distribution.
constexpr f64 kLevel98 = 2.053748941152;

// Resets the running totals for a new pass. Slots 0 to 12 are cleared whatever the column count,
// but add and finish work on slots 1 to ncols, so columns must not exceed 12. The minimum starts
// at +1.0e30 and the maximum at -1.0e30, so that the first ordinary value replaces both.
void ColumnStats::start(int columns) {
  ncols = columns;
  n = 0;
  for (int k = 0; k <= 12; ++k) {
    sumsq[k] = 0.0;
    sum[k] = 0.0;
    minv[k] = 1.0e30;
    maxv[k] = -1.0e30;
    mean[k] = 0.0;
    dev[k] = 0.0;
  }
}

// Takes one run's values, with column k in values[k] and values[0] not read. A value that is not a
// number fails both comparisons and leaves the minimum and maximum alone, but it spoils both sums
// of its column.
void ColumnStats::add(const f64* values) {
  ++n;
  for (int k = 1; k <= ncols; ++k) {
    const f64 v = values[k];
    sumsq[k] += v * v;
    sum[k] += v;
    if (v < minv[k]) minv[k] = v;
    if (v > maxv[k]) maxv[k] = v;
  }
}

// Turns the totals into mean and deviation. Call it once after the last add and before
// write_summary, which reads mean and dev.
void ColumnStats::finish() {
  // Mean and sample deviation as written: with no counted run the mean is
  // 0/0 and with one run the deviation is 0/0, both not a number, so that
  // the file shows that there is nothing to average or no spread to tell.
  const f64 dn = static_cast<f64>(n);
  for (int k = 1; k <= ncols; ++k) {
    mean[k] = sum[k] / dn;
    // For the values 1, 2 and 3 this gives 3 * 14 - 6 * 6 = 6, and 6 / (2 * 3) = 1 is the
    // variance. With nearly equal values rounding can push the difference slightly below zero,
    // hence the clamp before the root.
    const f64 q = dn * sumsq[k] - sum[k] * sum[k];
    dev[k] = std::sqrt((q > 0.0 ? q : 0.0) / ((dn - 1.0) * dn));
  }
}

// Lays ndiv equal ranges between lo and hi. The request is limited to 0..100 because edge and
// count have fixed room. Each edge is computed from its index rather than by adding a width, so
// rounding does not build up.
void Density::start(f64 lo, f64 hi, int divisions) {
  ndiv = divisions < 0 ? 0 : (divisions > kMrunMaxDivisions ? kMrunMaxDivisions : divisions);
  for (int i = 0; i <= kMrunMaxDivisions; ++i) {
    edge[i] = 0.0;
    count[i] = 0;
  }
  // From 0 to 10 in 4 divisions the edges are 0, 2.5, 5, 7.5 and 10. With no divisions the loop
  // does not run, which also avoids dividing by zero.
  for (int i = 0; i <= ndiv && ndiv > 0; ++i) edge[i] = lo + (hi - lo) * static_cast<f64>(i) / static_cast<f64>(ndiv);
}

// Range i holds edge[i-1] <= v < edge[i], counted from 1. With edges 0, 2.5, 5, 7.5 and 10 the
// value 2.5 falls in range 2. Values outside the edges go to the nearest end range; one that is
// not a number is counted nowhere.
void Density::add(f64 v) {
  if (ndiv < 1) return;
  if (v < edge[0]) {
    ++count[1];
    return;
  }
  // The largest value of a column equals the last edge, and the half-open test in the loop below
  // would miss it. When all values are equal the edges coincide and every value lands here, in the
  // last range.
  if (v >= edge[ndiv]) {
    ++count[ndiv];
    return;
  }
  for (int i = 1; i <= ndiv; ++i) {
    if (edge[i - 1] <= v && v < edge[i]) {
      ++count[i];
      return;
    }
  }
}

// The width of 16 is built into the field widths of MRUNO: a blank and one number make 17, and a
// complex pair with its blank, brackets and comma makes 36. Change them together.
std::string g16(f64 v) { return textio::fmt_G(v, 16, 10); }

void write_summary(int unit, const ColumnStats& st, std::string_view title) {
  using textio::write_record;
  write_record(unit, "");
  write_record(unit, "Statistical Summary Based on " + textio::fmt_I(st.n, 6) + " Runs:");
  write_record(unit, std::string(41, '-'));
  write_record(unit, textio::rtrim(title));
  // The order of the labels must match the cases of the switch below, since the row number selects
  // both.
  const char* labels[6] = {"Minimum:   ", "Maximum:   ", "Mean:      ", "Std Dev:   ", " 2% Level: ", "98% Level: "};
  for (int row = 0; row < 6; ++row) {
    std::string line = labels[row];
    for (int k = 1; k <= st.ncols; ++k) {
      f64 v = 0.0;
      switch (row) {
        case 0: v = st.minv[k]; break;
        case 1: v = st.maxv[k]; break;
        case 2: v = st.mean[k]; break;
        case 3: v = st.dev[k]; break;
        // The two levels treat the column as normally distributed: mean 10 and deviation 2 give
        // about 5.89 and 14.11. They are estimates, not values found among the runs, and may lie
        // outside the minimum and maximum.
        case 4: v = st.mean[k] - kLevel98 * st.dev[k]; break;
        default: v = st.mean[k] + kLevel98 * st.dev[k]; break;
      }
      line += g16(v);
      line += ' ';
    }
    write_record(unit, line);
  }
}

void write_density(int unit, int j, std::string_view name20, const Density& d, int n) {
  using textio::write_record;
  write_record(unit, "");
  // Variable numbers of ten and more (recording files) take the digits they need.
  write_record(unit, "Probability Density Functions (%) for Variable " + textio::fmt_I(j, j >= 10 ? 2 : 1) + ", " +
                         textio::pad(name20, 20));
  write_record(unit, std::string(67, '-'));
  write_record(unit, "Centre of Range     Probability(%)   Cumulative Prob.(%)   100-Cumulative Prob.");
  // The cumulative share is taken from the cumulative count, so that it
  // ends at exactly 100 and its complement at exactly 0.
  int cum_count = 0;
  const f64 dn = static_cast<f64>(n);
  for (int i = 1; i <= d.ndiv; ++i) {
    const f64 centre = (d.edge[i - 1] + d.edge[i]) * 0.5;
    // With 8 runs and counts of 2 and 6 the shares are 25 and 75, the cumulative values 25 and
    // 100, and the complements 75 and 0. Without runs the shares are written as 0 instead of
    // dividing by zero.
    const f64 share = n > 0 ? static_cast<f64>(d.count[i]) * 100.0 / dn : 0.0;
    cum_count += d.count[i];
    const f64 cum = n > 0 ? static_cast<f64>(cum_count) * 100.0 / dn : 0.0;
    std::string line;
    for (f64 v : {centre, share, cum, 100.0 - cum}) {
      line += g16(v);
      line += "    ";
    }
    write_record(unit, line);
  }
}

// Reads one run line back into values[1..ncols]. Leading words are skipped first, then the run
// number is read and dropped, then one item per column. It returns false at the first item that
// cannot be read, so values may then be partly filled.
bool parse_run_line(std::string_view line, int skip_words, int ncols, const int32* types, f64* values) {
  std::size_t pos = 0;
  for (int w = 0; w < skip_words; ++w) {
    while (pos < line.size() && line[pos] == ' ') ++pos;
    if (pos >= line.size()) return false;
    while (pos < line.size() && line[pos] != ' ') ++pos;
  }
  auto rd = textio::ListReader::from_text(line.substr(pos));
  rd.keep_non_finite();  // the file of the runs, as they wrote it
  int run = 0;
  if (rd.read(run) != textio::IoResult::Ok) return false;
  for (int k = 1; k <= ncols; ++k) {
    // The column type matters because a complex item is a bracketed pair in the text and must be
    // read as one. Its magnitude stands for it, so (3,4) counts as 5. Without a type table every
    // column is read as a real.
    if (types != nullptr && types[k] == 3) {
      c64 c(0.0, 0.0);
      if (rd.read(c) != textio::IoResult::Ok) return false;
      values[k] = std::abs(c);
    } else {
      f64 v = 0.0;
      if (rd.read(v) != textio::IoResult::Ok) return false;
      values[k] = v;
    }
  }
  return true;
}

}  // namespace mrun_detail

using mrun_detail::cut;
using mrun_detail::fail;

namespace {

// 1-based position of the last non-blank character (0 when all blank).
int last_nonblank(const std::string& s) { return static_cast<int>(textio::rtrim(s).size()); }

// Puts text into a fixed-width buffer from 0-based position at, cut at its end.
void put(std::string& buf, int at, std::string_view text) {
  // The buffer keeps its length whatever is put in. At position 350 of a 360-character buffer a
  // 17-character field loses its last 7 characters, and a start beyond the end writes nothing.
  if (at < 0 || at >= static_cast<int>(buf.size())) return;
  const std::size_t room = buf.size() - static_cast<std::size_t>(at);
  buf.replace(static_cast<std::size_t>(at), text.size() < room ? text.size() : room,
              text.substr(0, text.size() < room ? text.size() : room));
}

std::string right_align(std::string_view s, std::size_t w) {
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), ' ') + std::string(s);
}

// The unit is closed first because control does not come back from here.
[[noreturn]] void read_back_failed() {
  textio::close_unit(kMrunUnit);
  fail("MRUNO", {"Unable to write Multiple Run Statistics due to",
                 "an error during reading of multiple run output file!"});
}

bool skip_records(int unit, int count) {
  std::string rec;
  for (int i = 0; i < count; ++i)
    if (textio::read_record(unit, rec) != textio::IoResult::Ok) return false;
  return true;
}

// Statistics over the runs, appended after the last run line.
void write_statistics(int32 OPT, int32 NVARS, int32 NOUTS, int32 NDIV) {
  auto& W = g_mrun;
  const auto& R = g_run;
  // The last run of an optimum search repeats the best run, so it is left out of the statistics to
  // avoid counting it twice: 11 runs give 10 counted ones.
  const int n = OPT == 1 ? R.NumRuns - 1 : R.NumRuns;
  int C = NVARS + NOUTS;
  // ColumnStats and ColumnType have room for 12 columns, so the count is limited before it is used
  // as an index.
  if (C > kMrunMaxColumns) C = kMrunMaxColumns;
  if (C < 0) C = 0;

  textio::rewind_unit(kMrunUnit);
  // The two records passed over are the heading and the column titles that MRUNO writes in run 1.
  if (!skip_records(kMrunUnit, 2)) read_back_failed();
  mrun_detail::ColumnStats st;
  st.start(C);
  // The values are kept because the density ranges need each column's minimum and maximum, known
  // only after all runs are read. Slot 0 of each row stays unused so that columns keep their
  // numbers from 1: with C = 5, column 4 of the third run is at 2 * 6 + 4 = 16.
  std::vector<f64> rows(static_cast<std::size_t>(n > 0 ? n : 0) * static_cast<std::size_t>(C + 1));
  std::string rec;
  for (int r = 0; r < n; ++r) {
    if (textio::read_record(kMrunUnit, rec) != textio::IoResult::Ok) read_back_failed();
    f64* v = rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(C + 1);
    if (!mrun_detail::parse_run_line(rec, 0, C, W.ColumnType.data(), v)) read_back_failed();
    st.add(v);
  }
  st.finish();
  std::vector<mrun_detail::Density> dens(static_cast<std::size_t>(NOUTS > 0 ? NOUTS : 0));
  for (int j = 1; j <= NOUTS && NVARS + j <= C; ++j) {
    auto& d = dens[static_cast<std::size_t>(j - 1)];
    d.start(st.minv[NVARS + j], st.maxv[NVARS + j], NDIV);
    for (int r = 0; r < n; ++r) d.add(rows[static_cast<std::size_t>(r) * static_cast<std::size_t>(C + 1) +
                                           static_cast<std::size_t>(NVARS + j)]);
  }
  // In an optimum search the optimum block and the repeated run follow.
  if (OPT == 1 && !skip_records(kMrunUnit, 4)) read_back_failed();

  // By now every record has been read, including in an optimum search the blank line, the message,
  // the titles and the repeated run. Writing therefore continues at the end of the file, and
  // writing earlier would land among the run lines.
  mrun_detail::write_summary(kMrunUnit, st, W.StatTitle);
  for (int j = 1; j <= NOUTS && NVARS + j <= C; ++j)
    mrun_detail::write_density(kMrunUnit, j, W.VarNames[static_cast<std::size_t>(NVARS + j)],
                               dens[static_cast<std::size_t>(j - 1)], n);
  textio::write_record(kMrunUnit, "");
  textio::write_record(kMrunUnit, "Initial Seed Used in Random Number Generation");
  textio::write_record(kMrunUnit, std::string(45, '-'));
  textio::write_record(kMrunUnit, "Initial Seed");
  textio::write_record(kMrunUnit, mrun_detail::free_integer(W.MrunInitialSeed));
  textio::close_unit(kMrunUnit);
}

}  // namespace

// Prepares the output file once, in the first step of run 1; other calls return at once. The
// limits are checked before the file is replaced. The unit then stays open across the runs until
// write_statistics closes it.
void MRUNOINI(int32 NVARS, int32 NOUTS, int32 NDIV, std::string_view NAME) {
  const auto& R = g_run;
  if (!(R.FirstStep && R.RunIndex == 1)) return;
  if (NVARS > kMrunMaxVars) fail("MRUNOINI", {"Too Many Multiple Run Variables! ", "Only Up To 6 Variables Allowed!"});
  if (NOUTS > 0 && g_setup.ProjectRole == 1)
    fail("MRUNOINI", {"Multiple Run component in a Master project ", "cannot be used to monitor outputs. Use mrun_extra ",
                      "component in Slave projects. "});
  if (NOUTS > kMrunMaxVars)
    fail("MRUNOINI", {"Too Many Multiple Run Output Variables! ", "Only Up To 6 Variables Allowed!"});
  if (NDIV > kMrunMaxDivisions)
    fail("MRUNOINI", {"Too Many Probability Density Divisions! ", "Only Up To 100 are Allowed!"});
  const std::string base = mrun_base_name(NAME);
  const int32 inst = g_setup.RunInstance;
  // Only the last of several instances notes the base name and the column counts for the merge. A
  // single instance has nothing to merge and leaves the pending flag alone.
  if (inst == g_setup.RunInstanceCount && g_setup.RunInstanceCount > 1) {
    auto& M = g_multirun;
    M.MrunBaseName = textio::pad(base, 72);
    M.SavedDivisions = NDIV;
    M.SavedVarCount = NVARS;
    M.SavedColumnCount = NVARS + NOUTS;
    M.MrunMergePending = true;
  }
  auto& W = g_mrun;
  W.MrunFileName = mrun_output_file_name(base, inst);
  // Every later line goes to this file; a file that cannot be made is an
  // error now rather than runs whose results are lost.
  if (!textio::open_unit(kMrunUnit, W.MrunFileName, textio::OpenStatus::Replace))
    fail("MRUNOINI", {"Unable to open Multiple Run output file ", W.MrunFileName});
}

// Adds one column to the run line per call, in the last step of a run. Inputs come with negative
// IDX and outputs with positive IDX. Input 1 must come first, because it clears the line, and the
// column that completes the line must come last, because it writes it.
void MRUNO(int32 OPT, int32 OBJIDX, int32 SENSE, int32 IDX, int32 TYPE, int32 NVARS, int32 NOUTS, int32 NDIV,
           bool L, int32 I, f64 R, c64 C, std::string_view NAME) {
  const auto& RC = g_run;
  if (!RC.LastStep) return;
  auto& W = g_mrun;
  const bool run1 = RC.RunIndex == 1;

  // 1. Start of the line.
  if (IDX == -1) {
    W.RunLine.assign(kMrunLineWidth, ' ');
    put(W.RunLine, 0, textio::fmt_I(RC.RunIndex, 5));
    // The run number fills 5 characters, so the first field starts at position 13.
    W.P = last_nonblank(W.RunLine) + 8;
    W.ColumnCount = 0;
    if (run1) {
      W.RunTitle.assign(kMrunLineWidth, ' ');
      W.StatTitle.assign(kMrunLineWidth, ' ');
      put(W.RunTitle, 0, textio::FreeLine().text(" Run #").lines().front());
      W.P1 = last_nonblank(W.RunTitle) + 2;
      W.P2 = 6;
    } else {
      W.P1 = 0;
      W.P2 = 0;
    }
  }

  // 2. The field.
  std::string field;
  int width = 0;
  switch (TYPE) {
    case 0: field = " " + textio::fmt_I(L ? 1 : 0, 5); width = 17; break;
    case 1: field = " " + textio::fmt_I(I, 5); width = 17; break;
    case 2: field = " " + mrun_detail::g16(R); width = 17; break;
    case 3:
      field = " (" + mrun_detail::g16(C.real()) + "," + mrun_detail::g16(C.imag()) + ")";
      width = 36;
      break;
    default: break;
  }
  // An unknown TYPE leaves the width at 0 and adds no field, no column type and no title, which
  // keeps the three in step.
  if (width > 0) {
    put(W.RunLine, W.P, textio::pad(field, static_cast<std::size_t>(width)));
    W.P += width;
    if (W.ColumnCount < kMrunMaxColumns) W.ColumnType[static_cast<std::size_t>(++W.ColumnCount)] = TYPE;
  }

  // 3. Names and titles, in run 1.
  if (run1) {
    // Inputs take slots 1 to NVARS and outputs follow: with NVARS = 3, IDX -2 gives slot 2 and IDX
    // 1 gives slot 4. write_statistics finds the output names by the same rule.
    const int slot = IDX < 0 ? -IDX : NVARS + IDX;
    const std::string name = cut(NAME, 15);
    if (slot >= 1 && slot <= kMrunMaxColumns) W.VarNames[static_cast<std::size_t>(slot)] = name;
    if (width > 0) {
      const std::string title = textio::pad(right_align(name, 17), static_cast<std::size_t>(width));
      put(W.RunTitle, W.P1, title);
      put(W.StatTitle, W.P2, title);
      W.P1 += width;
      W.P2 += width;
    }
  }

  // 4. Optimum search, in every run but the last.
  if (OPT == 1 && RC.RunIndex != RC.NumRuns) {
    // Inputs are only held here until the objective arrives. They must therefore be reported
    // before the objective's column, or the copy below would take values of the previous run.
    if (IDX < 0) {
      const int k = -IDX;
      if (k <= kMrunMaxVars) {
        if (TYPE == 1)
          W.CurInt[static_cast<std::size_t>(k)] = I;
        else
          W.CurReal[static_cast<std::size_t>(k)] = R;
      }
    } else if (IDX == OBJIDX) {
      f64 v = 0.0;
      switch (TYPE) {
        case 0: v = L ? 1.0 : 0.0; break;
        case 1: v = static_cast<f64>(I); break;
        case 3: v = std::abs(C); break;
        default: v = R; break;
      }
      // Of equal objectives the earlier run stays the optimum.
      const bool better = run1 || (SENSE == 0 ? v < W.BestObjective : v > W.BestObjective);
      // Run 1 is always accepted, so BestObjective needs no starting value. With SENSE 0 the
      // smallest objective wins, otherwise the largest: objectives 5, 3, 3 with SENSE 0 leave run
      // 2 as the optimum.
      if (better) {
        W.BestObjective = v;
        W.OptimumRun = RC.RunIndex;
        // Both stores are copied because the type of each input is not kept here. MRUNV_REAL and
        // MRUNV_INT take their values from these copies in the last run.
        for (int k = 1; k <= NVARS && k <= kMrunMaxVars; ++k) {
          W.OptIntValues[static_cast<std::size_t>(k)] = W.CurInt[static_cast<std::size_t>(k)];
          W.OptRealValues[static_cast<std::size_t>(k)] = W.CurReal[static_cast<std::size_t>(k)];
        }
      }
    }
  }

  // 5. The line is complete.
  const bool complete = (NOUTS > 0 && IDX == NOUTS) || (NOUTS == 0 && (IDX < 0 ? -IDX : IDX) == NVARS);
  if (!complete) return;
  // The titles are complete only when the last column of run 1 has arrived, so the heading is
  // written here and not when the file is opened.
  if (run1) {
    textio::FreeLine().text("Multiple Run Output File").write(kMrunUnit);
    textio::write_record(kMrunUnit, textio::rtrim(W.RunTitle));
  }
  if (OPT == 1 && RC.RunIndex == RC.NumRuns) {
    textio::write_record(kMrunUnit, "");
    textio::write_record(kMrunUnit, "The optimum occurred for run # " + textio::fmt_I(W.OptimumRun, 6) +
                                        " and has been repeated for the last run below:");
    textio::write_record(kMrunUnit, textio::rtrim(W.RunTitle));
  }
  textio::write_record(kMrunUnit, textio::rtrim(W.RunLine));
  // The last run line has to be in the file before this call, which reads the whole file back.
  if (RC.RunIndex == RC.NumRuns) write_statistics(OPT, NVARS, NOUTS, NDIV);
}

}  // namespace korva
