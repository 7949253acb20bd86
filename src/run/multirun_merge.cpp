// Merge of the multiple-run output files and recording files of parallel
// instances, the statistics of merged and recording files, and the entries
// of the solver's main routine.
#include <algorithm>
#include <vector>

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "run/multirun_detail.hpp"
#include "run/multirun_entries.hpp"
#include "run/multirun_state.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

constexpr std::string_view kHeading = " Multiple Run Output File";

// First word: leading blanks skipped, the word ends at a blank.
std::string_view first_word(std::string_view line) {
  std::size_t a = 0;
  while (a < line.size() && line[a] == ' ') ++a;
  std::size_t b = a;
  while (b < line.size() && line[b] != ' ') ++b;
  // A blank line gives an empty word, which merge_one takes as the end of the run lines.
  return line.substr(a, b - a);
}

bool is_title_word(std::string_view w) { return w == "Run#" || w == "Run" || w == "Multiple"; }

void missing_file(const std::string& path) {
  mrun_detail::component_message(1, {"Multiple run file of an instance not found: " + path});
}

// Copies one instance file into the merged file. run_prefix goes in front
// of every run line; stop_at (> 0) is the run line at which the copy stops.
void merge_one(int in_unit, int out_unit, int32 i, std::string_view title_prefix, std::string_view run_gap,
               int32 stop_at) {
  const std::string inst = mrun_inst4(i);
  std::string rec;
  int32 runs = 0;
  while (textio::read_record(in_unit, rec, kMrunLineWidth) == textio::IoResult::Ok) {
    const std::string_view w = first_word(rec);
    // Heading and title are taken from instance 1 alone, so they do not repeat between the run
    // lines.
    if (i >= 2 && is_title_word(w)) continue;
    // Statistics blocks begin with an empty line, so any already appended to an instance's file
    // stay out of the merged one.
    if (w == "The" || w.empty()) break;
    std::string out;
    if (w == "Multiple") {
      out = std::string(kHeading);
    } else if (w == "Run#" || w == "Run") {
      out = std::string(title_prefix) + rec;
    } else {
      // The count starts at 1 with the first run line: stop_at = 5 copies four lines and stops at
      // the fifth. With 0 nothing is counted and all are copied.
      if (stop_at > 0 && ++runs >= stop_at) break;
      // Puts the instance number in front as a word of its own, which the statistics later skip.
      // Recording lines need no gap because they begin with a blank.
      out = inst + std::string(run_gap) + rec;
    }
    textio::write_record(out_unit, textio::rtrim(out));
  }
}

std::string right_align(std::string_view s, std::size_t w) {
  // Longer text loses its right end; a 17-character name in 20 columns gets three blanks in front.
  if (s.size() >= w) return std::string(s.substr(0, w));
  return std::string(w - s.size(), ' ') + std::string(s);
}

void stats_read_failed(int unit) {
  // Closes the unit here, so callers can return at once after a failed read.
  textio::close_unit(unit);
  mrun_detail::component_message(1, {"Unable to write Multiple Run Statistics due to",
                                     "an error during reading of multiple run output file!"});
}

}  // namespace

void MRUN_FILEFIN() {
  const std::string base = mrun_base_name(g_multirun.MrunBaseName);
  if (!textio::open_unit(kMrunMergeUnit, base + ".out", textio::OpenStatus::Replace)) {
    missing_file(base + ".out");
    return;
  }
  for (int32 i = 1; i <= g_setup.RunInstanceCount; ++i) {
    const std::string path = mrun_output_file_name(base, i);
    if (!textio::open_unit(kMrunInstanceUnit, path, textio::OpenStatus::Old)) {
      missing_file(path);
      // A missing instance file costs only its own runs; the merge goes on with the next instance.
      continue;
    }
    merge_one(kMrunInstanceUnit, kMrunMergeUnit, i, "Rank#", "   ", 0);
    textio::close_unit(kMrunInstanceUnit);
  }
  textio::close_unit(kMrunMergeUnit);
}

