#include "run/catalogue.hpp"

#include <cstdio>

#include "link/primitives.hpp"
#include "run/run_abort.hpp"
#include "run/run_state.hpp"
#include "textio/textio.hpp"

namespace korva {

// ------------------------------------------------------------- the index ---

MessageCatalogue::MessageCatalogue(const char* const* const* table) : table_(table) {
  if (table_ == nullptr) return;
  while (table_[group_count_ + 1] != nullptr) ++group_count_;
  counts_.assign(static_cast<std::size_t>(group_count_), 0);
  for (int32 g = 1; g <= group_count_; ++g) {
    const char* const* list = table_[g];
    int32 k = 0;
    while (list[k + 1] != nullptr) ++k;
    counts_[static_cast<std::size_t>(g - 1)] = k;
  }
}

int32 MessageCatalogue::message_count(int32 group) const {
  if (group < 1 || group > group_count_) return 0;
  return counts_[static_cast<std::size_t>(group - 1)];
}

const char* MessageCatalogue::Lookup(int32 group, int32 number) const {
  if (group < 1 || group > group_count_) return nullptr;
  if (number < 1 || number > counts_[static_cast<std::size_t>(group - 1)]) return nullptr;
  return table_[group][number];
}

namespace {

const MessageCatalogue& catalogue_index() {
  if (MessageCatalogueIndex != nullptr) return *MessageCatalogueIndex;
  static const MessageCatalogue own(MsgCatalogueTable);
  return own;
}

constexpr int32 kMaxPlaceholders = 10;  // room of one message's argument list
constexpr std::size_t kMaxPlaceholderText = 31;
constexpr std::size_t kMaxTextArg = 259;

// One placeholder of a template, as the scanner finds it.
struct Placeholder {
  int position = -1;      // 0-based position from the digit, -1 when none
  std::string_view text;  // the placeholder text, without the digit, cut to 31
  bool closed = true;     // a "]" ended it
};

// Walks a template: literal characters go to on_char, placeholders to
// on_placeholder (which returns false to stop). A placeholder without "]"
// ends the walk after it.
template <class OnChar, class OnPlaceholder>
void walk_template(std::string_view t, OnChar on_char, OnPlaceholder on_placeholder) {
  std::size_t i = 0;
  while (i < t.size()) {
    char c = t[i];
    if (c != '[') {
      on_char(c);
      ++i;
      continue;
    }
    if (i + 1 < t.size() && t[i + 1] == '[') {
      on_char('[');
      i += 2;
      continue;
    }
    ++i;
    Placeholder p;
    if (i < t.size() && t[i] >= '1' && t[i] <= '9') {
      p.position = t[i] - '1';
      ++i;
    }
    std::size_t end = t.find(']', i);
    p.closed = end != std::string_view::npos;
    if (!p.closed) end = t.size();
    p.text = t.substr(i, end - i);
    if (p.text.size() > kMaxPlaceholderText) p.text = p.text.substr(0, kMaxPlaceholderText);
    if (!on_placeholder(p) || !p.closed) return;
    i = end + 1;
  }
}

// The parts of a placeholder text: type letter, size digits, format.
struct PlaceholderSpec {
  char type = '\0';
  int size = -1;  // -1 when no digits
  std::string_view format;
};

PlaceholderSpec split_placeholder(std::string_view text) {
  PlaceholderSpec s;
  if (text.empty()) return s;
  s.type = text[0];
  std::size_t i = 1;
  if (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    long v = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
      if (v < 100000) v = v * 10 + (text[i] - '0');
      ++i;
    }
    s.size = static_cast<int>(v);
  }
  s.format = text.substr(i);
  return s;
}

// A %-format is used only when it holds exactly one conversion of the
// expected kind (flags, width and precision of at most three digits each, no
// length modifier, no '*'); anything else falls back to the default, so that
// a template can never make the formatter read a value of another type.
bool format_is_safe(std::string_view f, std::string_view conversions) {
  int found = 0;
  for (std::size_t i = 0; i < f.size(); ++i) {
    if (f[i] != '%') continue;
    if (i + 1 < f.size() && f[i + 1] == '%') {
      ++i;
      continue;
    }
    ++i;
    while (i < f.size() && std::string_view("-+ #0").find(f[i]) != std::string_view::npos) ++i;
    int digits = 0;
    while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i, ++digits;
    if (digits > 3) return false;
    if (i < f.size() && f[i] == '.') {
      ++i;
      digits = 0;
      while (i < f.size() && f[i] >= '0' && f[i] <= '9') ++i, ++digits;
      if (digits > 3) return false;
    }
    if (i >= f.size() || conversions.find(f[i]) == std::string_view::npos) return false;
    ++found;
  }
  return found == 1;
}

template <class T>
std::string printf_one(const std::string& fmt, T value) {
  char buf[256];
  int n = std::snprintf(buf, sizeof buf, fmt.c_str(), value);
  if (n < 0) return {};
  if (static_cast<std::size_t>(n) < sizeof buf) return std::string(buf, static_cast<std::size_t>(n));
  std::string out(static_cast<std::size_t>(n) + 1, '\0');
  std::snprintf(out.data(), out.size(), fmt.c_str(), value);
  out.resize(static_cast<std::size_t>(n));
  return out;
}

bool is_int_arg(const CatArg& a) { return a.kind == CatArg::Int || a.kind == CatArg::Int16; }
bool is_real_arg(const CatArg& a) { return a.kind == CatArg::Real || a.kind == CatArg::Real32; }

// An integer argument read with a size: 16-bit when the size is 2.
int32 read_int(const CatArg& a, int size) {
  if (size == 2) return static_cast<int16>(static_cast<std::uint16_t>(a.i & 0xFFFF));
  return static_cast<int32>(a.i);
}

// A real argument read with a size: 32-bit when the size is 4.
f64 read_real(const CatArg& a, int size) {
  if (size == 4) return static_cast<f64>(static_cast<f32>(a.r));
  return a.r;
}

// A text argument read with a size: a fixed-length text of that many
// characters (trailing blanks removed when all were taken), or a text up to
// its NUL; at most 259 characters either way.
std::string read_text(const CatArg& a, int size) {
  std::string_view s = a.s;
  std::size_t nul = s.find('\0');
  if (size >= 1) {
    std::string_view taken = s.substr(0, static_cast<std::size_t>(size));
    std::size_t stop = taken.find('\0');
    if (stop != std::string_view::npos) {
      taken = taken.substr(0, stop);
    } else {
      taken = textio::rtrim(taken);
    }
    s = taken;
  } else if (nul != std::string_view::npos) {
    s = s.substr(0, nul);
  }
  if (s.size() > kMaxTextArg) s = s.substr(0, kMaxTextArg);
  return std::string(s);
}

std::string invalid_arg(std::string_view text) {
  return "<Invalid arg for '" + std::string(text) + "'>";
}

}  // namespace

