// Record layouts of snapshot files, both directions.
//
// Writing: each value group is one write that fills records of a fixed
// number of values and puts the rest on a last record (a group of no values
// is one empty record):
//   integers   15(I11,1X)
//   reals      8(G24.16E3,1X)
//   logicals   80(1X,L1)
//   complex    ' (',G24.16E3,',',G24.16E3,')'   one value per record
//   E reals    20(E24.16E3,1X)                  (MFDTD lines)
//   E complex  E24.16E3,E24.16E3                one value per record (MFDTD)
//   names      1X,A200                          one name per record
//
// Reading: a SnapReader reads from one unit. Every read starts on a new
// record and takes as many records as its values need (free-format), so the
// records can be read back whatever their length. Every read is checked: the
// end of the file or a value that cannot be read ends the run with a message
// naming the snapshot file, and every count taken from the file is checked
// against the array it indexes before anything is stored.
#pragma once

#include <complex>
#include <string>
#include <string_view>

#include "storage/rt_array.hpp"
#include "textio/textio.hpp"

namespace korva::snap {

// ------------------------------------------------------------ writing ---

// Record builder of one unit. `tested` records (labels, counts, headings)
// end the run with the writer's message when the unit cannot take them.
class SnapWriter {
 public:
  SnapWriter(int unit, const char* routine, const char* fail_text) : unit_(unit), routine_(routine), fail_(fail_text) {}

  int unit() const { return unit_; }
  // A free-format label record ("!..."), tested.
  void label(std::string_view text);
  // A free-format record of one integer and a text, tested.
  void count(long long v, std::string_view text = {});
  // A free-format record holding one logical and a text, tested.
  void flag(bool v, std::string_view text);
  // A record written as it stands, tested.
  void record(std::string_view text);
  // The record as it stands, untested (value records).
  void raw(std::string_view text);
  // Ends the writer's run when a write to the unit has failed so far.
  void check();

  template <typename F>
  void ints(int32 n, F get) {
    group(n, 15, [&](int32 k) { append_int(get(k)); });
  }
  template <typename F>
  void reals(int32 n, F get) {
    group(n, 8, [&](int32 k) { append_real(get(k)); });
  }
  template <typename F>
  void logicals(int32 n, F get) {
    group(n, 80, [&](int32 k) { append_logical(get(k)); });
  }
  template <typename F>
  void ereals(int32 n, F get) {
    group(n, 20, [&](int32 k) { append_ereal(get(k)); });
  }
  template <typename F>
  void complexes(int32 n, F get) {
    for (int32 k = 1; k <= n; ++k) complex_value(get(k));
  }
  // Logicals free-format (T or F values, as many as a line holds).
  template <typename F>
  void free_logicals(int32 n, F get) {
    textio::FreeLine line;
    for (int32 k = 1; k <= n; ++k) line.logical(get(k));
    line.write(unit_);
  }
  void complex_value(const c64& v);
  void ecomplex_value(const c64& v);
  void name(std::string_view text200);

  [[noreturn]] void fail();

 private:
  template <typename F>
  void group(int32 n, int32 per_record, F add) {
    buf_.clear();
    if (n <= 0) {
      raw(buf_);
      return;
    }
    int32 in_record = 0;
    for (int32 k = 1; k <= n; ++k) {
      add(k);
      if (++in_record == per_record) {
        raw(buf_);
        buf_.clear();
        in_record = 0;
      }
    }
    if (in_record > 0) raw(buf_);
  }
  void append_int(long long v);
  void append_real(f64 v);
  void append_logical(bool v);
  void append_ereal(f64 v);

  int unit_;
  const char* routine_;
  const char* fail_;
  std::string buf_;
};

// ------------------------------------------------------------ reading ---

class SnapReader {
 public:
  // routine: the name given to the abort reporter.
  SnapReader(int unit, const char* routine) : unit_(unit), routine_(routine) {}
  // With the end-of-file and read-error texts of a section reader.
  SnapReader(int unit, const char* routine, const char* eof_text, const char* error_text)
      : unit_(unit), routine_(routine), eof_(eof_text), err_(error_text) {}

