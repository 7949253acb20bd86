#include "run/output_files.hpp"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "run/run_state.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/numbered_messages.hpp"
#include "link/record_output.hpp"
#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "platform/cpu.hpp"
#include "storage/node_arrays.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace tio = korva::textio;

namespace {

// Where the writer finds the state it shares with the rest of the solver.
inline f64* pgb_values() { return g_nodes.PGB.data(); }
inline f64& pgb(int32 k) { return g_nodes.PGB(k); }
inline std::string_view pgbname(int32 k) {
  return std::string_view(reinterpret_cast<const char*>(&g_nodes.PGBNAME(k)), sizeof(ChannelRecord));
}
inline int32 ipgbs(int32 k) { return g_nodes.IPGBS(k); }
inline int32 mpgbs(int32 k) { return g_nodes.MPGBS(k); }
inline int32 num_pgb_names() { return g_run.NumPgbNames; }
inline int32 num_mpgbs() { return g_run.NumMpgbs; }
inline std::string_view output_name() { return g_setup.FileNameTable[kSlotOutput]; }
inline int32& data_unit() { return g_datafile.DataUnit; }
inline std::string& data_file_name() { return g_datafile.DataFileName; }
inline std::string& data_line_text() { return g_datafile.DataLineText; }
inline void clear_msg_args() { g_msg.MsgArgs = ComponentIdentity{}; }
inline bool snap_relative_time() { return g_run.SnapRelativeTime; }
inline int32 snap_step() { return g_run.SNAP_IIISNP; }
inline f64 screen_pmin() { return g_options.SCREEN_PMIN; }
inline f64 screen_pmax() { return g_options.SCREEN_PMAX; }

const std::string_view kRoutine = "OUTPUTFILE";

// Channel set of the run: all channels in the last run, the multiple-run
// channels in the others.
inline int32 channel_set_size() { return g_run.LastRun ? num_pgb_names() : num_mpgbs(); }
inline int32 channel_of_set(int32 j) { return g_run.LastRun ? ipgbs(j) : mpgbs(j); }

// A channel list entry (IPGBS or MPGBS from the map file) that names no
// channel of the arrays would be read outside them.
inline bool channel_exists(int32 c) {
  return c >= 1 && c <= g_nodes.PGB.extent(1) && c <= g_nodes.PGBNAME.extent(1);
}
[[noreturn]] void bad_channel(int32 j, int32 c) {
  COMP_MESSAGE(0, 0, 2, 1,
               "Output channel " + std::to_string(j) + " refers to channel " + std::to_string(c) +
                   ", which does not exist");
  ABNORMAL_END(kRoutine, 0);
}

// The line of the ".inf" file for channel k of the set: the channel's name
// where it lies, or pieced together in buf.
std::string_view description_line(int32 k, std::string& buf) {
  if (g_run.LastRun) return tio::rtrim(pgbname(ipgbs(k)));
  buf.assign(pgbname(k).substr(0, 15));
  buf += pgbname(mpgbs(k)).substr(15);
  return tio::rtrim(buf);
}

// The values of the ".out" files are G23.14 fields, ten a record after the
// time, each after one blank.
constexpr int kValueWidth = 23;
constexpr int kValuesPerRecord = 10;
constexpr int kRecordChars = kValueWidth + kValuesPerRecord * (1 + kValueWidth);
inline char* put_g23(char* p, f64 v) { return tio::write_G23_14(p, v); }

// Opens DataFileName for writing (created or replaced) on the unit above
// DataUnit and raises DataUnit, as OPENFILE1 with mode 0 does. The output
// files open here directly: up to 999 ".out" files stay open at once, far
// deeper than the include depth that the data-file readers allow.
void open_output_unit() {
  data_unit() += 1;
  const std::string name(tio::rtrim(data_file_name()));
  if (!name.empty() && tio::open_unit(data_unit(), name, tio::OpenStatus::Replace)) return;
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "KORVA: Error while opening file: " + name);
  ABNORMAL_END("OPENFILE1", 0);
}

// Fatal write failure of mode 1: numbered message 20 with the file's name
// (the first 34 characters of it, in the 72-character data line).
[[noreturn]] void header_write_failed(const std::string& name) {
  data_line_text() = tio::pad(std::string_view(name).substr(0, 34), 72);
  OUTMSG(20, 0, 0, 0, 0.0, 0.0, data_line_text());
  ABNORMAL_END(kRoutine, 0);
}

// Fatal write failure of a print step.
[[noreturn]] void record_write_failed() {
  COMP_MESSAGE(0, 0, 2, 1, "Error occurred while writing output file");
  ABNORMAL_END(kRoutine, 0);
}

