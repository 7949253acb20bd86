/*
 * Turns a message number and its arguments into finished text lines, writes them and, where the
 * table entry says so, ends the run. The number is first mapped to one that stands for its range,
 * then looked up in the message table. The entry's lines are expanded one by one: a shared-block
 * marker is replaced by its block, and fields in braces are filled from the arguments. Building
 * the lines is kept apart from writing them. The retry count in the run state is shared between
 * the message writer and the console retry prompt.
 */
#include "run/numbered_messages.hpp"

#include <cmath>
#include <unordered_map>

#include "input/data_files.hpp"
#include "run/abort_report.hpp"
#include "run/numbered_messages_table.hpp"
#include "run/run_state.hpp"
#include "storage/dimensions.hpp"
#include "textio/textio.hpp"

namespace korva {

namespace {

using numbered::Entry;

// The index is built once, on the first call, and holds pointers into kMessages. That call must
// therefore come after the table has been initialised. If two entries carry the same number,
// emplace keeps the earlier one.
const Entry* find_entry(int32 n) {
  static const std::unordered_map<int32, const Entry*> index = [] {
    std::unordered_map<int32, const Entry*> m;
    for (const Entry& e : numbered::kMessages) m.emplace(e.n, &e);
    return m;
  }();
  auto it = index.find(n);
  return it == index.end() ? nullptr : it->second;
}

// Numbers without an entry of their own are written as a neighbour.
int32 select_message(int32 n) {
  // The ranges do not overlap, and a number returned here maps to itself if passed in again. For
  // example, 279 gives 301, 285 gives 251 and 310 stays 310.
  if (n <= 1 || (n >= 41 && n <= 100)) return 1;
  if (n >= 111 && n <= 200) return 101;
  if (n == 250) return 201;
  if ((n >= 277 && n <= 280) || (n >= 322 && n <= 400)) return 301;
  if (n >= 281 && n <= 300) return 251;
  if (n >= 471) return 451;
  return n;
}

// A real that is not a finite number is written as NaN, Inf or -Inf,
// right-aligned, so that it is never hidden behind asterisks.
std::string nonfinite_field(f64 v, int w) {
  // NaN is tested first because NaN < 0 is false and would otherwise come out as Inf.
  std::string s = std::isnan(v) ? "NaN" : (v < 0 ? "-Inf" : "Inf");
  // Cutting keeps the right-hand characters, so -Inf in 3 columns becomes Inf. It also keeps the
  // blank count below from going negative.
  if (static_cast<int>(s.size()) > w) s = s.substr(s.size() - static_cast<std::size_t>(w));
  return std::string(static_cast<std::size_t>(w) - s.size(), ' ') + s;
}

// TEXT is a view, so the caller's characters must outlive the expansion. The arrays count from 0
// while the field codes count from 1: I2 reads I[1].
struct Args {
  int32 I[3];
  f64 R[2];
  std::string_view TEXT;
};

// The available size ND(n); 0 outside 1 to 73.
int32 available_size(int32 n) {
  if (n < 1 || n > Dimensions::kEntries) return 0;
  return g_dims.ND[static_cast<std::size_t>(n)];
}

// Reads "w" or "w.m" (or "w.d").
void read_width(std::string_view s, int& w, int& m) {
  w = 0;
  // -1 marks a missing second number: "12" gives w = 12 and m = -1, while "5.3" gives 5 and 3.
  m = -1;
  std::size_t i = 0;
  while (i < s.size() && s[i] >= '0' && s[i] <= '9') w = w * 10 + (s[i++] - '0');
  if (i < s.size() && s[i] == '.') {
    m = 0;
    ++i;
    while (i < s.size() && s[i] >= '0' && s[i] <= '9') m = m * 10 + (s[i++] - '0');
  }
}

std::string field(std::string_view f, const Args& a) {
  const std::size_t colon = f.find(':');
  const std::string_view name = f.substr(0, colon);
  std::string_view field_code = f.substr(colon + 1);
  int w = 0, m = -1;
  switch (name[0]) {
    case 'I': {
      read_width(field_code, w, m);
      return textio::fmt_I(a.I[name[1] - '1'], w, m);
    }
    case 'D': {
      read_width(field_code, w, m);
      int32 n = 0;
      // The digits after the letter form the index, so D12 builds 1, then 12.
      for (char c : name.substr(1)) n = n * 10 + (c - '0');
      return textio::fmt_I(available_size(n), w, m);
    }
    case 'N': {
      read_width(field_code, w, m);
      const f64 v = a.R[0];
      // This must precede the size test: NaN compares false with 1e18 and would go on to NINT.
      if (!std::isfinite(v)) return nonfinite_field(v, w);
      if (std::fabs(v) >= 1e18) return std::string(static_cast<std::size_t>(w), '*');
      return textio::fmt_I(textio::NINT(v), w, m);
    }
    case 'R': {
      const f64 v = a.R[name[1] - '1'];
      // The letter is taken off before the widths are read: F10.3 gives kind F, w = 10 and m = 3.
      // Any letter other than G is written in fixed point.
      const char kind = field_code[0];
      read_width(field_code.substr(1), w, m);
      if (!std::isfinite(v)) return nonfinite_field(v, w);
      return kind == 'G' ? textio::fmt_G(v, w, m) : textio::fmt_F(v, w, m);
    }
    case 'T': {
      read_width(field_code, w, m);
      return textio::pad(a.TEXT.substr(0, std::min<std::size_t>(a.TEXT.size(), static_cast<std::size_t>(w))),
                         static_cast<std::size_t>(w));
    }
    default:
      // An unknown code is written as its own text, without the braces.
      return std::string(f);
  }
}

// Copies plain text up to a brace, then appends the field's value. Inserted values are not scanned
// again, so a brace inside TEXT is printed as it stands.
std::string expand_line(std::string_view line, const Args& a) {
  std::string out;
  std::size_t i = 0;
  while (i < line.size()) {
    std::size_t open = line.find('{', i);
    if (open == std::string_view::npos) {
      out.append(line.substr(i));
      break;
    }
    out.append(line.substr(i, open - i));
    std::size_t close = line.find('}', open);
    out += field(line.substr(open + 1, close - open - 1), a);
    i = close + 1;
  }
  return out;
}

// Declared ahead because append_block and append_lines call each other. A shared block must not
// contain its own marker, or the recursion would not end.
void append_lines(const std::vector<std::string_view>& lines, const Args& a, std::vector<std::string>& out);

void append_block(std::string_view line, const Args& a, std::vector<std::string>& out) {
  // A marker counts only when it is the whole line; with other text around it, it is expanded as
  // an ordinary line.
  if (line == "@H") {
    out.emplace_back();
    out.emplace_back(" **** ERROR IN READING OF DATA FILE!  ****");
  } else if (line == "@O") {
    out.emplace_back();
    out.emplace_back(" **** THE OFFENDING LINE IN THE DATA FILE IS: ****");
    out.push_back(textio::pad(a.TEXT, 72));
    out.emplace_back();
    out.emplace_back();
  } else if (line == "@L") {
    out.emplace_back();
    out.emplace_back(" **** DIMENSIONING EXCEEDED! ****");
    out.emplace_back();
    out.emplace_back();
    append_lines(numbered::kDimensionReport, a, out);
  } else if (line == "@D") {
    append_lines(numbered::kDimensionReport, a, out);
  } else if (line == "@B") {
    append_lines(numbered::kBanner, a, out);
  } else {
    out.push_back(expand_line(line, a));
  }
}

void append_lines(const std::vector<std::string_view>& lines, const Args& a, std::vector<std::string>& out) {
  for (std::string_view l : lines) append_block(l, a, out);
}

}  // namespace

NumberedMessage numbered_message_lines(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2,
                                       std::string_view TEXT) {
  NumberedMessage msg;
  const Entry* e = find_entry(select_message(N));
  // The empty message has the ending None, so OUTMSG would write nothing and return.
  if (e == nullptr) return msg;  // every number selects an entry; kept for safety
  Args a{{I1, I2, I3}, {R1, R2}, TEXT};
  append_lines(e->lines, a, msg.lines);
  msg.ending = e->ending;
  if (e->ending == NumberedEnding::Continuing) {
    msg.lines.emplace_back();
    msg.lines.emplace_back(" **** EXECUTION CONTINUING ****");
    msg.lines.emplace_back();
  } else if (e->ending == NumberedEnding::Terminating) {
    msg.lines.emplace_back();
    msg.lines.emplace_back(" **** EXECUTION TERMINATING  ****");
    msg.lines.emplace_back();
  }
  return msg;
}

void OUTMSG(int32 N, int32 I1, int32 I2, int32 I3, f64 R1, f64 R2, std::string_view TEXT) {
  const char name[] = "OUTMSG      ";
  NumberedMessage msg = numbered_message_lines(N, I1, I2, I3, R1, R2, TEXT);
  // The lines go out before the ending is acted on, so a terminating message is written in full
  // before ABNORMAL_END.
  for (const std::string& l : msg.lines) textio::write_record(g_run.MsgUnit, l);
  const int32 selected = select_message(N);
  // These two messages raise the same count that RETRY_PROMPT tests, so they bring its limit
  // nearer.
  if (selected == 106 || selected == 107) g_run.RetryCount += 1;
  if (msg.ending == NumberedEnding::Terminating) ABNORMAL_END(name, 0);
}

std::string GET_DATALINE() { return textio::pad(g_datafile.DataLineText, 72); }

void RETRY_PROMPT() {
  // Raised before the test below: starting from 0, the first three calls write 102 and the fourth
  // writes 402. The count is not reset here.
  g_run.RetryCount += 1;
  const std::string text = GET_DATALINE();
  OUTMSG(101, 0, 0, 0, 0.0, 0.0, text);
  if (g_run.RetryCount > 3) {
    OUTMSG(402, 0, 0, 0, 0.0, 0.0, text);
  } else {
    OUTMSG(102, 0, 0, 0, 0.0, 0.0, text);
  }
}

}  // namespace korva
