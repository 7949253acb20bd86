// The line pass of the dimension pre-scan: walks the entries of the line
// sections and the line-constants files they name, and turns what it counts
// into the line dimension values, from which the line arrays are allocated.
// Only what sizing needs is read; every other record is passed over.
#include <algorithm>
#include <cmath>
#include <string>

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "lines/line_text.hpp"
#include "lines/lines.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"
#include "run/record_reader.hpp"
#include "run/run_state.hpp"
#include "storage/storage.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace lines {

bool line_section_key() {
  const std::string& k = g_datafile.DataSectionKey;
  return key_is(k, "TLINES:") || key_is(k, "GLOBAL_TLINES:");
}

}  // namespace lines

using namespace lines;
using textio::IoResult;

namespace {

int32& NDUSED(int32 n) { return g_dims.NDUSED[static_cast<std::size_t>(n)]; }

// One sizing call: the entry's name for the messages, and whether the last
// fetch took a key line (then no record of the entry is left to read).
struct Sizing {
  std::string entry_name;  // line-constants file of the header, trailing blanks removed
  bool key_taken = false;
};

[[noreturn]] void sizing_error(const Sizing& s, IoResult res) {
  COMP_MESSAGE(0, 0, 2, 2, "Transmission Line/Cable error: ");
  if (res == IoResult::End)
    COMP_MESSAGE(0, 0, 2, -1, "End of file reached while reading data in " + s.entry_name);
  else
    COMP_MESSAGE(0, 0, 2, -1, "Invalid data line in " + s.entry_name);
  ABNORMAL_END("SCTLINE", 0);
}

// Fetch: RDCMNT, noting whether it took a key line.
void fetch(Sizing& s) {
  RDCMNT();
  s.key_taken = !g_datafile.DataLinePending;
}

// Fetch for a record that must be data: a key line in its place is an
// invalid data line.
void fetch_data(Sizing& s) {
  fetch(s);
  if (s.key_taken) sizing_error(s, IoResult::Error);
}

std::string text_read(Sizing& s) {
  std::string rec;
  const IoResult res = textio::read_record(g_datafile.DataUnit, rec, kLineRecord);
  if (res != IoResult::Ok) sizing_error(s, res);
  return rec;
}

// Free-format read of the given items from the next records; End is an
// error unless end_ok (the values read so far then stand).
template <typename... T>
void free_read(Sizing& s, bool end_ok, T&... v) {
  textio::ListReader r(g_datafile.DataUnit);
  IoResult res = IoResult::Ok;
  ((res = res == IoResult::Ok ? r.read(v) : res), ...);
  if (res == IoResult::Ok) res = r.finish();
  if (res == IoResult::Error || (res == IoResult::End && !end_ok)) sizing_error(s, res);
}

// Drops the next record that holds a value, count times.
void skip(Sizing& s, long long count) {
  for (long long k = 0; k < count; ++k) {
    std::string word;
    free_read(s, false, word);
  }
}

// The buffer length of one travel time of x time steps.
int32 buffer_length(Sizing& s, f64 x, bool interpolate, bool inflength) {
  if (std::isnan(x) || x > 2147483647.0) sizing_error(s, IoResult::Error);
  LineCableCounters& c = g_linecount;
  if (x > 1000000.0) {
    const std::string f = trim_right(g_datafile.DataFileName);
    COMP_WARNING(0, 0, 3, "Very large travelling wave buffer requested by " + f);
    COMP_WARNING(0, 0, 0, ". This can lead to memory allocation problems and can be ");
    COMP_WARNING(0, 0, -1, "mitigated by increasing the time step");
  }
  if (x < 1.0) {
    ++c.ShortLineCount;
    if (x < 0.8) c.TimeStepAbort = true;
  }
  long long len = inflength ? 1 : interpolate ? static_cast<long long>(std::trunc(x)) : textio::NINT(x);
  return static_cast<int32>(std::max(len, 1LL));
}

// Adds to a sizing sum, refusing what no array could hold.
void add_to(Sizing& s, int32& sum, long long v) {
  const long long t = static_cast<long long>(sum) + v;
  if (t > 2147483647LL || t < 0) sizing_error(s, IoResult::Error);
  sum = static_cast<int32>(t);
}

// The option records after a model record; the first other record is left
// to be read next.
void options(Sizing& s, bool& interpolate, bool& inflength) {
  interpolate = true;
  inflength = false;
  for (;;) {
    fetch(s);
    if (s.key_taken) return;
    const std::string rec = text_read(s);
    if (is_noint(rec)) {
      interpolate = false;
    } else if (is_inflength(rec)) {
      inflength = true;
    } else {
      textio::backspace_unit(g_datafile.DataUnit);
      return;
    }
  }
}

// One mode record of a modal line: its travel time in milliseconds.
void mode_record(Sizing& s, bool interpolate, bool inflength) {
  LineCableCounters& c = g_linecount;
  add_to(s, c.ModeFill, 1);
  fetch_data(s);
  int32 i1 = 0, i2 = 0;
  f64 tau = 0.0;
  free_read(s, false, i1, i2, tau);
  if (tau >= 1000.0) COMP_WARNING(0, 0, 1, "Very large travel time observed in " + trim_right(g_datafile.DataFileName));
  add_to(s, c.TravWaveFill, buffer_length(s, (0.001 * tau) / g_run.DELT, interpolate, inflength));
}

void bergeron_entry(Sizing& s, bool header, int32& n) {
  textio::backspace_unit(g_datafile.DataUnit);
  int32 i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  f64 r[5] = {};
  free_read(s, true, i1, i2, i3, i4, r[0], r[1], r[2], r[3], r[4]);
  if (!header) n = i1;
  bool interpolate = true, inflength = false;
  options(s, interpolate, inflength);
  for (int32 m = 1; m <= n; ++m) {
    if (s.key_taken) sizing_error(s, IoResult::Error);
    mode_record(s, interpolate, inflength);
    add_to(s, g_linecount.TiFill, n);
  }
}

// One fitted sub-block of a FRE-DEP mode; returns its pole count.
int32 fitted_sub_block(Sizing& s, bool header) {
  fetch_data(s);
  int32 np = 0;
  if (header) {
    f64 a = 0.0, b = 0.0;
    free_read(s, false, np, a, b);
    np = std::max(np, 0);
    skip(s, 4LL * ((np + 5) / 6));
  } else {
    int32 nz = 0;
    f64 k = 0.0;
    free_read(s, false, nz, np, k);
    nz = std::max(nz, 0);
    np = std::max(np, 0);
    skip(s, (nz + 5) / 6);
    skip(s, (np + 5) / 6);
  }
  g_linread.MaxFreDepPoles = std::max(g_linread.MaxFreDepPoles, np);
  return np;
}

void fredep_entry(Sizing& s, bool header, int32& n) {
  textio::backspace_unit(g_datafile.DataUnit);
  std::string word;
  int32 i1 = 0, i2 = 0, i3 = 0, i4 = 0;
  free_read(s, false, word, i1, i2, i3, i4);
  if (!header) {
    n = i1;
    if (i3 < 0) {
      COMP_MESSAGE(0, 0, 2, 2, "Invalid subsystem number on sending end of Line/Cable ");
      COMP_MESSAGE(0, 0, 2, -1, s.entry_name);
      ABNORMAL_END("SCTLINE", 0);
    }
    if (i4 < 0) {
      COMP_MESSAGE(0, 0, 2, 2, "Invalid subsystem number on receiving end of Line/Cable ");
      COMP_MESSAGE(0, 0, 2, -1, s.entry_name);
      ABNORMAL_END("SCTLINE", 0);
    }
  }
  bool interpolate = true, inflength = false;
  options(s, interpolate, inflength);
  LineCableCounters& c = g_linecount;
  for (int32 m = 1; m <= n; ++m) {
    if (s.key_taken) sizing_error(s, IoResult::Error);
    mode_record(s, interpolate, inflength);
    add_to(s, c.SurgePoleFill, fitted_sub_block(s, header));
    add_to(s, c.PropPoleFill, fitted_sub_block(s, header));
    for (int32 k = 1; k <= n; ++k) fitted_sub_block(s, header);
    add_to(s, c.TiFill, n);
  }
}

void frephase_entry(Sizing& s) {
  bool interpolate = true, inflength = false;
  options(s, interpolate, inflength);
  if (s.key_taken) sizing_error(s, IoResult::Error);
  LineReaderState& k = g_linread;
  skip(s, 2);
  int32 n = 0;
  free_read(s, false, n);
  if (n < 0) sizing_error(s, IoResult::Error);
  k.MaxPhConductors = std::max(k.MaxPhConductors, n);
  add_to(s, NDUSED(42), n);
  skip(s, 1);
  const long long nn = static_cast<long long>(n) * n;
  for (int32 i = 1; i <= n; ++i) {
    int32 p = 0;
    free_read(s, false, p);
    p = std::max(p, 0);
    k.MaxPhPoles = std::max(k.MaxPhPoles, p);
    for (int32 q = 1; q <= p; ++q) {
      skip(s, 2 + 2LL * n);
      add_to(s, k.PhYcsercSum, n);
    }
  }
  skip(s, nn);
  skip(s, 2);
  int32 g = 0;
  free_read(s, false, g);
  skip(s, 1);
  // The delay-group tables hold 200 groups.
  if (g < 0 || g > 200) sizing_error(s, IoResult::Error);
  f64 travel[200] = {};
  int32 poles[200] = {};
  for (int32 j = 0; j < g; ++j) {
    free_read(s, false, travel[j]);
    if (travel[j] >= 1.0) COMP_WARNING(0, 0, 1, "Very large travel time observed in " + trim_right(g_datafile.DataFileName));
  }
  skip(s, 1);
  for (int32 j = 0; j < g; ++j) {
    free_read(s, false, poles[j]);
    poles[j] = std::max(poles[j], 0);
    k.MaxPhPoles = std::max(k.MaxPhPoles, poles[j]);
    skip(s, 2LL * poles[j]);
    add_to(s, k.PhXhkSum, static_cast<long long>(n) * poles[j]);
  }
  skip(s, 1);
  for (int32 j = 0; j < g; ++j)
    for (long long t = 0; t < nn; ++t) {
      skip(s, 2LL * poles[j]);
      add_to(s, k.PhHsercSum, poles[j]);
    }
  int32 longest = 0;
  for (int32 j = 0; j < g; ++j) {
    longest = std::max(longest, buffer_length(s, travel[j] / g_run.DELT, interpolate, inflength));
    add_to(s, k.PhPropSum, nn);
  }
  add_to(s, k.PhBufferSum, static_cast<long long>(n) * (static_cast<long long>(longest) + 1));
}

// An MFDTD count field: a free-format number from the field alone; a field
// without one counts as the end of the file.
int32 count_field(Sizing& s, const std::string& field) {
  textio::ListReader r = textio::ListReader::from_text(field);
  int32 v = 0;
  bool got = false;
  {
    std::string t = trim_both(field);
    got = !t.empty();
  }
  const IoResult res = got ? r.read(v) : IoResult::End;
  if (res != IoResult::Ok) sizing_error(s, res);
  return v;
}

void mfdtd_entry(Sizing& s, const std::string& model) {
  const int32 modes = count_field(s, cols(model, 7, 8));
  const int32 npoles = count_field(s, cols(model, 10, 11));
  NDUSED(56) = std::max(NDUSED(56), npoles);
  g_linread.MaxMfdtdModes = std::max(g_linread.MaxMfdtdModes, modes);
  add_to(s, NDUSED(54), modes);
  bool interpolate = true, inflength = false;
  options(s, interpolate, inflength);
  if (s.key_taken) sizing_error(s, IoResult::Error);
  f64 x = 0.0, y = 0.0;
  free_read(s, false, x);
  free_read(s, false, y);
  const f64 step = x * g_run.DELT;
  // A velocity or a length of 0 or below counts no segments: the line's
  // set-up reports it with its own message.
  if (!(step > 0.0) || !(y > 0.0)) return;
  const f64 q = y / step;
  if (std::isnan(q) || q > 2147483646.0) sizing_error(s, IoResult::Error);
  NDUSED(57) = std::max(NDUSED(57), 1 + static_cast<int32>(std::trunc(q)));
}

// The dimension values of the counts gathered so far.
void store_dimensions() {
  const LineCableCounters& c = g_linecount;
  const LineReaderState& k = g_linread;
  NDUSED(5) = k.MaxConductors;
  NDUSED(6) = c.ModalLineCount;
  NDUSED(8) = k.MaxFreDepPoles;
  NDUSED(31) = c.TravWaveFill;
  NDUSED(32) = c.TiFill;
  NDUSED(33) = c.TiPoleFill;
  NDUSED(34) = c.PropPoleFill;
  NDUSED(35) = c.SurgePoleFill;
  NDUSED(36) = c.ModeFill;
  NDUSED(41) = c.PhLineCount;
  NDUSED(43) = k.MaxPhConductors;
  NDUSED(44) = k.PhBufferSum;
  NDUSED(45) = k.PhPropSum;
  NDUSED(46) = k.PhHsercSum;
  NDUSED(47) = k.PhYcsercSum;
  NDUSED(48) = k.PhXhkSum;
  NDUSED(49) = k.MaxPhPoles;
  NDUSED(53) = c.MfdtdLineCount;
  NDUSED(55) = k.MaxMfdtdModes;
  NDUSED(58) = c.ModalLineCount + c.PhLineCount + c.MfdtdLineCount + c.XplClientCount;
  NDUSED(69) = c.XplServerCount;
  NDUSED(70) = c.XplClientCount;
}

}  // namespace

