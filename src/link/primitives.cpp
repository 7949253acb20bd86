/*
 * Passes single values between the solver and the exchange object behind a link number: an
 * outgoing message is built by send calls and closed by link_send_message, an incoming one is
 * fetched by link_recv_message and then read value by value. The link calls share g_link.GuiLink
 * and look it up anew each time, so they also work when no link exists: sends do nothing and reads
 * give zero or blank text. The rest converts numbers of two widths and texts between
 * zero-terminated and blank-padded form, and supplies run figures such as the build stamp.
 */
#include "link/primitives.hpp"

#include "platform/clock.hpp"

#include <cstdio>
#include <cstring>
#include <unistd.h>

namespace korva {

namespace {
// Any link number other than 0 gives null, which the callers treat just like a missing link.
Exchange* link_of(int32 link) { return link == 0 ? g_link.GuiLink : nullptr; }
// Fixed texts, so the build stamp stays the same however often the code is rebuilt; compile_time()
// parses exactly this layout.
constexpr const char* kBuildDate = "Feb 28 2022";
constexpr const char* kBuildTime = "16:59:44";
}  // namespace

bool link_ready(int32 link) {
  Exchange* x = link_of(link);
  return x != nullptr && x->ReadyToRead();
}

bool link_recv_message(int32 link, bool wait) {
  Exchange* x = link_of(link);
  return x != nullptr && x->ReceiveMessage(wait);
}

void link_recv_int(int32 link, int32& v) {
  Exchange* x = link_of(link);
  if (x == nullptr) {
    v = 0;
    return;
  }
  x->ReadInt(v);
}

void link_recv_real(int32 link, f64& v) {
  Exchange* x = link_of(link);
  if (x == nullptr) {
    v = 0.0;
    return;
  }
  x->ReadDouble(v);
}

void link_recv_string(int32 link, int32 length, std::string& field) {
  char buf[kMaxLinkText + 1];
  // Without a link nothing fills the buffer, so this zero byte makes the result empty or all
  // blanks.
  buf[0] = '\0';
  if (Exchange* x = link_of(link)) x->ReadString(buf);
  if (length < 1) {
    field = buf;
    return;
  }
  field.assign(static_cast<std::size_t>(length), ' ');
  c2f_string(field.data(), buf, length);
}

void link_send_int(int32 link, int32 v) {
  if (Exchange* x = link_of(link)) x->WriteInt(v);
}

void link_send_real(int32 link, f64 v) {
  if (Exchange* x = link_of(link)) x->WriteDouble(v);
}

void link_send_real_pair(int32 link, f64 a, f64 b) {
  if (Exchange* x = link_of(link)) x->WriteDouble(a).WriteDouble(b);
}

void link_send_real_text(int32 link, f64 v) {
  char buf[kMaxLinkText + 1];
  // Four significant digits: 1234.5678 goes out as "1235" and 0.000123456 as "0.0001235".
  std::snprintf(buf, sizeof buf, "%.4g", v);
  if (Exchange* x = link_of(link)) x->WriteString(buf);
}

void link_send_string(int32 link, std::string_view text) {
  char buf[kMaxLinkText + 1];
  std::size_t n = 0;
  // The view need not end in a zero byte, so its size is tested before the character is read;
  // stopping at kMaxLinkText leaves room for the terminator.
  while (n < text.size() && n < static_cast<std::size_t>(kMaxLinkText) && text[n] != '\0') {
    buf[n] = text[n];
    ++n;
  }
  buf[n] = '\0';
  if (Exchange* x = link_of(link)) x->WriteString(buf);
}

bool link_send_message(int32 link) {
  Exchange* x = link_of(link);
  return x != nullptr && x->SendMessage();
}

int32 link_bytes_left(int32 link) {
  Exchange* x = link_of(link);
  return x != nullptr ? x->bytes_left() : 0;
}

bool link_read_overrun(int32 link) {
  Exchange* x = link_of(link);
  // A missing link counts as an overrun, so a handler that loops on a count from the peer stops
  // instead of working on zeros.
  return x == nullptr || x->read_overrun();
}

bool link_broken(int32 link) {
  Exchange* x = link_of(link);
  return x == nullptr || x->broken();
}

// ---------------------------------------------------------- conversions ---

void put_int_arg(void* destination, int kind, int32 value) {
  if (kind == 2) {
    // Kind 2 keeps the low 16 bits only, so 70000 is stored as 4464; any other kind writes four
    // bytes. The copy by bytes works at any alignment of the destination.
    const auto v = static_cast<int16>(value);
    std::memcpy(destination, &v, sizeof v);
  } else {
    std::memcpy(destination, &value, sizeof value);
  }
}

int32 get_int_arg(const void* source, int kind) {
  if (kind == 2) {
    int16 v;
    std::memcpy(&v, source, sizeof v);
    // Widening keeps the sign: two bytes of all ones come back as -1, not 65535.
    return v;
  }
  int32 v;
  std::memcpy(&v, source, sizeof v);
  return v;
}

void put_real_arg(void* destination, int kind, f64 value) {
  if (kind == 4) {
    // Kind 4 rounds to single precision, so get_real_arg may return a slightly different value;
    // other kinds keep all eight bytes.
    const auto v = static_cast<f32>(value);
    std::memcpy(destination, &v, sizeof v);
  } else {
    std::memcpy(destination, &value, sizeof value);
  }
}

f64 get_real_arg(const void* source, int kind) {
  if (kind == 4) {
    f32 v;
    std::memcpy(&v, source, sizeof v);
    return v;
  }
  f64 v;
  std::memcpy(&v, source, sizeof v);
  return v;
}

void c2f_string(char* field, const char* text, int n) {
  if (n < 1) {
    std::strcpy(field, text);
    return;
  }
  int k = 0;
  for (; k < n && text[k] != '\0'; ++k) field[k] = text[k];
  // No zero byte is added: with n = 5 "ab" becomes "ab" and three blanks, and with n = 4 "abcdef"
  // becomes "abcd".
  for (; k < n; ++k) field[k] = ' ';
}

void f2c_string(char* text, const char* field, int n) {
  if (n < 1) {
    std::strcpy(text, field);
    return;
  }
  int k = 0;
  for (; k < n && field[k] != '\0'; ++k) text[k] = field[k];
  // Blanks are dropped only if no zero byte ended the copy. With n = 4, "ab" and two blanks gives
  // "ab", but "ab", a blank and a zero byte keeps the blank. The text needs room for n + 1 bytes.
  if (k == n) {
    while (k > 0 && text[k - 1] == ' ') --k;
  }
  text[k] = '\0';
}

// ------------------------------------------------------ solver services ---

std::time_t compile_time() {
  static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                        "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
  char mon[4] = {0, 0, 0, 0};
  int day = 1, year = 1970, hh = 0, mm = 0, ss = 0;
  std::sscanf(kBuildDate, "%3s %d %d", mon, &day, &year);
  std::sscanf(kBuildTime, "%d:%d:%d", &hh, &mm, &ss);
  int month = -1;
  for (int k = 0; k < 12; ++k) {
    if (std::strcmp(mon, kMonths[k]) == 0) month = k;
  }
  if (month < 0) {
    std::fprintf(stderr, "WARNING: wrong time stamp '%s' in code!\n", kBuildDate);
    // An unknown month name counts as January, so the stamp still gets a valid date.
    month = 0;
  }
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month;
  t.tm_mday = day;
  t.tm_hour = hh;
  t.tm_min = mm;
  t.tm_sec = ss;
  // A negative value lets mktime work out whether daylight saving time applies at that local time.
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void build_stamp(std::string& field, int32 length) {
  const std::time_t t = compile_time();
  std::tm lt{};
  // The same local zone as in mktime, so the calendar day comes back unchanged. The finished text
  // has 15 characters; a shorter field loses its last digits.
  localtime_r(&t, &lt);
  char buf[64];
  std::snprintf(buf, sizeof buf, "Build# %4d%02d%02d", lt.tm_year + 1900, lt.tm_mon + 1, lt.tm_mday);
  if (length < 1) {
    field = buf;
    return;
  }
  field.assign(static_cast<std::size_t>(length), ' ');
  c2f_string(field.data(), buf, length);
}

// The processor time of the run so far, as the closing report gives it.
void cpu_time_hms(int32& hours, int32& minutes, int32& seconds, int32& milliseconds) {
  const long long ms = platform::process_cpu_milliseconds();
  hours = static_cast<int32>(ms / 3600000LL);
  // Each unit is the remainder within the next larger one: 3725042 ms gives 1 h, 2 min, 5 s and 42
  // ms. Hours are not reduced to days.
  minutes = static_cast<int32>(ms / 60000LL % 60);
  seconds = static_cast<int32>(ms / 1000LL % 60);
  milliseconds = static_cast<int32>(ms % 1000);
}

void computer_name(std::string& field) {
  char name[256];
  if (::gethostname(name, sizeof name) != 0) return;
  // gethostname may leave a cut name without a terminator, which strlen needs.
  name[sizeof name - 1] = '\0';
  const std::size_t n = std::strlen(name);
  if (n > 15) return;  // room for 16 characters with the terminator
  if (field.size() < n) field.resize(n, ' ');
  // Only the first n characters are overwritten; whatever the field held after them stays.
  field.replace(0, n, name);
}

int32 bit_field(int32 value, int32 position, int32 length) {
  const int32 shifted = value >> (position & 31);
  // For value 52, position 2 and length 3, the shift gives 13 and the mask 7, so the result is 5.
  // Both counts are taken modulo 32, hence length 32 gives mask 0 and result 0.
  const auto mask = static_cast<int32>((1u << (static_cast<unsigned>(length) & 31u)) - 1u);
  return shifted & mask;
}

}  // namespace korva