// The records written so far have reached the file. Writes are buffered, so
// a full disk shows only when the buffer goes out.
bool unit_written(int32 unit) {
  tio::flush_unit(unit);
  return !tio::unit_write_failed(unit);
}

}  // namespace

std::string output_base_name(std::string_view name, int32 num_runs, int32 num_mpgbs_, int32 run_index) {
  std::size_t end = name.find_first_of(" .");
  std::string base(name.substr(0, end == std::string_view::npos ? name.size() : end));
  if (num_runs > 1 && num_mpgbs_ > 0) base += "_r" + tio::fmt_I(run_index, 5, 5);
  return base;
}

std::string output_value_file_name(std::string_view base, int32 k) {
  std::string name(base);
  name += '_';
  name += tio::fmt_I(k, k <= 99 ? 2 : 3, k <= 99 ? 2 : 3);
  name += ".out";
  return name;
}

int32 output_file_count(int32 nch) {
  if (nch <= 0) return 0;
  const int32 n = (nch - 1) / 10 + 1;
  return n > 999 ? 999 : n;
}

namespace {

// The limits of limit_channel_values on the whole 32-byte words of
// v[0..n-1]: every value is stored again, one inside the limits (and NaN)
// as it was. Returns the first value not taken.
[[gnu::target("avx2")]] int32 limit_channel_words_avx2(f64* v, int32 n) {
  const __m256d tiny = _mm256_set1_pd(1e-99), big = _mm256_set1_pd(1e99), low = _mm256_set1_pd(-1e99);
  const __m256d magnitude = _mm256_castsi256_pd(_mm256_set1_epi64x(0x7fffffffffffffff));
  int32 k = 0;
  for (; k + 4 <= n; k += 4) {
    __m256d x = _mm256_loadu_pd(v + k);
    // From the last test to the first, so that the first that holds wins.
    x = _mm256_blendv_pd(x, low, _mm256_cmp_pd(x, low, _CMP_LT_OQ));
    x = _mm256_blendv_pd(x, big, _mm256_cmp_pd(x, big, _CMP_GE_OQ));
    x = _mm256_blendv_pd(x, _mm256_setzero_pd(), _mm256_cmp_pd(_mm256_and_pd(x, magnitude), tiny, _CMP_LE_OQ));
    _mm256_storeu_pd(v + k, x);
  }
  return k;
}

// Whether every one of v[0..n-1] is finite, in 32-byte words: x - x is +0
// for a finite x and NaN for an infinity or a NaN, so the words' bits ORed
// together stay 0 only when every value is finite.
[[gnu::target("avx2")]] bool all_finite_avx2(const f64* v, int32 n) {
  __m256d any = _mm256_setzero_pd();
  int32 k = 0;
  for (; k + 4 <= n; k += 4) {
    const __m256d x = _mm256_loadu_pd(v + k);
    any = _mm256_or_pd(any, _mm256_sub_pd(x, x));
  }
  const __m256i bits = _mm256_castpd_si256(any);
  bool finite = _mm256_testz_si256(bits, bits) != 0;
  for (; k < n; ++k) finite &= std::isfinite(v[k]);
  return finite;
}

}  // namespace

void limit_channel_values(f64* v, int32 n) {
  for (int32 k = kAvx2 ? limit_channel_words_avx2(v, n) : 0; k < n; ++k) {
    const f64 x = v[k];
    if (std::fabs(x) <= 1e-99) {
      v[k] = 0.0;
    } else if (x >= 1e99) {
      v[k] = 1e99;
    } else if (x < -1e99) {
      v[k] = -1e99;
    }
  }
}

char* put_value_field(char* p, f64 v, OutputField& f) {
  static_assert(sizeof f.text == kValueWidth);
  const std::uint64_t bits = std::bit_cast<std::uint64_t>(v);
  if (f.kept && f.bits == bits) {
    std::memcpy(p, f.text, kValueWidth);
    return p + kValueWidth;
  }
  char* const end = put_g23(p, v);
  f.kept = end - p == kValueWidth;
  if (f.kept) {
    std::memcpy(f.text, p, kValueWidth);
    f.bits = bits;
  }
  return end;
}

f64 output_time() {
  if (snap_relative_time()) return static_cast<f64>(g_run.StepCount - snap_step()) * g_run.DELT;
  return static_cast<f64>(g_run.StepCount) * g_run.DELT;
}