std::string xpl_instance_name(const std::string& field_in) {
  std::string field = field_in;
  if (field.size() < 200) field.resize(200, ' ');
  const XplLinkState& x = g_xpl_link;
  if (!x.SettingsReceived) return field;
  std::size_t p = 183;  // 1-based position of the first point among columns 1-182
  for (std::size_t k = 1; k <= 182; ++k)
    if (field[k - 1] == '.') {
      p = k;
      break;
    }
  // A name without a point is left as it stands.
  if (p == 183) return field;
  const std::string base = field.substr(0, p - 1);
  // The names compare as blank-padded texts.
  auto matches = [&](const std::string& name) {
    std::string padded = name;
    padded.resize(std::max<std::size_t>(p - 1, 26), ' ');
    return padded.compare(0, p - 1, base) == 0;
  };
  if (!matches(x.Name1) && !matches(x.Name2)) return field;
  const int32 number = x.Numbering == 1 ? g_setup.RunInstance : x.Numbering == -1 ? g_run.RunIndex : 1;
  // The name holds three digits: a larger number would name another
  // instance's file.
  if (number < 0 || number > 999) {
    const std::string what = x.Numbering == 1 ? "run instance " : "run ";
    COMP_MESSAGE(0, 0, 2, 2, "Per-instance file name of " + trim_right(field) + ": " + what + std::to_string(number));
    COMP_MESSAGE(0, 0, 2, -1, "does not fit its three digits (0 to 999)");
    ABNORMAL_END("SCTLINE", 0);
  }
  const std::string ext = field.substr(p - 1, 4);
  const std::string digits = trim_right(INT2TEXT0(3, number)).substr(0, 3);
  field.replace(p - 1, 1, "_");
  field.replace(p, 3, digits);
  field.replace(p + 3, 4, ext);
  return field;
}