// ------------------------------------------------------------- the entry ---

void catalogue_message(int32 group, int32 number, std::initializer_list<CatArg> args) {
  catalogue_message_args(group, number, std::span<const CatArg>(args.begin(), args.size()));
}

void catalogue_message_args(int32 group, int32 number, std::span<const CatArg> args) {
  CatArgList list(args);
  std::string templ;
  bool have_templ = false;
  if (number == 0 && !list.empty()) {
    const CatArg& t = list.take();
    if (t.kind == CatArg::Text) {
      templ = read_text(t, -1);
      have_templ = true;
    }
  }
  catalogue_dispatch(group, number, have_templ ? templ.c_str() : nullptr, list);
}

void catalogue_dispatch(int32 group, int32 number, const char* templ, CatArgList& args) {
  if (group == 2 && (number == 0 || number > 9)) {
    const bool hints = number >= 30 && number <= 39;
    CatArgList none;
    catalogue_output(2, 1, none, nullptr);
    if (hints) catalogue_output(2, 2, none, nullptr);
    catalogue_output(group, number, args, templ);
    if (hints) catalogue_output(2, 3, none, nullptr);
    textio::console_flush();
    end_run_through_abort_point(2000 + number);
  }
  catalogue_output(group, number, args, templ);
}

void catalogue_output(int32 group, int32 number, CatArgList& args, const char* templ) {
  if (templ == nullptr) templ = catalogue_index().Lookup(group, number);
  if (templ == nullptr) return;
  int32 count = 0;
  std::vector<CatArg> list;
  catalogue_collect_args(args, templ, count, list);
  if (g_run.LinkActive) {
    catalogue_send(group, number, templ, count, list);
  } else {
    catalogue_print(templ, count, list);
  }
}