  int unit() const { return unit_; }

  // Passes over blank records and label records (first word beginning with
  // "!") until `labels` labels have been passed; stops right after the last
  // one, so the data records that follow (names and empty records included)
  // are read exactly as written.
  void labels(int labels = 1);

  // One free-format read of n values; set(k, value) stores value k. A read of
  // no values takes one record.
  template <typename T, typename F>
  void values(int32 n, F set) {
    textio::ListReader r(unit_);
    read_values<T>(r, n, set);
    check(r.finish(), r);
  }
  // The values of a storage section: as values(), and the section must end
  // with its n-th value: nothing but blanks may follow it on its record, and
  // the next record that is not blank must be a label ("!..."). A value too
  // many would shift every later value of the file by one slot.
  template <typename T, typename F>
  void section_values(int32 n, F set, std::string_view section) {
    textio::ListReader r(unit_);
    read_values<T>(r, n, set);
    if (!r.rest_blank()) surplus(section, n);
    check(r.finish(), r);
    section_ends(section, n);
  }
  // One free-format read of a single value.
  template <typename T>
  T one() {
    T v{};
    values<T>(1, [&](int32, const T& x) { v = x; });
    return v;
  }
  // Two values in one read.
  template <typename T>
  void two(T& a, T& b) {
    values<T>(2, [&](int32 k, const T& x) { (k == 1 ? a : b) = x; });
  }

  // One record as it stands.
  std::string record();
  // A 1X,A200 name record: its 200 characters after the first.
  std::string name200();
  // One E24.16E3,E24.16E3 record.
  c64 ecomplex();
  // n one-digit integers in 255I1 records; digit(j) is true for a "1".
  template <typename F>
  void digits(int32 n, F set) {
    int32 j = 0;
    while (j < n) {
      const std::string rec = record();
      for (int32 c = 0; c < 255 && j < n; ++c) {
        ++j;
        set(j, static_cast<std::size_t>(c) < rec.size() && rec[static_cast<std::size_t>(c)] == '1');
      }
    }
  }

  // Ends the run unless 0 <= n <= limit (what: the count's name).
  void count_fits(std::string_view what, long long n, long long limit);
  // Ends the run unless 1 <= v <= limit (what: the number's name).
  void index_fits(std::string_view what, long long v, long long limit);

  [[noreturn]] void end_of_file();
  [[noreturn]] void read_error();
  [[noreturn]] void corrupt(const std::string& text);
  [[noreturn]] void surplus(std::string_view section, int32 n);

 private:
  void check(textio::IoResult res, const textio::ListReader& r);
  // n values from r, the state as the writing run left it (a NaN too);
  // set(k, value) stores value k.
  template <typename T, typename F>
  void read_values(textio::ListReader& r, int32 n, F& set) {
    r.keep_non_finite();
    for (int32 k = 1; k <= n; ++k) {
      T v{};
      check(r.read(v), r);
      set(k, v);
    }
  }
  // Ends the run unless the next record that is not blank is a label or the
  // end of the file (left unread either way).
  void section_ends(std::string_view section, int32 n);
  int unit_;
  const char* routine_;
  const char* eof_ = "KORVA: Unexpected end of file while reading snapfile";
  const char* err_ = "KORVA: Error while reading snap file";
};

// The name of the snapshot file being read or restored from.
std::string snapshot_name();

// Ends the run from a snapshot whose restored state fails a check of the
// component that keeps it (the first step after the restore): the section
// of the file, the slot and value found and what the component expects
// there. routine names the component to the abort reporter.
[[noreturn]] void restored_state_damaged(const char* routine, std::string_view section, long long slot,
                                         long long value, const std::string& expected);

// A text padded or cut to 200 characters.
std::string text200(std::string_view s);

}  // namespace korva::snap