void OUTPUTFILE(int32 mode) {
  data_line_text().assign(72, ' ');
  clear_msg_args();

  const int32 nch = channel_set_size();
  if (nch <= 0) return;
  const int32 nfiles = output_file_count(nch);

  switch (mode) {
    case 3: {
      const f64 t = output_time();
      limit_channel_values(pgb_values(), num_pgb_names());
      if (g_run.OutUnitBase == 0) return;
      // Each record is assembled in a buffer and appended to the file's
      // write buffer at once (one look-up of the unit a record); the time
      // field is the same in every file.
      char row[kRecordChars + tio::kFieldScratch];
      char time_field[kValueWidth + tio::kFieldScratch];
      put_g23(time_field, t);
      std::vector<OutputField>& fields = g_outfields.Fields;
      if (fields.size() != static_cast<std::size_t>(nch) + 1) fields.assign(static_cast<std::size_t>(nch) + 1, {});
      OutputField* const kept = fields.data();
      // The channel list of the set and the values, one-based.
      const int32* const set = (g_run.LastRun ? g_nodes.IPGBS : g_nodes.MPGBS).data() - 1;
      const f64* const value = pgb_values() - 1;
      for (int32 k = 1; k <= nfiles; ++k) {
        const int32 first = 10 * k - 9;
        const int32 last = k == nfiles ? nch : 10 * k;
        const int32 unit = g_run.OutUnitBase + k;
        std::memcpy(row, time_field, kValueWidth);
        char* p = row + kValueWidth;
        if (last - first < kValuesPerRecord) {
          // The usual file: its values fill one record.
          for (int32 j = first; j <= last; ++j) {
            *p++ = ' ';
            p = put_value_field(p, value[set[j]], kept[j]);
          }
        } else {
          // The last of 999 files takes the channels left, ten a record.
          int32 on_line = 0;
          for (int32 j = first; j <= last; ++j) {
            if (on_line == kValuesPerRecord) {
              if (!tio::write_record(unit, std::string_view(row, static_cast<std::size_t>(p - row))))
                record_write_failed();
              p = row;
              on_line = 0;
            }
            *p++ = ' ';
            p = put_value_field(p, value[set[j]], kept[j]);
            ++on_line;
          }
        }
        if (!tio::write_record(unit, std::string_view(row, static_cast<std::size_t>(p - row)))) record_write_failed();
      }
      return;
    }
    case 2: {
      // The last records go out when the files are closed: a failure there
      // would lose them unseen, so it ends the run like any failed record.
      bool failed = false;
      for (int32 k = 1; k <= nfiles; ++k) {
        const int32 unit = g_run.OutUnitBase + k;
        if (tio::unit_is_open(unit) && !unit_written(unit)) failed = true;
        tio::close_unit(unit);
      }
      if (failed) record_write_failed();
      return;
    }
    case 1: {
      if (g_run.OutUnitBase != 0) {
        COMP_MESSAGE(0, 0, 2, 1, "Multiple attempts to open output files");
        ABNORMAL_END(kRoutine, 0);
      }
      g_outfields.Fields.clear();
      for (int32 j = 1; j <= nch; ++j)
        if (!channel_exists(channel_of_set(j))) bad_channel(j, channel_of_set(j));
      g_run.OutUnitBase = data_unit();
      const std::string base = output_base_name(output_name(), g_run.NumRuns, num_mpgbs(), g_run.RunIndex);

      const std::string inf = base + ".inf";
      data_file_name() = tio::pad(inf, 72);
      open_output_unit();
      {
        const int32 unit = data_unit();
        std::string buf;
        for (int32 k = 1; k <= nch; ++k)
          if (!tio::write_record(unit, description_line(k, buf))) header_write_failed(inf);
        if (!unit_written(unit)) header_write_failed(inf);
      }
      CLOSEFILE();

      const std::string title = tio::pad(g_run.CaseTitle, 72);
      for (int32 k = 1; k <= nfiles; ++k) {
        const std::string out = output_value_file_name(base, k);
        data_file_name() = tio::pad(out, 72);
        open_output_unit();
        if (!tio::write_record(data_unit(), title) || !unit_written(data_unit())) header_write_failed(out);
      }
      return;
    }
    case 0: {
      const std::string base = output_base_name(output_name(), g_run.NumRuns, num_mpgbs(), g_run.RunIndex);
      for (int32 k = 1; k <= nfiles; ++k) {
        data_line_text() = tio::pad(output_value_file_name(base, k), 72);
        OUTMSG(236, 0, 0, 0, 0.0, 0.0, data_line_text());
      }
      return;
    }
    default:
      COMP_WARNING(0, 0, 1, "OUTPUTFILE:Unknown output file mode!");
      return;
  }
}

