#include "input/snapshot_io.hpp"

#include "input/data_files.hpp"
#include "input/run_setup.hpp"
#include "run/abort_report.hpp"
#include "run/component_messages.hpp"

namespace korva::snap {

namespace tio = korva::textio;

std::string text200(std::string_view s) { return tio::pad(s, 200); }

// ------------------------------------------------------------ writing ---

void SnapWriter::fail() {
  COMP_MESSAGE(0, 0, 2, 1, fail_);
  ABNORMAL_END(routine_, 0);
}

void SnapWriter::check() {
  if (tio::unit_write_failed(unit_)) fail();
}

void SnapWriter::raw(std::string_view text) { tio::write_record(unit_, text); }

void SnapWriter::record(std::string_view text) {
  if (!tio::write_record(unit_, text) || tio::unit_write_failed(unit_)) fail();
}

void SnapWriter::label(std::string_view text) {
  tio::FreeLine().text(text).write(unit_);
  check();
}

void SnapWriter::count(long long v, std::string_view text) {
  tio::FreeLine line;
  line.integer(v);
  if (!text.empty()) line.text(text);
  line.write(unit_);
  check();
}

void SnapWriter::flag(bool v, std::string_view text) {
  tio::FreeLine().logical(v).text(text).write(unit_);
  check();
}

void SnapWriter::append_int(long long v) {
  buf_ += tio::fmt_I(v, 11);
  buf_ += ' ';
}

void SnapWriter::append_real(f64 v) {
  tio::append_G(buf_, v, 24, 16, 3);
  buf_ += ' ';
}

void SnapWriter::append_logical(bool v) {
  buf_ += ' ';
  buf_ += v ? 'T' : 'F';
}

void SnapWriter::append_ereal(f64 v) {
  buf_ += tio::fmt_E(v, 24, 16, 3);
  buf_ += ' ';
}

void SnapWriter::complex_value(const c64& v) {
  std::string r = " (";
  r += tio::fmt_G(v.real(), 24, 16, 3);
  r += ',';
  r += tio::fmt_G(v.imag(), 24, 16, 3);
  r += ')';
  raw(r);
}

void SnapWriter::ecomplex_value(const c64& v) {
  std::string r = tio::fmt_E(v.real(), 24, 16, 3);
  r += tio::fmt_E(v.imag(), 24, 16, 3);
  raw(r);
}

void SnapWriter::name(std::string_view text200v) {
  std::string r = " ";
  r += text200(text200v);
  raw(r);
}

// ------------------------------------------------------------ reading ---

void SnapReader::end_of_file() {
  COMP_MESSAGE(0, 0, 2, 1, eof_);
  ABNORMAL_END(routine_, 1);
}

void SnapReader::read_error() {
  COMP_MESSAGE(0, 0, 2, 1, err_);
  ABNORMAL_END(routine_, 1);
}

std::string snapshot_name() { return std::string(tio::rtrim(g_setup.FileNameTable[kSlotStartFile])); }

void SnapReader::corrupt(const std::string& text) {
  COMP_MESSAGE(0, 0, 2, 1, "KORVA: Snapshot file " + snapshot_name() + " is damaged: " + text);
  ABNORMAL_END(routine_, 1);
}

void SnapReader::surplus(std::string_view section, int32 n) {
  corrupt("section " + std::string(section) + " holds more than its " + std::to_string(n) + " values");
}

void SnapReader::section_ends(std::string_view section, int32 n) {
  std::string rec;
  for (;;) {
    const tio::IoResult res = tio::read_record(unit_, rec);
    if (res == tio::IoResult::End) return;  // the next reader reports it
    if (res == tio::IoResult::Error) read_error();
    const std::size_t p = rec.find_first_not_of(" \t");
    if (p == std::string::npos) continue;
    if (rec[p] != '!') {
      g_datafile.DataLineText = tio::pad(rec, kRecordWidth);
      surplus(section, n);
    }
    tio::backspace_unit(unit_);
    return;
  }
}

void restored_state_damaged(const char* routine, std::string_view section, long long slot, long long value,
                            const std::string& expected) {
  COMP_MESSAGE(0, 0, 2, 3, "KORVA: Snapshot file " + snapshot_name() + " is damaged:");
  COMP_MESSAGE(0, 0, 2, 0,
               " section " + std::string(section) + " value " + std::to_string(slot) + " is " + std::to_string(value) +
                   ",");
  COMP_MESSAGE(0, 0, 2, -1, " where " + std::string(routine) + " keeps " + expected + ".");
  ABNORMAL_END(routine, 0);
}

void SnapReader::check(tio::IoResult res, const tio::ListReader&) {
  if (res == tio::IoResult::End) end_of_file();
  if (res == tio::IoResult::Error) read_error();
}

std::string SnapReader::record() {
  std::string rec;
  const tio::IoResult res = tio::read_record(unit_, rec);
  if (res == tio::IoResult::End) end_of_file();
  if (res == tio::IoResult::Error) read_error();
  // The record is also the last data line that an abort report shows.
  g_datafile.DataLineText = tio::pad(rec, kRecordWidth);
  return rec;
}

void SnapReader::labels(int n) {
  int passed = 0;
  while (passed < n) {
    const std::string rec = record();
    const std::size_t p = rec.find_first_not_of(" \t");
    if (p == std::string::npos) continue;  // blank record
    if (rec[p] != '!') corrupt("a section label is missing before: " + std::string(tio::rtrim(rec)).substr(0, 60));
    ++passed;
  }
}

std::string SnapReader::name200() {
  const std::string rec = record();
  return text200(rec.size() > 1 ? std::string_view(rec).substr(1) : std::string_view());
}

c64 SnapReader::ecomplex() {
  const std::string rec = tio::pad(record(), 48);
  auto field = [&](std::size_t at) {
    std::string_view f = std::string_view(rec).substr(at, 24);
    while (!f.empty() && f.front() == ' ') f.remove_prefix(1);
    f = tio::rtrim(f);
    double v = 0.0;
    if (f.empty()) return 0.0;  // a blank field reads as zero
    if (!tio::parse_real(f, v)) read_error();
    return v;
  };
  return c64(field(0), field(24));
}

void SnapReader::count_fits(std::string_view what, long long n, long long limit) {
  if (n >= 0 && n <= limit) return;
  corrupt(std::string(what) + " " + std::to_string(n) + " is outside 0.." + std::to_string(limit));
}

void SnapReader::index_fits(std::string_view what, long long v, long long limit) {
  if (v >= 1 && v <= limit) return;
  corrupt(std::string(what) + " " + std::to_string(v) + " is outside 1.." + std::to_string(limit));
}

}  // namespace korva::snap
