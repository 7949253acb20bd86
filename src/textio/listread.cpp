// List-directed reads.
//
// Items are separated by blanks, tabs, a comma (with blanks around it) or the
// end of a record; two commas in a row, or a comma first in the read, give a
// null value, which leaves its target unchanged. A slash ends the read: the
// items still asked for are left unchanged. r*v stands for r copies of v and
// r* for r null values. Texts in apostrophes or quotation marks keep their
// blanks and commas (a doubled quote stands for one) and may go on over
// records; complex values are written (re,im). A read goes on over records
// as needed; the rest of its last record is dropped.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "textio/textio.hpp"

namespace korva::textio {

namespace {

bool is_blank(char c) { return c == ' ' || c == '\t'; }
bool is_sep(char c) { return c == ' ' || c == '\t' || c == ',' || c == '/'; }

}  // namespace

ListReader::ListReader(int unit) : unit_(unit) {}

ListReader ListReader::from_text(std::string_view text) {
  ListReader r;
  r.text_.assign(text);
  return r;
}

ListReader ListReader::over(std::string_view text) {
  ListReader r;
  r.view_ = text;
  r.borrowed_ = true;
  return r;
}

bool ListReader::fill() {
  if (unit_ >= 0) {
    IoResult res = read_record(unit_, record_);
    if (res != IoResult::Ok) {
      fill_res_ = res;
      return false;
    }
  } else {
    // Records of the text end at a line end (a CR before it dropped); the
    // last one may end without one.
    const std::string_view t = text();
    if (text_pos_ >= t.size()) {
      fill_res_ = IoResult::End;
      return false;
    }
    const std::size_t nl = t.find('\n', text_pos_);
    rec_at_ = text_pos_;
    if (nl == std::string_view::npos) {
      rec_len_ = t.size() - text_pos_;
      text_pos_ = t.size();
    } else {
      rec_len_ = nl - text_pos_;
      if (rec_len_ > 0 && t[nl - 1] == '\r') --rec_len_;
      text_pos_ = nl + 1;
    }
  }
  pos_ = 0;
  have_record_ = true;
  took_record_ = true;
  return true;
}

void ListReader::skip_blanks(std::string_view r) {
  // Padded records end in long runs of blanks: eight at a time first.
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  while (pos_ + 8 <= r.size()) {
    std::uint64_t w = 0;
    std::memcpy(&w, r.data() + pos_, sizeof w);
    if (w != kBlanks) break;
    pos_ += 8;
  }
  while (pos_ < r.size() && is_blank(r[pos_])) ++pos_;
}

ListReader::Tok ListReader::fail(const std::string& msg) {
  error_ = msg;
  return Tok::Error;
}

ListReader::Tok ListReader::next(std::string_view& tok) {
  tok = {};
  if (repeat_left_ > 0) {
    --repeat_left_;
    tok = repeat_value_;
    return repeat_kind_;
  }
  if (slashed_) return Tok::Null;
  for (;;) {
    if (!have_record_) {
      if (!fill()) {
        if (fill_res_ == IoResult::End) return Tok::End;
        return fail("read error on unit " + std::to_string(unit_));
      }
    }
    const std::string_view r = rec();
    skip_blanks(r);
    if (pos_ >= r.size()) {
      have_record_ = false;  // the end of a record separates like a blank
      continue;
    }
    const char c = r[pos_];
    if (c == ',') {
      ++pos_;
      if (after_value_) {
        after_value_ = false;  // the separator after the last value
        continue;
      }
      return Tok::Null;
    }
    if (c == '/') {
      ++pos_;
      slashed_ = true;
      return Tok::Null;
    }
    break;
  }
  after_value_ = true;
  // A repeat count: digits directly followed by '*'.
  const std::string_view rv = rec();
  std::size_t p = pos_;
  while (p < rv.size() && rv[p] >= '0' && rv[p] <= '9') ++p;
  if (p > pos_ && p < rv.size() && rv[p] == '*') {
    long long r = 0;
    if (!parse_int(rv.substr(pos_, p - pos_), r) || r <= 0 || r > 100000000) {
      pos_ = p + 1;
      return fail("bad repeat count");
    }
    pos_ = p + 1;
    Tok kind;
    if (pos_ >= rv.size() || is_sep(rv[pos_])) {
      kind = Tok::Null;
    } else {
      kind = scan_value(tok);
      if (kind == Tok::End || kind == Tok::Error) return kind;
    }
    repeat_left_ = static_cast<long>(r - 1);
    repeat_value_.assign(tok);
    repeat_kind_ = kind;
    return kind;
  }
  // A plain value goes on from the digits just passed to the next separator.
  const char c = rv[pos_];
  if (c != '\'' && c != '"' && c != '(') {
    while (p < rv.size() && !is_sep(rv[p])) ++p;
    tok = rv.substr(pos_, p - pos_);
    pos_ = p;
    return Tok::Value;
  }
  return scan_value(tok);
}

ListReader::Tok ListReader::scan_value(std::string_view& tok) {
  const char c = rec()[pos_];
  if (c == '\'' || c == '"' || c == '(') quoted_.clear();
  if (c == '\'' || c == '"') {
    ++pos_;
    for (;;) {
      const std::string_view r = rec();
      if (pos_ >= r.size()) {
        // The text goes on in the next record.
        if (!fill()) {
          if (fill_res_ == IoResult::End) return Tok::End;
          return fail("read error on unit " + std::to_string(unit_));
        }
        continue;
      }
      const char d = r[pos_];
      if (d == c) {
        if (pos_ + 1 < r.size() && r[pos_ + 1] == c) {
          quoted_.push_back(c);
          pos_ += 2;
          continue;
        }
        ++pos_;
        tok = quoted_;
        return Tok::Quoted;
      }
      quoted_.push_back(d);
      ++pos_;
    }
  }
  if (c == '(') {
    for (;;) {
      const std::string_view r = rec();
      if (pos_ >= r.size()) {
        if (!fill()) {
          if (fill_res_ == IoResult::End) return Tok::End;
          return fail("read error on unit " + std::to_string(unit_));
        }
        quoted_.push_back(' ');
        continue;
      }
      const char d = r[pos_++];
      quoted_.push_back(d);
      if (d == ')') {
        tok = quoted_;
        return Tok::Paren;
      }
    }
  }
  const std::string_view r = rec();
  const std::size_t from = pos_;
  while (pos_ < r.size() && !is_sep(r[pos_])) ++pos_;
  tok = r.substr(from, pos_ - from);
  return Tok::Value;
}

template <typename Convert>
IoResult ListReader::read_item(const char* what, Convert&& convert) {
  std::string_view tok;
  const Tok kind = next(tok);
  switch (kind) {
    case Tok::End:
      return IoResult::End;
    case Tok::Error:
      return IoResult::Error;
    case Tok::Null:
      return IoResult::Ok;
    default:
      if (convert(kind, tok)) return IoResult::Ok;
      error_ = std::string("bad ") + what + " '";
      error_.append(tok);
      error_ += '\'';
      return IoResult::Error;
  }
}

IoResult ListReader::read(long long& v) {
  return read_item("integer", [&v](Tok kind, std::string_view tok) {
    long long x = 0;
    if (kind != Tok::Value || !parse_int(tok, x)) return false;
    v = x;
    return true;
  });
}

IoResult ListReader::read(int& v) {
  long long x = v;
  IoResult r = read(x);
  if (r != IoResult::Ok) return r;
  if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max()) {
    error_ = "integer out of range: " + std::to_string(x);
    return IoResult::Error;
  }
  v = static_cast<int>(x);
  return IoResult::Ok;
}