void OUTPUTFILE_REC(int32 mode) {
  if (mode != 3) return;
  const f64 t = output_time();
  const int32 n = num_pgb_names();
  if (n <= 0) return;
  limit_channel_values(pgb_values(), n);
  for (int32 j = 1; j <= n; ++j) {
    const int32 c = ipgbs(j);
    if (!channel_exists(c)) bad_channel(j, c);
    outfile_add_sample(j, pgb(c), t);
  }
}

void PROGRESS_TICK(bool linked) {
  if (linked) return;
  OutputFilesState& s = g_outfiles;
  if (g_run.RunIndex != s.TickRun) {
    s.TickRun = g_run.RunIndex;
    s.TickInterval = static_cast<int32>(tio::NINT(0.1 * static_cast<f64>(g_run.RunSteps)));
    s.TickNext = s.TickInterval;
  }
  // A run without steps (a snapshot taken at or after the finish time) has
  // no progress to tell.
  if (g_run.RunSteps <= 0) return;
  if (g_run.StepCount >= s.TickNext + snap_step()) {
    const f64 p = 100.0 * static_cast<f64>(g_run.StepCount - snap_step()) / static_cast<f64>(g_run.RunSteps);
    OUTMSG(219, static_cast<int32>(tio::NINT(p)), 0, 0, 0.0, 0.0, "");
    s.TickNext += s.TickInterval;
  }
}

void PROGRESS_RULER() {
  OutputFilesState& s = g_outfiles;
  const f64 pmin = screen_pmin();
  const f64 pmax = screen_pmax();
  if (s.RulerHeading) {
    s.RulerHeading = false;
    OUTMSG(215, 0, 0, 0, 0.0, 0.0, tio::pad(g_run.CaseTitle, 72));
    if (g_run.DELT < 1e-6) OUTMSG(216, 0, 0, 0, 0.0, 0.0, "");
    OUTMSG(220, 0, 0, 0, pmin, pmax, "");
    OUTMSG(217, 0, 0, 0, 0.0, 0.0, "I" + std::string(51, '-') + "I");
  }
  char line[51];
  for (char& c : line) c = ' ';
  const f64 scale = 50.0 / (pmax - pmin);
  const int32 n = num_pgb_names() < 10 ? num_pgb_names() : 10;
  static constexpr char kDigits[] = "1234567890";
  for (int32 j = 1; j <= n; ++j) {
    f64 x = (pgb(j) - pmin) * scale;
    // NaN fails both tests and lands on the low edge.
    if (!(x >= -60.0)) x = -60.0;
    if (x > 60.0) x = 60.0;
    int32 p = static_cast<int32>(std::trunc(x + 0.5)) + 1;
    if (p < 1) p = 1;
    if (p > 51) p = 51;
    line[p - 1] = kDigits[j - 1];
  }
  std::string text = "I";
  text.append(line, 51);
  text += 'I';
  OUTMSG(218, 0, 0, 0, g_run.TIME, 0.0, text);
}

}  // namespace korva

namespace korva {

// A channel value that is not a finite number ends the run before the print
// step's record is written: the files keep the last good row, and the
// message names the channel (its number in the output set, its line of the
// channel list) and the time. Finite values beyond the output limit are
// clipped by the writer as before.
void CHECK_CHANNEL_VALUES() {
  const int32 nch = channel_set_size();
  // The common case: every value of the channels that exist is finite, so
  // none of the set can fail. Only where one is not is the set walked for
  // the message.
  if (kAvx2 && all_finite_avx2(pgb_values(), std::min(g_nodes.PGB.extent(1), g_nodes.PGBNAME.extent(1)))) return;
  for (int32 j = 1; j <= nch; ++j) {
    const int32 c = channel_of_set(j);
    if (!channel_exists(c) || std::isfinite(pgb(c))) continue;
    std::string buf;
    std::string t = tio::fmt_G(g_run.TIME, 15, 8);
    t.erase(0, t.find_first_not_of(' '));
    COMP_MESSAGE(0, 0, 2, 3, "Output channel " + std::to_string(j) + " is not a finite number at time " +
                                 std::string(tio::rtrim(t)) + " s:");
    COMP_MESSAGE(0, 0, 2, 0, " " + std::string(description_line(j, buf).substr(0, 66)));
    COMP_MESSAGE(0, 0, 2, -1, "A model has set a value that is not a number.");
    ABNORMAL_END(kRoutine, 0);
  }
}

}  // namespace korva
