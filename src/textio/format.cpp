// The format interpreter: field codes in a parenthesised list applied to a
// list of values.
//
// Output stops at the first data descriptor for which no value is left (texts
// and blanks before it are written). When the list ends with values left, a
// new record begins and the list starts again at its last top-level group
// (with that group's repeat count), or at its beginning when it has no group.
// nX moves right: the blanks are written only when something follows on the
// record, as positioning does in fixed-layout records.
#include <memory>
#include <unordered_map>

#include "textio/textio.hpp"
#include "textio/textio_internal.hpp"

namespace korva::textio {

namespace {

struct FItem {
  // 'T' literal text, 'X' blanks, '/' new record, ':' stop when no values
  // are left, '(' group; data: 'I', 'F', 'E', 'S' (ES), 'G', 'A', 'L'.
  char code = 0;
  int rep = 1;
  int w = -1;
  int d = -1;
  int e = 0;
  std::string lit;
  std::vector<FItem> sub;
};

struct Parsed {
  std::vector<FItem> items;
  std::size_t revert = 0;  // index of the last top-level group
  bool ok = true;
  std::string error;
};

class Parser {
 public:
  explicit Parser(std::string_view s) : s_(s) {}

  Parsed parse() {
    Parsed p;
    skip();
    bool outer = pos_ < s_.size() && s_[pos_] == '(';
    if (outer) ++pos_;
    if (!list(p.items, outer)) {
      p.ok = false;
      p.error = err_;
      return p;
    }
    skip();
    if (pos_ != s_.size()) {
      p.ok = false;
      p.error = "text after the closing parenthesis";
      return p;
    }
    for (std::size_t i = 0; i < p.items.size(); ++i)
      if (p.items[i].code == '(') p.revert = i;
    return p;
  }

 private:
  void skip() {
    while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
  }
  static char up(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c; }
  bool digit() const { return pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '9'; }
  int number() {
    int n = 0;
    while (digit()) {
      n = n * 10 + (s_[pos_] - '0');
      if (n > 100000) n = 100000;
      ++pos_;
    }
    return n;
  }
  bool fail(const char* m) {
    err_ = m;
    return false;
  }

  // Items up to ')' (when closing) or the end of the text.
  bool list(std::vector<FItem>& items, bool closing) {
    for (;;) {
      skip();
      if (pos_ >= s_.size()) {
        if (closing) return fail("missing closing parenthesis");
        return true;
      }
      char c = s_[pos_];
      if (c == ')') {
        if (!closing) return fail("unbalanced parenthesis");
        ++pos_;
        return true;
      }
      if (c == ',') {
        ++pos_;
        continue;
      }
      if (!item(items)) return false;
    }
  }

