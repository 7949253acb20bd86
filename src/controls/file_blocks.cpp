#include "controls/file_blocks.hpp"

#include <cmath>
#include <string>

#include "controls/slots.hpp"
#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/message_state.hpp"
#include "run/record_reader.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace tio = textio;

namespace {

[[noreturn]] void fail(const std::string& text, const char* routine, int32 mode = 0) {
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, text);
  ABNORMAL_END(routine, mode);
}

// ------------------------------------------------------------ naming ---

// The 72-character field of a name: behind "../" for path flag 0.
std::string name_field(std::string_view name, int32 path) {
  return text72(path == 0 ? std::string("../") + std::string(name) : std::string(name));
}

// Builds the file name (the first word of the field) into DataFileName;
// refuses a name longer than its path flag allows. Returns the trimmed name.
std::string build_name(std::string_view name, int32 path, const char* routine) {
  const std::size_t limit = path == 0 ? 69 : 72;
  if (name.size() > limit) fail("Name of the file is too long", routine);
  g_datafile.DataFileName = FIRSTWORD(name_field(name, path));
  return std::string(tio::rtrim(g_datafile.DataFileName));
}

// The trimmed name as the messages quote it (the length already checked).
std::string label(std::string_view name, int32 path) {
  const std::size_t limit = path == 0 ? 69 : 72;
  if (name.size() > limit) name = name.substr(0, limit);
  return std::string(tio::rtrim(FIRSTWORD(name_field(name, path))));
}

// Opens the file on the first free unit of the streamed files' own range.
int32 open_stream(const std::string& file) {
  for (int32 u = kStreamUnitBase; u < kStreamUnitBase + kStreamUnitCount; ++u) {
    if (tio::unit_is_open(u)) continue;
    if (!file.empty() && tio::open_unit(u, file, tio::OpenStatus::Old)) return u;
    break;
  }
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 1, "KORVA: Error while opening file for read: " + file);
  ABNORMAL_END("OPENFILE", 0);
}

void close_stream(int32 unit) {
  if (unit >= kStreamUnitBase && unit < kStreamUnitBase + kStreamUnitCount && tio::unit_is_open(unit))
    tio::close_unit(unit);
}

// One line skipped: Ok, End or Error.
tio::IoResult skip_line(int32 unit) {
  static std::string line;
  return tio::read_record(unit, line);
}

// n numbers of the record starting on the next line (the rest of its last
// line dropped), into v[0 .. n-1] only when all were read.
tio::IoResult read_numbers(int32 unit, int32 n, f64* v) {
  tio::ListReader r(unit);
  f64 tmp[12];
  for (int32 j = 0; j < n; ++j) {
    tmp[j] = 0.0;
    const tio::IoResult res = r.read(tmp[j]);
    if (res != tio::IoResult::Ok) return res;
  }
  r.finish();
  for (int32 j = 0; j < n; ++j) v[j] = tmp[j];
  return tio::IoResult::Ok;
}

// -------------------------------------------------------------- XYFUNC ---

f64 xy_gain(f64 g) {
  if (std::fabs(g) < 1e-10) {
    COMP_WARNING(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 1, "X axis gain in xyfunc is re-set to 1E-10");
    return g < 0.0 ? -1e-10 : 1e-10;
  }
  return g;
}

// Lookup on P points x(i), y(i) (1-based accessors).
template <typename Xf, typename Yf>
f64 xy_lookup(int32 P, f64 X, int32 rule, int32 periodic, Xf x, Yf y) {
  if (P < 1) return 0.0;
  if (periodic != 0 && x(P) != 0.0) X = X - std::trunc(X / x(P)) * x(P);
  if (P == 1) return y(1);
  if (X == x(1)) return y(1);
  int32 i = 1;
  for (;;) {
    if (x(i) > X) break;
    if (i == P) break;
    if (x(i + 1) == X) return y(i + 1);
    ++i;
  }
  if (rule == -1) {
    if (X <= x(1)) return y(1);
    if (X >= x(P)) return y(P);
    return y(i - 1);
  }
  if (rule == 1) return y(i);
  if (i == 1) i = 2;
  f64 dx = x(i) - x(i - 1);
  if (dx < 1e-10) dx = 1e-10;
  return y(i - 1) + (y(i) - y(i - 1)) / dx * (X - x(i - 1));
}

[[noreturn]] void xy_read_error() { fail("Error while reading data for X-Y Transfer Function", "XYFUNC", 1); }

