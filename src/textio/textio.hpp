// Text runtime: numbered units, records, edit descriptors, free-format
// writes and list-directed reads.
//
// Every reader and writer of the system stands on this layer. Files are
// numbered units; a record is a line. Unit 5 is standard input and unit 6
// standard output; everything written to the console (unit 6, catalogue
// messages, free-format lines) goes through one sink so that it keeps the
// order in which it was written when standard output is a pipe.
//
// Numbers are written and read the same under every locale: nothing here
// depends on the C locale's decimal point.
#pragma once

#include <complex>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace korva::textio {

// ---------------------------------------------------------------- units ---

enum class OpenStatus { Old, New, Replace, Unknown, Append, Scratch };

enum class IoResult { Ok = 0, End = -1, Error = 1 };

inline constexpr int kStdIn = 5;
inline constexpr int kStdOut = 6;

// Opens a unit on a file. Old: the file must exist (read and write). New:
// the file must not exist. Replace and Unknown: create or truncate. Append:
// create or keep, writes go to the end. Returns false (and a message in
// *err, when given) on failure; a unit that is open is closed first.
// Old and Unknown keep the file's records; the first write after an open or
// a read cuts the file at that point (so the written records are its last).
bool open_unit(int unit, const std::string& path, OpenStatus status, std::string* err = nullptr);
void close_unit(int unit, bool remove_file = false);
bool unit_is_open(int unit);
// True when the unit is open on a regular file (not on a device, a pipe, a
// socket or standard input).
bool unit_is_regular_file(int unit);
// The longest record a read takes: a read that finds no line end within it
// fails (IoResult::Error) and unit_line_too_long tells why.
inline constexpr std::size_t kMaxRecordBytes = std::size_t{1} << 22;
bool unit_line_too_long(int unit);
std::string unit_path(int unit);

// Reads the next record (line; a CR before the newline is dropped). With
// width > 0 the record is cut or blank-padded to that width.
IoResult read_record(int unit, std::string& record, int width = 0);
// Steps back one record; false at the start of the file.
bool backspace_unit(int unit);
void rewind_unit(int unit);
// The number of the line that the last read record came from (1-based: the
// lines before the unit's position, counting a last line without a line
// end); 0 for a unit that is not open on a file. It reads the file from its
// start: for messages, not for every record.
long long unit_line_number(int unit);
// Writes one record (a newline is added). Unit 6, unless opened on a file,
// writes to the console sink. False when the unit is not open or the write
// failed.
bool write_record(int unit, std::string_view line);
// A record assembled in place, for records written field by field at every
// print step: begin_record gives the write buffer of the file open on unit
// (null when it cannot be written, or is no file), the caller appends the
// record's text to it, and end_record ends the record (false when the file
// refused the buffer it sent).
std::string* begin_record(int unit);
bool end_record(int unit);
// True when a write to the unit has failed since it was opened.
bool unit_write_failed(int unit);
void flush_unit(int unit);
void flush_all();

// The console sink: writes text as it stands (no newline added).
void console_write(std::string_view text);
void console_flush();
// Redirects the console sink (tests); null restores standard output.
void set_console_capture(std::string* capture);
// Writes text to the error stream as it stands, after flushing the console
// sink, so that a failure report follows what was written before it.
void error_write(std::string_view text);
// Redirects the error stream writes (tests); null restores standard error.
void set_error_capture(std::string* capture);

// ------------------------------------------------------ edit descriptors ---

// NINT: nearest integer, halves away from zero (NaN gives 0; values beyond
// the range of long long give its limits).
long long NINT(double x);

// Every real field rounds the exact value of the double to the digits it
// shows, halves away from zero; a value that rounds to zero is written
// without a minus sign. A value too wide for its field is written as
// w asterisks. Infinities and NaN are written as "Infinity", "Inf" or "NaN".

std::string fmt_I(long long v, int w, int m = -1);              // Iw, Iw.m
std::string fmt_F(double v, int w, int d);                       // Fw.d
std::string fmt_E(double v, int w, int d, int e = 0);            // Ew.d, Ew.dEe
std::string fmt_ES(double v, int w, int d, int e = 0);           // ESw.d
std::string fmt_G(double v, int w, int d, int e = 0);            // Gw.d, Gw.dEe
std::string fmt_A(std::string_view s, int w = -1);               // A, Aw
std::string fmt_L(bool v, int w);                                // Lw
std::string fmt_X(int n);                                        // nX