IoResult ListReader::read(double& v) {
  return read_item("real", [this, &v](Tok kind, std::string_view tok) {
    double x = 0;
    if (kind != Tok::Value || !parse_real(tok, x)) return false;
    if (finite_only_ && !std::isfinite(x)) return false;
    v = x;
    return true;
  });
}

IoResult ListReader::read(float& v) {
  double x = v;
  IoResult r = read(x);
  if (r != IoResult::Ok) return r;
  const float f = static_cast<float>(x);
  if (finite_only_ && !std::isfinite(f)) {
    error_ = "bad real: beyond the single-precision range";
    return IoResult::Error;
  }
  v = f;
  return r;
}

IoResult ListReader::read(bool& v) {
  return read_item("logical", [&v](Tok kind, std::string_view tok) {
    if (kind != Tok::Value) return false;
    // T, F, .TRUE., .false., and any word that begins so.
    std::size_t i = tok.size() > 1 && tok[0] == '.' ? 1 : 0;
    char c = i < tok.size() ? tok[i] : ' ';
    if (c != 'T' && c != 't' && c != 'F' && c != 'f') return false;
    v = c == 'T' || c == 't';
    return true;
  });
}

IoResult ListReader::read(std::string& v) {
  return read_item("text", [&v](Tok, std::string_view tok) {
    v.assign(tok);
    return true;
  });
}

IoResult ListReader::read(std::complex<double>& v) {
  return read_item("complex", [this, &v](Tok kind, std::string_view tok) {
    if (kind != Tok::Paren) return false;
    std::string_view in(tok);
    in = in.substr(1, in.size() - 2);
    std::size_t comma = in.find(',');
    double re = 0, im = 0;
    if (comma == std::string_view::npos || !parse_real(in.substr(0, comma), re) ||
        !parse_real(in.substr(comma + 1), im))
      return false;
    if (finite_only_ && !(std::isfinite(re) && std::isfinite(im))) return false;
    v = {re, im};
    return true;
  });
}

bool ListReader::rest_blank() const {
  if (repeat_left_ > 0) return false;
  if (!have_record_) return true;
  const std::string_view r = rec();
  for (std::size_t k = pos_; k < r.size(); ++k)
    if (!is_blank(r[k])) return false;
  return true;
}

IoResult ListReader::finish() {
  IoResult res = IoResult::Ok;
  if (!took_record_ && !fill()) res = fill_res_;
  have_record_ = false;
  took_record_ = false;
  slashed_ = false;
  after_value_ = false;
  repeat_left_ = 0;
  return res;
}

}  // namespace korva::textio