void catalogue_collect_args(CatArgList& args, std::string_view templ, int32& count,
                            std::vector<CatArg>& list) {
  count = 0;
  list.clear();
  walk_template(
      templ, [](char) {},
      [&](const Placeholder&) {
        if (count >= kMaxPlaceholders || args.empty()) return false;
        list.push_back(args.take());
        ++count;
        return true;
      });
}

// -------------------------------------------------------------- printing ---

std::string catalogue_expand(std::string_view templ, const std::vector<CatArg>& list) {
  std::string out;
  std::size_t pos = 0;
  walk_template(
      templ, [&](char c) { out += c; },
      [&](const Placeholder& p) {
        if (p.position >= 0) pos = static_cast<std::size_t>(p.position);
        if (pos < list.size()) {
          out += catalogue_format_arg(list[pos], p.text);
          ++pos;
        } else {
          out += invalid_arg(p.text);
        }
        return true;
      });
  return out;
}

void catalogue_print(std::string_view templ, int32 /*count*/, const std::vector<CatArg>& list) {
  textio::console_write(catalogue_expand(templ, list));
}

std::string catalogue_format_arg(const CatArg& arg, std::string_view placeholder) {
  PlaceholderSpec s = split_placeholder(placeholder);
  std::string fmt(s.format);
  switch (s.type) {
    case 'I':
      if (!is_int_arg(arg)) return invalid_arg(placeholder);
      if (!format_is_safe(fmt, "di")) fmt = "%d";
      return printf_one(fmt, static_cast<int>(read_int(arg, s.size)));
    case 'R':
      if (!is_real_arg(arg)) return invalid_arg(placeholder);
      if (!format_is_safe(fmt, "fFeEgGaA")) fmt = "%g";
      return printf_one(fmt, read_real(arg, s.size));
    case 'S': {
      if (arg.kind != CatArg::Text) return invalid_arg(placeholder);
      if (!format_is_safe(fmt, "s")) fmt = "%s";
      std::string text = read_text(arg, s.size);
      return printf_one(fmt, text.c_str());
    }
    default:
      return "<Format code not support '" + std::string(placeholder) + "'>";
  }
}

// --------------------------------------------------------------- sending ---

bool catalogue_code_is_sent(int32 code) {
  return code == 1002 || (code >= 5040 && code <= 5043) || code == 5070 ||
         (code >= 5080 && code <= 5087);
}

void catalogue_send(int32 group, int32 number, std::string_view templ, int32 count,
                    const std::vector<CatArg>& list) {
  if (!catalogue_code_is_sent(group * 1000 + number)) return;
  link_send_int(0, 5);
  link_send_int(0, group);
  link_send_int(0, number);
  if (number == 0) link_send_string(0, templ);
  catalogue_send_args(templ, count, list);
  link_send_message(0);
}

void catalogue_send_args(std::string_view templ, int32 count, const std::vector<CatArg>& list) {
  // Strictly in order, one argument per placeholder; position digits do not
  // reorder them. A placeholder without its argument sends an empty value of
  // its type, so that the fields of the message keep their places.
  static const CatArg kMissingInt(int32{0});
  static const CatArg kMissingReal(f64{0.0});
  static const CatArg kMissingText("");
  int32 k = 0;
  walk_template(
      templ, [](char) {},
      [&](const Placeholder& p) {
        if (k < count && static_cast<std::size_t>(k) < list.size()) {
          catalogue_send_arg(list[static_cast<std::size_t>(k)], p.text);
        } else {
          char type = p.text.empty() ? '\0' : p.text[0];
          catalogue_send_arg(type == 'I' ? kMissingInt : type == 'R' ? kMissingReal : kMissingText,
                             p.text);
        }
        ++k;
        return true;
      });
}

void catalogue_send_arg(const CatArg& arg, std::string_view placeholder) {
  PlaceholderSpec s = split_placeholder(placeholder);
  switch (s.type) {
    case 'I':
      link_send_int(0, is_int_arg(arg) ? read_int(arg, s.size) : 0);
      break;
    case 'R':
      link_send_real(0, is_real_arg(arg) ? read_real(arg, s.size) : 0.0);
      break;
    case 'S':
      link_send_string(0, arg.kind == CatArg::Text ? read_text(arg, s.size) : std::string());
      break;
    default:
      break;
  }
}

}  // namespace korva