// Gw.d[Ee] appended to out: the same text as fmt_G, written into the
// caller's buffer, which allocates nothing once it has room for the field.
// For records assembled field by field at every print step.
void append_G(std::string& out, double v, int w, int d, int e = 0);
// Gw.d[Ee] written into the w characters at p, the same text as fmt_G,
// for records assembled in a character buffer; returns p + w (p when w <= 0).
// The kFieldScratch characters after the field may be overwritten, so the
// buffer must have room for them.
inline constexpr int kFieldScratch = 16;
char* write_G(char* p, double v, int w, int d, int e = 0);
// G23.14, the field of the ".out" records, as write_G(p, v, 23, 14) writes
// it (the same bytes and the same end), assembled in SSE2 words for the
// usual values; the kFieldScratch characters after the field may be
// overwritten as there.
char* write_G23_14(char* p, double v);

// A Fortran-style format interpreter over a list of values, for layouts
// given in field codes, e.g. format("(1X,'Step',I6,2F10.3,A)", {...}).
// Repeat counts, groups, quoted texts, nX, Iw[.m], Fw.d, Ew.d[Ee], Gw.d[Ee],
// Aw, Lw and '/' (new record) are understood. The result holds the records
// separated by '\n' (no trailing newline).
struct FmtValue {
  enum Kind { Int, Real, Text, Logical } kind;
  long long i = 0;
  double r = 0.0;
  std::string s;
  bool l = false;
  FmtValue(int v) : kind(Int), i(v) {}
  FmtValue(long v) : kind(Int), i(v) {}
  FmtValue(long long v) : kind(Int), i(v) {}
  FmtValue(double v) : kind(Real), r(v) {}
  FmtValue(const char* v) : kind(Text), s(v) {}
  FmtValue(std::string v) : kind(Text), s(std::move(v)) {}
  FmtValue(std::string_view v) : kind(Text), s(v) {}
  static FmtValue logical(bool v) {
    FmtValue f(0);
    f.kind = Logical;
    f.l = v;
    return f;
  }
};
std::string format(std::string_view fmt, const std::vector<FmtValue>& values);
// The same, appended to out (no allocation when out has room).
void format_into(std::string& out, std::string_view fmt, const std::vector<FmtValue>& values);

// Writes format(fmt, values) to a unit, one record per line.
void write_formatted(int unit, std::string_view fmt, const std::vector<FmtValue>& values);

// ---------------------------------------------------- free-format writes ---

// A free-format (list-directed) output line: begins with one blank; a text is
// written with all its characters; adjacent texts stand together; an integer
// takes 12 columns, right-aligned; a text after an integer gets one blank; a
// line holds at most 80 columns, a piece that does not fit begins a new line,
// and a longer text is broken over lines that each begin with one blank.
// Reals are written with 17 significant digits, so that they read back to
// the same double.
class FreeLine {
 public:
  FreeLine& text(std::string_view s);
  FreeLine& integer(long long v);
  FreeLine& real(double v);
  FreeLine& logical(bool v);
  // The finished lines, each without newline.
  std::vector<std::string> lines() const;
  // Writes the lines to a unit (unit 6: the console sink).
  void write(int unit = kStdOut) const;

 private:
  struct Item {
    enum Kind { Text, Int, Real, Logical } kind;
    std::string s;
  };
  std::vector<Item> items_;
};

// --------------------------------------------------- list-directed reads ---

// A list-directed read: items separated by blanks, tabs or commas; a slash
// ends the read; r*v repeats v r times and r* stands for r null values;
// quoted texts keep their blanks; complex values are (re,im); logicals T, F,
// .TRUE., .false.; a read goes on over records and drops the rest of its
// last record. "1.5" read as an integer is an error, and so is a real that
// is not a finite number ("nan", "inf", "1e999"): data give quantities.
// Readers of files that the program wrote itself take them back with
// keep_non_finite().
class ListReader {
 public:
  // Reads from a unit (records taken as needed).
  explicit ListReader(int unit);
  // Reads from given text (one or more records separated by '\n').
  static ListReader from_text(std::string_view text);
  // The same, reading the text where it is (no copy): the text must stay
  // unchanged while the reader is used.
  static ListReader over(std::string_view text);