void XTRA_FILEFIN(int32 UNIT, std::string_view NAME) {
  const int out = g_datafile.DataUnit + 1;
  // Input and output are open at the same time and need separate units.
  const int in = g_datafile.DataUnit + 2;
  const std::string merged = mrun_merged_recording_file_name(NAME, UNIT);
  if (!textio::open_unit(out, merged, textio::OpenStatus::Replace)) {
    missing_file(merged);
    return;
  }
  // In an optimum search the last run of each instance repeats the optimum. With NumRuns = 5, four
  // lines per instance are merged.
  const int32 stop_at = g_multirun.ExtraOptimum == 1 ? g_run.NumRuns : 0;
  for (int32 i = 1; i <= g_setup.RunInstanceCount; ++i) {
    const std::string path = mrun_recording_file_name(NAME, UNIT, i);
    if (!textio::open_unit(in, path, textio::OpenStatus::Old)) {
      missing_file(path);
      continue;
    }
    merge_one(in, out, i, "Rank#  ", "", stop_at);
    textio::close_unit(in);
  }
  textio::close_unit(out);
}

void RUNFILE_STATS(int32 COUNTALL, int32 NVARS, int32 NCOLS, int32 UNIT, int32 NDIV, int32 MODE,
                   std::string_view NAME) {
  const auto& R = g_run;
  auto& M = g_multirun;
  // Calls in earlier steps or runs return without a message, so case code may call this in every
  // step.
  if (!(R.LastStep && R.RunIndex == R.NumRuns)) return;
  // ColumnStats has fixed arrays indexed from 1, so the column count must be bounded before
  // anything is sized or filled with it.
  if (NCOLS < 1 || NCOLS > kExtraMaxValues) return;
  if (MODE == 1 && R.RunIndex == 1) return;
  // Modes 0 and -1 read a merged file and are accepted only while the matching merge is pending.
  if ((MODE == 0 && !M.MrunMergePending) || (MODE == -1 && !M.ExtraMergePending) ||
      (MODE != 0 && MODE != -1 && MODE != 1)) {
    textio::FreeLine().text("Undefined Situation in Extra Run File Statistics").write();
    return;
  }

  // 1. The file.
  std::string path;
  if (MODE == 1)
    path = mrun_recording_file_name(NAME, UNIT, g_setup.RunInstance);
  else if (MODE == 0)
    path = mrun_base_name(M.MrunBaseName) + ".out";
  else
    path = mrun_merged_recording_file_name(NAME, UNIT);
  const int unit = g_datafile.DataUnit + 1;
  if (!textio::open_unit(unit, path, textio::OpenStatus::Old)) {
    missing_file(path);
    return;
  }
  std::string rec;
  if (textio::read_record(unit, rec) != textio::IoResult::Ok) return stats_read_failed(unit);

  // 2. Column names. The names of a recording file stand from column 17k
  // (seven columns further in a merged one), those of the merged
  // multiple-run output file in 17-character fields after "Rank#" and the
  // run column.
  if (textio::read_record(unit, rec, kMrunLineWidth) != textio::IoResult::Ok) return stats_read_failed(unit);
  // Zero-based start of the first name. In a merged recording file the second name starts at 23 +
  // 17 = 40.
  const std::size_t skip = MODE == 0 ? 5 + 9 : (MODE == -1 ? 16 + 7 : 16);
  // Entry 0 stays unused so that names and statistics share the column numbers 1..NCOLS.
  std::vector<std::string> names(static_cast<std::size_t>(NCOLS + 1));
  for (int32 k = 1; k <= NCOLS; ++k)
    names[static_cast<std::size_t>(k)] = rec.substr(skip + 17 * static_cast<std::size_t>(k - 1), 17);

  // 3. Counted runs. A merged file counts the run lines it holds, up to the
  // number the instances were to give.
  int32 n = 0;
  if (MODE == 1) {
    // COUNTALL = 0 leaves out the repeated optimum: 20 runs count as 19.
    n = COUNTALL == 0 ? R.NumRuns - 1 : R.NumRuns;
  } else {
    const int32 per = M.ExtraOptimum == 1 ? R.NumRuns - 1 : R.NumRuns;
    int32 present = 0;
    while (textio::read_record(unit, rec) == textio::IoResult::Ok && !textio::rtrim(rec).empty()) ++present;
    // RunInstance stands for the number of instances, since the recording merge is set pending
    // only on the highest-numbered one. Instance 4 with 25 runs each expects 100 lines; if 90 are
    // present, 90 are used.
    n = std::min(g_setup.RunInstance * per, present);
    if (MODE == 0) M.MrunMergeStatsDone = true;
  }
  if (n < 0) n = 0;

  // 4. and 5. The records, their summaries and densities.
  textio::rewind_unit(unit);
  for (int s = 0; s < 2; ++s)
    if (textio::read_record(unit, rec) != textio::IoResult::Ok) return stats_read_failed(unit);
  mrun_detail::ColumnStats st;
  st.start(NCOLS);
  // One flat block: column k of row r is at r * (NCOLS + 1) + k. The rows are kept because the
  // density bins need the minimum and maximum, known only after the last row.
  std::vector<f64> rows(static_cast<std::size_t>(n) * static_cast<std::size_t>(NCOLS + 1));
  for (int32 r = 0; r < n; ++r) {
    f64* v = rows.data() + static_cast<std::size_t>(r) * static_cast<std::size_t>(NCOLS + 1);
    // Merged lines have the instance number before the run number, hence one word to skip; an
    // instance's own file has none.
    if (textio::read_record(unit, rec) != textio::IoResult::Ok ||
        !mrun_detail::parse_run_line(rec, MODE == 1 ? 0 : 1, NCOLS, nullptr, v))
      return stats_read_failed(unit);
    st.add(v);
  }
  st.finish();
  // 6. The repeated optimum run is passed over.
  if (COUNTALL == 0 && textio::read_record(unit, rec) != textio::IoResult::Ok) return stats_read_failed(unit);

  // 7. Written.
  std::string title = "    ";
  for (int32 k = 1; k <= NCOLS; ++k) title += names[static_cast<std::size_t>(k)];
  mrun_detail::write_summary(unit, st, title);
  // Input columns come first and get no density table. With NVARS = 2 and NCOLS = 5, columns 3 to
  // 5 become tables 1 to 3.
  for (int32 k = NVARS + 1; k <= NCOLS; ++k) {
    mrun_detail::Density d;
    d.start(st.minv[k], st.maxv[k], NDIV);
    for (int32 r = 0; r < n; ++r)
      d.add(rows[static_cast<std::size_t>(r) * static_cast<std::size_t>(NCOLS + 1) + static_cast<std::size_t>(k)]);
    const std::string& nm = names[static_cast<std::size_t>(k)];
    const std::string name20 = MODE == 0 ? right_align(nm, 20) : nm.substr(0, 16);
    mrun_detail::write_density(unit, k - NVARS, name20, d, n);
  }
  textio::close_unit(unit);
}