  bool item(std::vector<FItem>& items) {
    FItem it;
    int count = -1;
    if (digit()) {
      count = number();
      skip();
    }
    if (pos_ >= s_.size()) return fail("format ends after a number");
    char c = s_[pos_];
    if (c == '\'' || c == '"') {
      ++pos_;
      it.code = 'T';
      for (;;) {
        if (pos_ >= s_.size()) return fail("unclosed quoted text");
        if (s_[pos_] == c) {
          if (pos_ + 1 < s_.size() && s_[pos_ + 1] == c) {
            it.lit.push_back(c);
            pos_ += 2;
            continue;
          }
          ++pos_;
          break;
        }
        it.lit.push_back(s_[pos_++]);
      }
      items.push_back(std::move(it));
      return true;
    }
    if (c == '(') {
      ++pos_;
      it.code = '(';
      it.rep = count < 0 ? 1 : count;
      if (!list(it.sub, true)) return false;
      items.push_back(std::move(it));
      return true;
    }
    if (c == '/') {
      ++pos_;
      it.code = '/';
      it.rep = count < 0 ? 1 : count;
      items.push_back(std::move(it));
      return true;
    }
    if (c == ':') {
      ++pos_;
      it.code = ':';
      items.push_back(std::move(it));
      return true;
    }
    char u = up(c);
    ++pos_;
    if (u == 'H') {  // nH followed by n characters
      if (count <= 0) return fail("H without a count");
      if (pos_ + static_cast<std::size_t>(count) > s_.size()) return fail("H text too short");
      it.code = 'T';
      it.lit.assign(s_.substr(pos_, static_cast<std::size_t>(count)));
      pos_ += static_cast<std::size_t>(count);
      items.push_back(std::move(it));
      return true;
    }
    if (u == 'X') {
      it.code = 'X';
      it.w = count < 0 ? 1 : count;
      items.push_back(std::move(it));
      return true;
    }
    if (u == 'T' && pos_ < s_.size() && up(s_[pos_]) == 'R') {
      ++pos_;
      skip();
      it.code = 'X';
      it.w = digit() ? number() : 1;
      items.push_back(std::move(it));
      return true;
    }
    it.rep = count < 0 ? 1 : count;
    switch (u) {
      case 'I':
        it.code = 'I';
        if (!digit()) return fail("I needs a width");
        it.w = number();
        if (pos_ < s_.size() && s_[pos_] == '.') {
          ++pos_;
          it.d = number();
        }
        break;
      case 'F':
      case 'E':
      case 'D':
      case 'G':
        it.code = u == 'D' ? 'E' : u;
        if (u == 'E' && pos_ < s_.size() && up(s_[pos_]) == 'S') {
          it.code = 'S';
          ++pos_;
        }
        if (!digit()) return fail("F, E and G need a width");
        it.w = number();
        if (pos_ < s_.size() && s_[pos_] == '.') {
          ++pos_;
          it.d = number();
        } else if (it.code != 'G') {
          return fail("F and E need decimals");
        } else {
          it.d = -1;  // G without .d: takes the value's own form
        }
        if (it.code != 'F' && pos_ < s_.size() && up(s_[pos_]) == 'E') {
          ++pos_;
          it.e = number();
        }
        break;
      case 'A':
        it.code = 'A';
        it.w = digit() ? number() : -1;
        break;
      case 'L':
        it.code = 'L';
        it.w = digit() ? number() : 2;
        break;
      default:
        return fail("unknown field code");
    }
    items.push_back(std::move(it));
    return true;
  }

  std::string_view s_;
  std::size_t pos_ = 0;
  std::string err_;
};

struct SvHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const noexcept { return std::hash<std::string_view>{}(s); }
};
struct SvEq {
  using is_transparent = void;
  bool operator()(std::string_view a, std::string_view b) const noexcept { return a == b; }
};

// Parsed formats are kept: the same few layouts are written at every print step.
const Parsed& parsed_format(std::string_view fmt) {
  static std::unordered_map<std::string, std::unique_ptr<Parsed>, SvHash, SvEq> cache;
  auto it = cache.find(fmt);
  if (it != cache.end()) return *it->second;
  if (cache.size() > 512) cache.clear();
  auto p = std::make_unique<Parsed>(Parser(fmt).parse());
  const Parsed& ref = *p;
  cache.emplace(std::string(fmt), std::move(p));
  return ref;
}

class Exec {
 public:
  Exec(std::string& out, const std::vector<FmtValue>& vals) : out_(out), vals_(vals) {}

  void run_all(const Parsed& p) {
    run(p.items, 0);
    while (!stop_ && vi_ < vals_.size()) {
      std::size_t before = vi_;
      new_record();
      run(p.items, p.revert);
      if (vi_ == before) break;  // a list without data descriptors
    }
  }

 private:
  void new_record() {
    pending_ = 0;
    out_.push_back('\n');
  }
  void flush_pending() {
    if (pending_ > 0) detail::put_blanks(out_, pending_);
    pending_ = 0;
  }

  void run(const std::vector<FItem>& items, std::size_t from) {
    for (std::size_t k = from; k < items.size() && !stop_; ++k) {
      const FItem& it = items[k];
      switch (it.code) {
        case 'T':
          flush_pending();
          out_.append(it.lit);
          break;
        case 'X':
          pending_ += it.w;
          break;
        case '/':
          for (int r = 0; r < it.rep; ++r) new_record();
          break;
        case ':':
          if (vi_ >= vals_.size()) stop_ = true;
          break;
        case '(':
          for (int r = 0; r < it.rep && !stop_; ++r) run(it.sub, 0);
          break;
        default:
          for (int r = 0; r < it.rep; ++r) {
            if (vi_ >= vals_.size()) {
              stop_ = true;
              return;
            }
            flush_pending();
            data(it, vals_[vi_++]);
          }
          break;
      }
    }
  }

