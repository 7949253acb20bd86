// Settings files read whole: the controllers' configuration files are a few
// hundred lines of text, read at set-up. Reading one into memory first lets
// the reader name what a file is when it is no text file of lines (a folder,
// a device that never ends, a file saved as UTF-16) instead of reading it as
// lines of nothing, for ever or in silence.
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "textio/textio.hpp"

namespace korva::textio {

namespace {

// UTF-16 text: a byte-order mark, or ASCII text with every other byte 0 (the
// first two characters of the file tell).
const char* utf16_kind(const std::string& t) {
  auto byte = [&t](std::size_t i) { return static_cast<unsigned char>(t[i]); };
  if (t.size() >= 2 && byte(0) == 0xFF && byte(1) == 0xFE)
    return "text in UTF-16 (its byte-order mark FF FE); save it as plain text (ASCII or UTF-8)";
  if (t.size() >= 2 && byte(0) == 0xFE && byte(1) == 0xFF)
    return "text in UTF-16 (its byte-order mark FE FF); save it as plain text (ASCII or UTF-8)";
  auto ascii = [](unsigned char c) { return c >= 0x20 && c < 0x7F; };
  if (t.size() >= 4 && ((ascii(byte(0)) && byte(1) == 0 && ascii(byte(2)) && byte(3) == 0) ||
                        (byte(0) == 0 && ascii(byte(1)) && byte(2) == 0 && ascii(byte(3)))))
    return "text in UTF-16 (every other byte 0); save it as plain text (ASCII or UTF-8)";
  return nullptr;
}

}  // namespace

SmallTextFile read_small_text_file(const std::string& path, std::size_t max_bytes) {
  SmallTextFile r;
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    r.missing = errno == ENOENT;
    r.fault = std::string("not readable (") + std::strerror(errno) + ")";
    return r;
  }
  struct stat st {};
  if (fstat(fileno(f), &st) == 0 && S_ISDIR(st.st_mode)) {
    std::fclose(f);
    r.fault = "a folder, not a file";
    return r;
  }
  char buf[65536];
  for (;;) {
    const std::size_t n = std::fread(buf, 1, sizeof buf, f);
    r.text.append(buf, n);
    if (r.text.size() > max_bytes) {
      std::fclose(f);
      r.text.clear();
      r.fault = "longer than " + std::to_string(max_bytes) + " bytes (no configuration file is)";
      return r;
    }
    if (n < sizeof buf) break;
  }
  const bool failed = std::ferror(f) != 0;
  const int err = errno;
  std::fclose(f);
  if (failed) {
    r.text.clear();
    r.fault = std::string("not readable (") + std::strerror(err) + ")";
    return r;
  }
  if (const char* kind = utf16_kind(r.text)) {
    r.text.clear();
    r.fault = kind;
    return r;
  }
  r.ok = true;
  return r;
}

}  // namespace korva::textio