void XTRA_OPTSET(int32 FLAG) { g_multirun.ExtraOptimum = FLAG; }

void XTRA_STATS(int32 NVARS, int32 NCOLS, int32 UNIT, int32 NDIV, std::string_view NAME) {
  // Turns the flag round: ExtraOptimum 1 gives COUNTALL 0, so the repeated optimum run is not
  // counted.
  RUNFILE_STATS(1 - g_multirun.ExtraOptimum, NVARS, NCOLS, UNIT, NDIV, 1, NAME);
}

void MRUN_RESET_STATE() {
  // Assigning a fresh object also clears the table of recording files and the pending flags, so
  // nothing registered before this call is merged.
  g_multirun = MultiRunState{};
}

void MRUN_MERGE_AFTER_RUNS() {
  auto& M = g_multirun;
  if (M.MrunMergePending) {
    // Must come before the statistics, which open the merged file as an existing one. In mode 0
    // the path comes from MrunBaseName, and the unit and name arguments are not used.
    MRUN_FILEFIN();
    RUNFILE_STATS(1, M.SavedVarCount, M.SavedColumnCount, 1, M.SavedDivisions, 0, M.MrunBaseName);
  }
  if (M.ExtraMergePending && M.ExtraFileCount > 0) {
    const int32 count = std::min(M.ExtraFileCount, kExtraFileRecords);
    for (int32 i = 0; i < count; ++i) {
      const auto& rec = M.ExtraFileTable[static_cast<std::size_t>(i)];
      XTRA_FILEFIN(rec.unit, rec.name);
      // With NVARS = 0 every recorded column counts as an output and gets a density table of 10
      // divisions.
      RUNFILE_STATS(1, 0, rec.count, rec.unit, 10, -1, rec.name);
    }
  }
}

}  // namespace korva