// Reads one point into STOR(base + 2 + 2 (p - 1)) and the next: false at
// the end of the file.
bool xy_read_point(int32 base, int32 p) {
  const int32 first = base + 2 + 2 * (p - 1);
  if (first + 1 > pool_extent(Pool::STOR)) pool_overflow(Pool::STOR, base, 1 + 2 * p, "XYFUNC");
  f64 v[2];
  const tio::IoResult res = read_numbers(g_datafile.DataUnit, 2, v);
  if (res == tio::IoResult::End) return false;
  if (res == tio::IoResult::Error) xy_read_error();
  g_nodes.STOR(first) = v[0];
  g_nodes.STOR(first + 1) = v[1];
  return true;
}

// The lookup walks the points in the order given: a point whose x lies
// below the one before it would be looked up wrongly from there on, so the
// read ends the run naming the file and its line. Equal x values are a step.
void xy_check_order(int32 base, int32 p) {
  if (p < 2) return;
  const f64 x_prev = g_nodes.STOR(base + 2 * (p - 1));
  const f64 x = g_nodes.STOR(base + 2 * p);
  if (x >= x_prev) return;
  const long long line = tio::unit_line_number(g_datafile.DataUnit);
  auto num = [](f64 v) {
    std::string t = tio::fmt_G(v, 15, 8);
    t.erase(0, t.find_first_not_of(' '));
    return std::string(tio::rtrim(t));
  };
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, 2,
               "X-Y table: x = " + num(x) + " after x = " + num(x_prev) + " (x must not decrease)");
  COMP_MESSAGE(g_msg.MsgArgs.id1, g_msg.MsgArgs.id2, 2, -1,
               " in line " + std::to_string(line) + " of file " + std::string(tio::rtrim(data_file_being_read())));
  ABNORMAL_END("XYFUNC", 1);
}

void xy_read_points(int32 mode) {
  DataFileState& d = g_datafile;
  const int32 base = g_ptrs.NEXC;
  int32 P = 0;
  if (mode == 0) {
    const int32 level = d.DataUnit;
    RDCMNT();
    if (!key_is(d.DataSectionKey, "INCLUDE:") || d.DataUnit != level + 1) xy_read_error();
    RDCMNT();
    // Points while data lines follow; ENDFILE ends them. The points file is
    // closed however the list ends (ENDFILE, or the file's end inside a
    // point), so that the module reads on in its own file.
    while (d.DataLinePending && d.DataUnit == level + 1) {
      if (!xy_read_point(base, P + 1)) break;
      ++P;
      xy_check_order(base, P);
      RDCMNT();
    }
    while (d.DataUnit > level) CLOSEFILE();
  } else {
    RDCMNT();
    if (!d.DataLinePending) xy_read_error();
    int32 n = 0;
    {
      tio::ListReader r(d.DataUnit);
      const tio::IoResult res = r.read(n);
      if (res == tio::IoResult::Error) xy_read_error();
      if (res == tio::IoResult::Ok) r.finish();
      else n = 0;
    }
    for (int32 k = 1; k <= n; ++k) {
      RDCMNT();
      if (!d.DataLinePending) xy_read_error();  // a key line where a point was due
      if (!xy_read_point(base, k)) break;
      ++P;
      xy_check_order(base, P);
    }
  }
  if (P == 0) fail("Empty input data file " + std::string(tio::rtrim(d.DataFileName)), "XYFUNC", 1);
  g_nodes.STOR(base + 1) = 1 + 2 * P;
}

}  // namespace

f64 XYFUNC(int32 mode, f64 input, int32 rule, f64 x_offset, f64 y_offset, f64 x_gain, f64 y_gain, int32 periodic) {
  const f64 g = xy_gain(x_gain);
  if (g_run.ReadDataPass) xy_read_points(mode);
  const int32 base = g_ptrs.NEXC;
  const int32 F = round_int(g_nodes.STOR(base + 1));
  take_slots(Pool::STOR, F, "XYFUNC");
  const int32 P = (F - 1) / 2;
  const auto& S = g_nodes.STOR;
  const f64 y = xy_lookup(
      P, (input + x_offset) / g, rule, periodic, [&](int32 i) { return S(base + 2 * i); },
      [&](int32 i) { return S(base + 2 * i + 1); });
  return y_offset + y_gain * y;
}

void xyfunc_pass_over() {
  take_slots(Pool::STOR, round_int(g_nodes.STOR(g_ptrs.NEXC + 1)), "XYFUNC");
}