void TLINE_RESET() {
  // The pre-scan of a later run calls this before every line section; the
  // counts of the pass must survive from one section (page) to the next, so
  // the counters are cleared only at the first call of a pass.
  LineReaderState& k = g_linread;
  if (!k.SizingResetPending) return;
  k.SizingResetPending = false;
  LineCableCounters& c = g_linecount;
  c.ModalLineCount = 0;
  c.TravWaveFill = 0;
  c.TiFill = 0;
  c.ModeFill = 0;
  c.PhLineCount = 0;
  c.PhCondFill = 0;
  c.MfdtdLineCount = 0;
  c.MfdtdCondFill = 0;
  c.XplServerCount = 0;
  c.XplClientCount = 0;
  // The pole sums are counted again by the pass, like the other sums.
  c.SurgePoleFill = 0;
  c.PropPoleFill = 0;
  // The phase-domain sums of the pass before; the largest counts are kept.
  k.PhBufferSum = 0;
  k.PhPropSum = 0;
  k.PhHsercSum = 0;
  k.PhYcsercSum = 0;
  k.PhXhkSum = 0;
}

void SCTLINE() {
  DataFileState& d = g_datafile;
  LineCableCounters& c = g_linecount;
  LineReaderState& kept = g_linread;
  Sizing s;

  fetch(s);
  // An empty section: its ending key line is taken and left for the caller.
  if (!line_section_key()) return;
  d.DataLineText = BLANK72();
  if (c.ModalLineCount + c.PhLineCount == 0) {
    c.ShortLineCount = 0;
    c.TimeStepAbort = false;
  }

  for (;;) {
    s.entry_name.clear();
    int32 n = 0;
    int32 role = 0;
    bool header = false;
    bool file_open = false;
    fetch(s);
    if (!line_section_key()) break;
    if (s.key_taken) continue;  // a new line section: its first entry follows
    std::string rec = text_read(s);
    if (begins(rec, "HALDO Line Constants")) {
      header = true;
      fetch_data(s);
      free_read(s, true, n, role);
      fetch_data(s);
      rec = text_read(s);
      if (role == 0) {
        fetch_data(s);
        rec = text_read(s);
      }
      if (role == 1) ++c.XplServerCount;
      if (role == 2) ++c.XplClientCount;
      fetch_data(s);
      rec = text_read(s);
      fetch_data(s);
      rec = text_read(s);
      if (begins(rec, "TLINE-OUTPUT-DATA")) {
        std::string name = cols(rec, 19, 200);
        name.resize(200, ' ');
        name = xpl_instance_name(name);
        s.entry_name = trim_right(name);
        if (role < 2) {
          d.DataFileName = text72(name.substr(0, kRecordWidth));
          OPENFILE1(1);
          file_open = true;
          fetch_data(s);
          rec = text_read(s);
        }
      }
      if (n < 0) {
        COMP_MESSAGE(0, 0, 2, 2, "Dimension exceeded: Line/Cable " + s.entry_name + " has more than ");
        COMP_MESSAGE(0, 0, 2, -1, trim_both(INT2TEXT(g_dims.ND[5])) + " conducting mediums");
        ABNORMAL_END("SCTLINE", 0);
      }
    }

    int32 entry_conductors = header ? n : 0;
    if (role != 2) {
      const int32 group = model_group(rec);
      if (group == 0) {
        ++c.ModalLineCount;
        bergeron_entry(s, header, n);
        if (!header) entry_conductors = n;
      } else if (group == 1) {
        ++c.ModalLineCount;
        fredep_entry(s, header, n);
        if (!header) entry_conductors = n;
      } else if (group == 2) {
        ++c.PhLineCount;
        frephase_entry(s);
      } else {
        ++c.MfdtdLineCount;
        mfdtd_entry(s, rec);
      }
    }

    if (file_open) {
      CLOSEFILE();
      s.key_taken = false;
    }
    kept.MaxConductors = std::max(kept.MaxConductors, entry_conductors);
    // A key line taken by the option loop of an inline entry ends the entry.
    if (s.key_taken) {
      if (!line_section_key()) break;
      continue;
    }
    // A data record is left unread for the next entry (whose own fetch
    // meets it again); a new line section's key line is taken.
    fetch(s);
    if (!line_section_key()) break;
  }
  store_dimensions();
}

}  // namespace korva