  static double as_real(const FmtValue& v) {
    return v.kind == FmtValue::Int ? static_cast<double>(v.i) : v.r;
  }

  void data(const FItem& it, const FmtValue& v) {
    using detail::put_stars;
    if (v.kind == FmtValue::Text && it.code != 'A' && it.code != 'G') {
      put_stars(out_, it.w < 0 ? static_cast<int>(v.s.size()) : it.w);
      return;
    }
    switch (it.code) {
      case 'I':
        if (v.kind == FmtValue::Real)
          detail::put_I(out_, NINT(v.r), it.w, it.d);
        else if (v.kind == FmtValue::Logical)
          put_stars(out_, it.w);
        else
          detail::put_I(out_, v.i, it.w, it.d);
        break;
      case 'F':
        if (v.kind == FmtValue::Logical)
          put_stars(out_, it.w);
        else
          detail::put_F(out_, as_real(v), it.w, it.d);
        break;
      case 'E':
      case 'S':
        if (v.kind == FmtValue::Logical) {
          put_stars(out_, it.w);
        } else if (it.code == 'E') {
          detail::put_E(out_, as_real(v), it.w, it.d, it.e);
        } else {
          detail::put_ES(out_, as_real(v), it.w, it.d, it.e);
        }
        break;
      case 'G':
        // G takes the form of the value: integers as Iw, texts as Aw,
        // logicals as Lw, reals by the Gw.d rule.
        if (v.kind == FmtValue::Int)
          detail::put_I(out_, v.i, it.w, -1);
        else if (v.kind == FmtValue::Text)
          detail::put_A(out_, v.s, it.w);
        else if (v.kind == FmtValue::Logical)
          detail::put_L(out_, v.l, it.w);
        else if (it.d < 0)
          detail::put_G(out_, v.r, it.w, 17, it.e);
        else
          detail::put_G(out_, v.r, it.w, it.d, it.e);
        break;
      case 'A':
        if (v.kind == FmtValue::Text)
          detail::put_A(out_, v.s, it.w);
        else
          put_stars(out_, it.w < 0 ? 1 : it.w);
        break;
      case 'L':
        if (v.kind == FmtValue::Logical)
          detail::put_L(out_, v.l, it.w);
        else if (v.kind == FmtValue::Int)
          detail::put_L(out_, (v.i & 1) != 0, it.w);
        else
          put_stars(out_, it.w);
        break;
      default:
        break;
    }
  }

  std::string& out_;
  const std::vector<FmtValue>& vals_;
  std::size_t vi_ = 0;
  int pending_ = 0;
  bool stop_ = false;
};

}  // namespace

void format_into(std::string& out, std::string_view fmt, const std::vector<FmtValue>& values) {
  const Parsed& p = parsed_format(fmt);
  if (!p.ok) {
    // A layout the interpreter cannot read is a fault of the program; make it
    // visible in the output instead of writing something that looks right.
    out.append("(bad format ");
    out.append(fmt);
    out.append(": ");
    out.append(p.error);
    out.append(")");
    return;
  }
  Exec(out, values).run_all(p);
}

std::string format(std::string_view fmt, const std::vector<FmtValue>& values) {
  std::string out;
  format_into(out, fmt, values);
  return out;
}

void write_formatted(int unit, std::string_view fmt, const std::vector<FmtValue>& values) {
  thread_local std::string buf;
  buf.clear();
  format_into(buf, fmt, values);
  std::string_view all(buf);
  for (;;) {
    std::size_t nl = all.find('\n');
    if (nl == std::string_view::npos) {
      write_record(unit, all);
      break;
    }
    write_record(unit, all.substr(0, nl));
    all.remove_prefix(nl + 1);
  }
}

}  // namespace korva::textio
