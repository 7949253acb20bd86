#include "run/record_reader.hpp"

#include <cmath>

#include "input/data_files.hpp"
#include "input/map_state.hpp"
#include "input/run_setup.hpp"
#include "run/abort_report.hpp"
#include "storage/parameters.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using textio::FreeLine;
using textio::IoResult;

[[noreturn]] void end_of_file_report() {
  FreeLine().text("End_Of_File while reading data file ").text(data_file_being_read()).write();
  ABNORMAL_END("RDCMNT", 1);
}

}  // namespace

void RDCMNT() { RDCMNT_WITHIN(0); }

void RDCMNT_WITHIN(int32 stop_level) {
  DataFileState& d = g_datafile;
  d.DataLinePending = false;
  // One record buffer for every line read (most lines are read here, one
  // call each): no allocation per line.
  static std::string rec;
  for (;;) {
    const int32 unit = d.DataUnit;
    // Past the outermost file (its ENDPAGE closed it) nothing is open: the
    // case data has ended.
    if (unit <= kNoDataUnit || !textio::unit_is_open(unit)) end_of_file_report();
    const IoResult res = textio::read_record(unit, rec, kRecordWidth);
    if (res == IoResult::End) end_of_file_report();
    if (res == IoResult::Error) {
      if (textio::unit_line_too_long(unit))
        FreeLine()
            .text("KORVA: No line end within " + std::to_string(textio::kMaxRecordBytes) +
                  " characters: the file is no text file: " + textio::unit_path(unit))
            .write();
      FreeLine().text("Error Reading Unit# ").integer(unit).write();
      FreeLine().text("Likely file names are: ").text(d.DataFileName).text(map_file_name()).write();
      ABNORMAL_END("RDCMNT", 1);
    }
    if (g_params.ECHO_DATA) FreeLine().text(rec).write();
    d.DataLineText = rec;
    // The first word, unpadded (FIRSTWORD's word without its blanks, never
    // empty): the tests below compare it as the padded word, after its first
    // character (which differs on nearly every line).
    const std::string_view w = first_word_view(rec);
    auto is = [w](std::string_view key) { return w[0] == key[0] && textio::text_equal(w, key); };

    if (is("ENDPAGE") || is("ENDPAGE:")) {
      set_key(d.DataSectionKey, "ENDPAGE:");
      CLOSEFILE();
      if (stop_level != 0 && unit == stop_level) return;
      continue;
    }
    if (is("ENDCASE") || is("ENDCASE:")) {
      set_key(d.DataSectionKey, "ENDCASE:");
      return;
    }
    if (w.compare(0, 7, "ENDFILE") == 0) {
      set_key(d.DataSectionKey, "ENDFILE:");
      return;
    }
    if (is("INCLUDE")) {
      if (key_is(d.DataSectionKey, "NEXTKEY:")) continue;
      const std::string name = INCFNAME(rec);
      if (textio::rtrim(name).empty()) {
        FreeLine().text("INCLUDE line without a file name in data file ").text(data_file_being_read()).write();
        ABNORMAL_END("RDCMNT", 1);
      }
      set_key(d.DataSectionKey, "INCLUDE:");
      d.DataFileName = name;
      OPENFILE();
      return;
    }
    if (is("MAP:")) {
      set_key(d.DataSectionKey, "MAP:");
      d.DataFileName = SECONDWORD(rec);
      return;
    }
    if (is_key_word(w)) {
      set_key(d.DataSectionKey, w);
      return;
    }
    if (rec[0] == 'C' || rec[0] == 'c' || w[0] == '!' || w[0] == '/' || w[0] == ' ') continue;
    // A data record: leave it for the caller's own read.
    textio::backspace_unit(unit);
    d.DataLinePending = true;
    return;
  }
}

int32 LASTNB(std::string_view text) {
  for (std::size_t i = text.size(); i > 0; --i)
    if (text[i - 1] != ' ') return static_cast<int32>(i);
  return 0;
}

bool NONBLANK72(std::string_view text) {
  const std::string t = text72(text);
  return t.find_first_not_of(' ') != std::string::npos;
}

std::string BLANK72() { return std::string(kRecordWidth, ' '); }

std::string INT2TEXT(int32 n) { return text72(std::to_string(n)); }

std::string INT2TEXT0(int32 digits, int32 n) {
  const std::string t = std::to_string(n);
  const int32 len = static_cast<int32>(t.size());
  if (digits > len) return text72(std::string(static_cast<std::size_t>(digits - len), '0') + t);
  return text72(t);
}

std::string REAL2TEXT(f64 x, std::string_view format) {
  std::string s = textio::format(format, {x});
  const std::size_t nl = s.find('\n');
  if (nl != std::string::npos) s.resize(nl);
  const std::size_t first = s.find_first_not_of(' ');
  return text72(first == std::string::npos ? std::string() : s.substr(first));
}

f64 ROUND_SIG(f64 x) {
  const f64 a = std::fabs(x);
  const f64 s = x >= 0.0 ? 1.0 : -1.0;
  if (a < 1e-30) return a * s;
  const f64 k = std::round(std::log10(a));  // halves away from zero
  const f64 p = std::pow(10.0, k - 7.0);
  return s * p * std::round(a / p);
}

}  // namespace korva
