// Free-format output lines.
//
// A line begins with one blank. Texts are written whole and stand together;
// an integer takes 12 columns, right-aligned; a real takes 25 columns and a
// logical 2, right-aligned; a text after a number or logical is preceded by
// one blank. A line holds at most 80 columns: a piece that does not fit
// begins a new line, and a text longer than a line is broken over lines that
// each begin with one blank.
//
// Reals are written with 17 significant digits: that is enough for every
// double to read back to the same value (the list-directed reader takes both
// the fixed and the exponent form written here).
#include <cmath>

#include "textio/textio.hpp"
#include "textio/textio_internal.hpp"

namespace korva::textio {

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr int kIntWidth = 12;
constexpr int kRealWidth = 25;
constexpr int kLogicalWidth = 2;
constexpr int kRealDigits = 17;

void put_right(std::string& out, std::string_view s, int w) {
  if (static_cast<int>(s.size()) < w) detail::put_blanks(out, w - static_cast<int>(s.size()));
  out.append(s);
}

// 17 significant digits: fixed point when the rounded magnitude lies from
// 0.1 up to 1e17 (and for 0), otherwise d.dddddddddddddddddE+xx.
void free_real(std::string& out, double v) {
  std::string s;
  if (!std::isfinite(v)) {
    s = std::isnan(v) ? "NaN" : (v < 0 ? "-Infinity" : "Infinity");
    put_right(out, s, kRealWidth);
    return;
  }
  double a = std::fabs(v);
  detail::Digits dg;
  if (a == 0.0) {
    s = "0.";
    s.append(kRealDigits - 1, '0');
  } else {
    detail::round_digits(a, false, kRealDigits, dg);
    if (v < 0) s.push_back('-');
    if (dg.exp10 >= 0 && dg.exp10 <= kRealDigits) {
      if (dg.exp10 == 0) s.push_back('0');
      for (int i = 0; i < dg.exp10; ++i) s.push_back(dg.d[i]);
      s.push_back('.');
      for (int i = dg.exp10; i < dg.n; ++i) s.push_back(dg.d[i]);
    } else {
      s.push_back(dg.d[0]);
      s.push_back('.');
      for (int i = 1; i < dg.n; ++i) s.push_back(dg.d[i]);
      int x = dg.exp10 - 1;
      s.push_back('E');
      s.push_back(x < 0 ? '-' : '+');
      int ax = x < 0 ? -x : x;
      if (ax >= 100) s.push_back(static_cast<char>('0' + ax / 100));
      s.push_back(static_cast<char>('0' + ax / 10 % 10));
      s.push_back(static_cast<char>('0' + ax % 10));
    }
  }
  put_right(out, s, kRealWidth);
}

}  // namespace

FreeLine& FreeLine::text(std::string_view s) {
  items_.push_back(Item{Item::Text, std::string(s)});
  return *this;
}

FreeLine& FreeLine::integer(long long v) {
  std::string s;
  detail::put_I(s, v, kIntWidth + 8, 1);  // wide enough for any value
  std::size_t b = s.find_first_not_of(' ');
  std::string f(s.substr(b));
  std::string r;
  put_right(r, f, kIntWidth);
  items_.push_back(Item{Item::Int, std::move(r)});
  return *this;
}

FreeLine& FreeLine::real(double v) {
  std::string r;
  free_real(r, v);
  items_.push_back(Item{Item::Real, std::move(r)});
  return *this;
}

FreeLine& FreeLine::logical(bool v) {
  std::string r;
  put_right(r, v ? "T" : "F", kLogicalWidth);
  items_.push_back(Item{Item::Logical, std::move(r)});
  return *this;
}

std::vector<std::string> FreeLine::lines() const {
  std::vector<std::string> out;
  if (items_.empty()) {
    out.emplace_back();  // an empty record
    return out;
  }
  std::string line = " ";
  bool prev_number = false;
  auto fresh = [&] {
    out.push_back(std::move(line));
    line = " ";
  };
  for (const Item& it : items_) {
    bool at_start = line.size() == 1;
    if (it.kind == Item::Text) {
      std::string_view s = it.s;
      std::size_t sep = (prev_number && !at_start) ? 1 : 0;
      if (line.size() + sep + s.size() <= kLineWidth) {
        if (sep) line.push_back(' ');
        line.append(s);
      } else {
        if (!at_start) fresh();
        // Break a text longer than a line over lines of their own.
        while (line.size() + s.size() > kLineWidth) {
          std::size_t room = kLineWidth - line.size();
          line.append(s.substr(0, room));
          s.remove_prefix(room);
          fresh();
        }
        line.append(s);
      }
      prev_number = false;
    } else {
      std::string_view s = it.s;
      // A number that fills its field still needs a blank before it.
      bool need_blank = !at_start && (s.empty() || s[0] != ' ');
      std::size_t len = s.size() + (need_blank ? 1 : 0);
      if (line.size() + len > kLineWidth && !at_start) {
        fresh();
        need_blank = false;
      }
      if (need_blank) line.push_back(' ');
      line.append(s);
      prev_number = true;
    }
  }
  out.push_back(std::move(line));
  return out;
}

void FreeLine::write(int unit) const {
  for (const std::string& l : lines()) write_record(unit, l);
}

}  // namespace korva::textio