void XYFUNC(int32 P, int32 rule, int32 periodic, f64 a, f64 y_offset, f64 x_gain, f64 y_gain, f64 b, f64& out) {
  const f64 g = xy_gain(x_gain);
  const int32 r = take_slots(Pool::RTCF, P > 0 ? 2 * std::int64_t{P} : 0, "XYFUNC");
  const auto& C = g_stor.RTCF;
  const f64 y = xy_lookup(
      P, (a + b) / g, rule, periodic, [&](int32 i) { return C(r + 2 * (i - 1)); },
      [&](int32 i) { return C(r + 2 * (i - 1) + 1); });
  out = y_offset + y_gain * y;
}

// ------------------------------------------------------------ FILEREAD ---

namespace {

constexpr const char* kFileRead = "FILEREAD";

struct FileReadArgs {
  std::string_view name;
  int32 path, N, time_mode, eof_mode;
  bool second;  // FILEREAD2
  int32 before;
  f64 fs, T0;
};

[[noreturn]] void fr_read_error(const FileReadArgs& a) {
  fail("Error reading data from the file: " + label(a.name, a.path), kFileRead);
}

void fr_check_dt(const FileReadArgs& a, f64 dt) {
  if (!(dt > 0.0))
    fail("Times in the file must increase from record to record: " + label(a.name, a.path), kFileRead);
}

void file_read(const FileReadArgs& a, f64* out) {
  const int32 s = take_slots(Pool::STORF, 35, kFileRead);
  const int32 si = take_slots(Pool::STORI, 3, kFileRead);
  auto& F = g_stor.STORF;
  auto& I = g_stor.STORI;
  const int32 N = a.N;
  if (g_run.FirstStep && (N < 1 || N > 11))
    fail("Number of columns must be 1 to 11, it is " + std::string(tio::rtrim(INT2TEXT(N))) + ": " +
             label(a.name, a.path),
         kFileRead);
  f64& dt = F(s);
  f64& next_time = F(s + 1);
  f64* prev = &F(s + 2);
  f64* next = &F(s + 13);
  f64* scratch = &F(s + 24);
  int32 unit = I(si);
  int32 rec = I(si + 1);
  int32 E = a.eof_mode;
  bool at_end = false;
  const f64 delt = g_run.DELT;
  const bool delayed = a.second && a.T0 > 1e-4 * delt;

  // Reopen in the second step of a run from data files.
  bool reopened = false;
  if (I(si + 2) != 0) {
    unit = open_stream(build_name(a.name, a.path, kFileRead));
    reopened = true;
    for (int32 k = 1; k <= 3 && !at_end; ++k) {
      const tio::IoResult res = skip_line(unit);
      if (res == tio::IoResult::Error || (res == tio::IoResult::End && k < 3)) fr_read_error(a);
      if (res == tio::IoResult::End) {
        rec = 1;
        E = 0;
        at_end = true;
      }
    }
    if (!at_end) {
      rec = 2;
      I(si + 2) = 0;
    }
  }

  if (!at_end && g_run.FirstStep) {
    // (A snapshot written after the first step of a run from data files
    // carries the reopen flag: the file is opened once, here.)
    if (reopened) close_stream(unit);
    unit = open_stream(build_name(a.name, a.path, kFileRead));
    if (a.second) {
      static std::string line2;
      if (skip_line(unit) != tio::IoResult::Ok) fr_read_error(a);
      if (tio::read_record(unit, line2, 360) != tio::IoResult::Ok) fr_read_error(a);
      tio::ListReader r = tio::ListReader::from_text(line2);
      for (int32 j = 0; j < N; ++j) {
        f64 v = 0.0;
        if (r.read(v) != tio::IoResult::Ok)
          fail("Number of columns in the file is less than the specified value: " + label(a.name, a.path), kFileRead);
      }
      tio::rewind_unit(unit);
    }
    if (g_setup.StartMode == "DATA") {
      if (skip_line(unit) != tio::IoResult::Ok) fr_read_error(a);
      if (read_numbers(unit, N, prev) != tio::IoResult::Ok) fr_read_error(a);
      for (int32 j = 0; j < N; ++j) scratch[j] = prev[j];
      const tio::IoResult res = read_numbers(unit, N, next);
      if (res == tio::IoResult::Error) fr_read_error(a);
      if (res == tio::IoResult::End)
        fail("The file must hold at least two data records: " + label(a.name, a.path), kFileRead);
      if (a.time_mode == 1) {
        if (!(a.fs > 1e-6)) fail("Sampling Frequency too small", kFileRead);
        dt = 1.0 / a.fs;
      } else {
        dt = next[0] - prev[0];
        fr_check_dt(a, dt);
      }
      next_time = delayed ? dt + a.T0 : dt;
      close_stream(unit);
      unit = 0;
      rec = 2;
      I(si + 2) = 1;
    } else if (g_setup.StartMode == "SNAP") {
      if (skip_line(unit) != tio::IoResult::Ok) fr_read_error(a);
      for (int32 k = 1; k <= rec && !at_end; ++k) {
        const tio::IoResult res = skip_line(unit);
        if (res == tio::IoResult::Error || (res == tio::IoResult::End && k == 1)) fr_read_error(a);
        if (res == tio::IoResult::End) {
          if (k == 2) E = 0;
          at_end = true;
        }
      }
    }
  }

  // Advance over the records that fell due, the end of the data handled
  // by the end-of-file mode.
  const f64 time = g_run.TIME;
  bool hold = false;
  for (;;) {
    while (!at_end && next_time <= time) {
      for (int32 j = 0; j < N; ++j) scratch[j] = next[j];
      const tio::IoResult res = unit > 0 ? read_numbers(unit, N, next) : tio::IoResult::End;
      if (res == tio::IoResult::Error) fr_read_error(a);
      if (res == tio::IoResult::End) {
        at_end = true;
        break;
      }
      ++rec;
      for (int32 j = 0; j < N; ++j) prev[j] = scratch[j];
      if (a.time_mode == 0) {
        dt = next[0] - prev[0];
        fr_check_dt(a, dt);
      }
      next_time += dt;
    }
    if (!at_end) break;
    if (E == 0) {
      hold = true;
      break;
    }
    if (E == 1) {
      tio::rewind_unit(unit);
      for (int32 j = 0; j < N; ++j) prev[j] = next[j];
      if (skip_line(unit) != tio::IoResult::Ok) fr_read_error(a);
      if (read_numbers(unit, N, next) != tio::IoResult::Ok) fr_read_error(a);
      rec = 1;
      next_time += dt;
      at_end = false;
      continue;
    }
    if (E == 2) {
      for (int32 j = 0; j < N; ++j) next[j] = scratch[j];
      break;
    }
    fr_read_error(a);
  }

  if (hold) {
    for (int32 j = 0; j < N; ++j) out[j] = next[j];
  } else if (delayed && time < a.T0) {
    const f64 g = a.before != 0 ? 1.0 : 0.0;
    for (int32 j = 0; j < N; ++j) out[j] = prev[j] * g;
  } else {
    const f64 f = (g_run.ReadDataPass && !delayed) ? 0.0 : 1.0 - (next_time - time) / dt;
    for (int32 j = 0; j < N; ++j) out[j] = (1.0 - f) * prev[j] + f * next[j];
  }

  I(si) = unit;
  I(si + 1) = rec;
  if (g_run.LastStep) {
    close_stream(unit);
    I(si) = 0;
  }
}

}  // namespace