  // Each returns Ok, End (end of file before the item) or Error (bad item).
  // A null value (or an item past a slash) leaves the target unchanged.
  IoResult read(int& v);
  IoResult read(long long& v);
  IoResult read(double& v);
  IoResult read(float& v);
  IoResult read(bool& v);
  IoResult read(std::string& v);
  IoResult read(std::complex<double>& v);
  // Ends this read: the rest of the current record is dropped. A read that
  // has taken no record yet takes (and drops) one, as an empty read does;
  // the result tells End or Error of that record, Ok otherwise.
  IoResult finish();
  // True when nothing but blanks and tabs is left of the current record
  // after the items read so far (and no repeated value is pending).
  bool rest_blank() const;
  // The error text of the last Error result.
  const std::string& error() const { return error_; }
  // Reals that are not finite numbers are read as such from now on.
  ListReader& keep_non_finite() {
    finite_only_ = false;
    return *this;
  }

 private:
  enum class Tok { Value, Quoted, Paren, Null, End, Error };
  ListReader() = default;
  // The token of an item is a view of the record (a plain value) or of
  // quoted_ or repeat_value_; it stays valid until the next item is taken.
  Tok next(std::string_view& tok);
  Tok scan_value(std::string_view& tok);
  Tok fail(const std::string& msg);
  bool fill();
  // One item of a read: End, Error and a null item return at once (a null
  // item leaves the target unchanged); otherwise convert(kind, token) stores
  // the value, or returns false for an item that is no `what`.
  template <typename Convert>
  IoResult read_item(const char* what, Convert&& convert);

  // The given text: the reader's copy, or the caller's text read in place.
  std::string_view text() const { return borrowed_ ? view_ : std::string_view(text_); }
  // The record being read: the unit's record, or a part of the given text.
  std::string_view rec() const {
    return unit_ >= 0 ? std::string_view(record_) : text().substr(rec_at_, rec_len_);
  }
  // Moves pos_ over blanks and tabs of r.
  void skip_blanks(std::string_view r);

  int unit_ = -1;
  // Text reads: the text, and where its next record starts (past its end
  // when no record is left); the record being read is rec_len_ characters
  // at rec_at_.
  std::string text_;
  std::string_view view_;
  bool borrowed_ = false;
  std::size_t text_pos_ = 0;
  std::size_t rec_at_ = 0, rec_len_ = 0;
  std::string record_;
  std::size_t pos_ = 0;
  bool have_record_ = false;
  bool took_record_ = false;
  bool slashed_ = false;
  bool after_value_ = false;
  long repeat_left_ = 0;
  std::string repeat_value_;
  std::string quoted_;  // the characters of a quoted or parenthesised item
  Tok repeat_kind_ = Tok::Null;
  IoResult fill_res_ = IoResult::Ok;
  std::string error_;
  bool finite_only_ = true;
};

// Parses one number the way list-directed reads do (for callers that split
// records themselves); false when the text is not a number of that kind.
bool parse_int(std::string_view s, long long& v);
bool parse_real(std::string_view s, double& v);

// --------------------------------------------------- blank-padded texts ---

// Pads with blanks or cuts to length n.
std::string pad(std::string_view s, std::size_t n);
// Removes trailing blanks.
std::string_view rtrim(std::string_view s);
// Texts compare equal when they differ only in trailing blanks.
bool text_equal(std::string_view a, std::string_view b);

// ------------------------------------------------- small settings files ---

// A settings file read whole into memory. ok false when it cannot be taken:
// missing (it does not exist), or fault says what it is instead, to follow
// "<path> is " (a folder, not readable, longer than the reader's limit,
// text in UTF-16).
struct SmallTextFile {
  bool ok = false;
  bool missing = false;
  std::string text;
  std::string fault;
};
SmallTextFile read_small_text_file(const std::string& path, std::size_t max_bytes);

}  // namespace korva::textio