void FILEREAD(std::string_view name, int32 path, int32 N, int32 time_mode, int32 eof_mode, f64 fs, f64* out) {
  file_read({name, path, N, time_mode, eof_mode, false, 0, fs, 0.0}, out);
}

void FILEREAD2(std::string_view name, int32 path, int32 N, int32 time_mode, int32 eof_mode, int32 before, f64 fs,
               f64 T0, f64* out) {
  file_read({name, path, N, time_mode, eof_mode, true, before, fs, T0}, out);
}

// ------------------------------------------------------------- XYTABLE ---

namespace {

constexpr const char* kXyTable = "XYTABLE";

struct XyTableArgs {
  std::string_view name;
  int32 path, N;
};

[[noreturn]] void xt_fail(const XyTableArgs& a, const char* what) { fail(what + label(a.name, a.path), kXyTable); }

// Skips the comment and blank lines before the first data line.
void xt_skip_leading(const XyTableArgs& a, int32 unit) {
  DataFileState& d = g_datafile;
  for (;;) {
    const tio::IoResult res = tio::read_record(unit, d.DataLineText, kRecordWidth);
    if (res == tio::IoResult::End) xt_fail(a, "Not enough data in the file: ");
    if (res == tio::IoResult::Error) xt_fail(a, "Error reading data from the file: ");
    const std::string w = FIRSTWORD(d.DataLineText);
    if (w[0] != '!' && w[0] != '/' && w[0] != ' ') break;
  }
  tio::backspace_unit(unit);
}

// N + 1 numbers into the record at rec (X, then the N values).
void xt_read_record(const XyTableArgs& a, int32 unit, f64* rec) {
  tio::ListReader r(unit);
  for (int32 j = 0; j <= a.N; ++j)
    if (r.read(rec[j]) != tio::IoResult::Ok) xt_fail(a, "Error reading data from the file: ");
  r.finish();
}

// Counts the data lines and checks their X values; the file is left after
// its leading lines.
int32 xt_count(const XyTableArgs& a, int32 unit) {
  int32 count = 0;
  f64 last = 0.0;
  for (;;) {
    f64 x = 0.0;
    tio::ListReader r(unit);
    const tio::IoResult res = r.read(x);
    if (res == tio::IoResult::End) {
      if (count == 0) xt_fail(a, "Not enough data in the file: ");
      break;
    }
    if (res == tio::IoResult::Error) xt_fail(a, "Error reading data from the file: ");
    r.finish();
    if (count > 0 && !(x > last)) xt_fail(a, "Data in the file should be in ascending order: ");
    last = x;
    ++count;
  }
  if (count == 1) xt_fail(a, "Not enough data in the file: ");
  tio::rewind_unit(unit);
  xt_skip_leading(a, unit);
  return count;
}

void xy_table(const XyTableArgs& a, int32 round, f64 x, f64* out, int32 clear) {
  const int32 N = a.N;
  if (g_run.FirstStep && N < 1)
    fail("Number of outputs must be at least 1, it is " + std::string(tio::rtrim(INT2TEXT(N))) + ": " +
             label(a.name, a.path),
         kXyTable);
  const int32 l = take_slots(Pool::STORL, 1, kXyTable);
  const int32 si = take_slots(Pool::STORI, 3, kXyTable);
  const int32 s = take_slots(Pool::STORF, 2 * std::int64_t{N} + 2, kXyTable);
  auto& I = g_stor.STORI;
  logical& reopen = g_stor.STORL(l);
  f64* hi = &g_stor.STORF(s);
  f64* lo = &g_stor.STORF(s + N + 1);
  int32 unit = I(si);
  int32& rec = I(si + 1);
  int32& count = I(si + 2);

  if (g_run.FirstStep || is_true(reopen)) {
    unit = open_stream(build_name(a.name, a.path, kXyTable));
    xt_skip_leading(a, unit);
    if (g_run.FirstStep) {
      count = xt_count(a, unit);
      // A run from data files closes the file at the end of this call and
      // opens it again in the next; a run from a snapshot keeps it open.
      reopen = g_run.ReadDataPass ? kTrue : kFalse;
    } else {
      reopen = kFalse;
    }
    xt_read_record(a, unit, hi);
    rec = 1;
    for (int32 j = 0; j <= N; ++j) lo[j] = hi[j];
  }

  f64 f = 1.0;
  for (;;) {
    bool chosen = false;
    while (x > hi[0]) {
      if (rec == count) {
        f = 1.0;
        chosen = true;
        break;
      }
      for (int32 j = 0; j <= N; ++j) lo[j] = hi[j];
      xt_read_record(a, unit, hi);
      ++rec;
    }
    if (chosen) break;
    if (rec == 1) {
      f = 1.0;
      break;
    }
    if (x >= lo[0]) {
      f = (x - lo[0]) / (hi[0] - lo[0]);
      if (round != 0) f = static_cast<f64>(round_int(f));
      break;
    }
    tio::rewind_unit(unit);
    xt_skip_leading(a, unit);
    xt_read_record(a, unit, hi);
    rec = 1;
    for (int32 j = 0; j <= N; ++j) lo[j] = hi[j];
  }

  for (int32 j = 0; j < clear; ++j) out[j] = 0.0;
  for (int32 j = 1; j <= N; ++j) out[j - 1] = (1.0 - f) * lo[j] + f * hi[j];

  if (g_run.ReadDataPass && g_run.FirstStep) {
    close_stream(unit);
    unit = 0;
    rec = 1;
  }
  if (g_run.LastStep) {
    close_stream(unit);
    unit = 0;
  }
  I(si) = unit;
}

}  // namespace

void XYTABLE(std::string_view name, int32 path, int32 N, int32 round, f64 x, f64* out) {
  xy_table({name, path, N}, round, x, out, N > 10 ? N : 10);
}

void XYTABLE2(std::string_view name, int32 path, int32 N, int32 round, f64 x, f64* out) {
  xy_table({name, path, N}, round, x, out, N);
}

}  // namespace korva
