// Numbered units and records, and the console sink.
//
// A unit is a C stream on a file. Records are lines; reading drops the line
// end (and a CR before it). A write that follows an open, a read, a step back
// or a rewind cuts the file at that point, so that the records written are
// the last ones of the file, as in sequential files (an existing file opened
// OLD or UNKNOWN keeps its records until it is written); REPLACE empties the
// file at the open and APPEND always writes at its end.
//
// Unit 5 is standard input and unit 6 the console sink until they are opened
// on a file; closing them returns them to standard input and the console.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>

#include "textio/textio.hpp"

namespace korva::textio {

namespace {

enum class LastOp { None, Read, Write };

struct Unit {
  std::FILE* f = nullptr;
  std::string path;
  bool is_stdin = false;
  bool at_end = false;      // the last read met the end of the file
  LastOp last = LastOp::None;
  bool cut_on_write = false;  // the first write after a read or open cuts the file there
  // Standard input cannot be positioned: the last record is kept for a step back.
  std::string last_record;
  bool have_last = false;
  bool pushed_back = false;
  char* line = nullptr;
  std::size_t cap = 0;
  ~Unit() {
    if (f && !is_stdin) std::fclose(f);
    std::free(line);
  }
};

std::map<int, std::unique_ptr<Unit>>& units() {
  static std::map<int, std::unique_ptr<Unit>> u;
  return u;
}

// A one-entry cache: the same unit is usually read or written many times in a row.
int g_last_no = -1;
Unit* g_last_unit = nullptr;

Unit* find(int unit) {
  if (unit == g_last_no && g_last_unit) return g_last_unit;
  auto& m = units();
  auto it = m.find(unit);
  if (it == m.end()) {
    if (unit == kStdIn) {
      auto u = std::make_unique<Unit>();
      u->f = stdin;
      u->is_stdin = true;
      u->path = "stdin";
      Unit* raw = u.get();
      m.emplace(unit, std::move(u));
      g_last_no = unit;
      g_last_unit = raw;
      return raw;
    }
    return nullptr;
  }
  g_last_no = unit;
  g_last_unit = it->second.get();
  return g_last_unit;
}

void forget_cache() {
  g_last_no = -1;
  g_last_unit = nullptr;
}

std::string* g_capture = nullptr;

void set_err(std::string* err, const std::string& path, const char* what) {
  if (err) *err = std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// ------------------------------------------------------------ console ---

void console_write(std::string_view text) {
  if (g_capture) {
    g_capture->append(text);
    return;
  }
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stdout);
}

void console_flush() {
  if (!g_capture) std::fflush(stdout);
}

void set_console_capture(std::string* capture) {
  if (!g_capture) std::fflush(stdout);
  g_capture = capture;
}

namespace {
std::string* g_err_capture = nullptr;
}

void error_write(std::string_view text) {
  if (g_err_capture) {
    g_err_capture->append(text);
    return;
  }
  console_flush();
  if (!text.empty()) std::fwrite(text.data(), 1, text.size(), stderr);
  std::fflush(stderr);
}

void set_error_capture(std::string* capture) { g_err_capture = capture; }

// -------------------------------------------------------------- units ---

bool open_unit(int unit, const std::string& path, OpenStatus status, std::string* err) {
  close_unit(unit);
  int flags = O_RDWR;
  const char* mode = "r+";
  bool cut = true;  // all but APPEND: a write makes its records the last ones
  switch (status) {
    case OpenStatus::Old:
      break;
    case OpenStatus::New:
      flags |= O_CREAT | O_EXCL;
      break;
    case OpenStatus::Replace:
    case OpenStatus::Scratch:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OpenStatus::Unknown:
      flags |= O_CREAT;
      break;
    case OpenStatus::Append:
      flags |= O_CREAT | O_APPEND;
      mode = "a+";
      cut = false;
      break;
  }
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES && (status == OpenStatus::Old || status == OpenStatus::Unknown)) {
    // A file we may read but not write: open it for reading only.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    mode = "r";
  }
  if (fd < 0) {
    set_err(err, path, status == OpenStatus::New ? "cannot create new file" : "cannot open file");
    return false;
  }
  struct stat st;
  if (::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    set_err(err, path, "cannot open file");
    return false;
  }
  std::FILE* f = ::fdopen(fd, mode);
  if (!f) {
    ::close(fd);
    set_err(err, path, "cannot open file");
    return false;
  }
  auto u = std::make_unique<Unit>();
  u->f = f;
  u->path = path;
  u->cut_on_write = cut;
  units()[unit] = std::move(u);
  forget_cache();
  if (status == OpenStatus::Scratch) ::unlink(path.c_str());
  return true;
}

void close_unit(int unit, bool remove_file) {
  auto& m = units();
  auto it = m.find(unit);
  if (it == m.end()) return;
  std::string path = it->second->path;
  bool was_stdin = it->second->is_stdin;
  m.erase(it);
  forget_cache();
  if (remove_file && !was_stdin) ::unlink(path.c_str());
}

bool unit_is_open(int unit) {
  if (unit == kStdIn || unit == kStdOut) return true;
  return find(unit) != nullptr;
}

std::string unit_path(int unit) {
  Unit* u = find(unit);
  if (u) return u->path;
  if (unit == kStdOut) return "stdout";
  return std::string();
}

IoResult read_record(int unit, std::string& record, int width) {
  Unit* u = find(unit);
  record.clear();
  if (!u) return IoResult::Error;
  if (u->is_stdin && u->pushed_back) {
    u->pushed_back = false;
    record = u->last_record;
  } else {
    if (u->last == LastOp::Write) std::fseek(u->f, 0, SEEK_CUR);
    u->last = LastOp::Read;
    errno = 0;
    ssize_t n = ::getline(&u->line, &u->cap, u->f);
    if (n < 0) {
      if (std::ferror(u->f)) {
        std::clearerr(u->f);
        return IoResult::Error;
      }
      u->at_end = true;
      return IoResult::End;
    }
    u->at_end = false;
    std::size_t len = static_cast<std::size_t>(n);
    if (len > 0 && u->line[len - 1] == '\n') --len;
    if (len > 0 && u->line[len - 1] == '\r') --len;
    record.assign(u->line, len);
    if (u->is_stdin) {
      u->last_record = record;
      u->have_last = true;
    }
  }
  if (width > 0) record.resize(static_cast<std::size_t>(width), ' ');
  return IoResult::Ok;
}

bool backspace_unit(int unit) {
  Unit* u = find(unit);
  if (!u) return false;
  if (u->is_stdin) {
    if (!u->have_last || u->pushed_back) return false;
    u->pushed_back = true;
    return true;
  }
  if (u->at_end) {
    // After the end of the file: the next read meets the end again.
    u->at_end = false;
    std::clearerr(u->f);
    return true;
  }
  std::fflush(u->f);
  long pos = std::ftell(u->f);
  if (pos <= 0) return false;
  // Find the start of the record that ends just before pos: step over its
  // line end, then back to the previous line end or the start of the file.
  char buf[4096];
  long end = pos;
  bool skipped_nl = false;
  long start = 0;
  bool found = false;
  while (end > 0 && !found) {
    long chunk = end >= static_cast<long>(sizeof buf) ? static_cast<long>(sizeof buf) : end;
    long from = end - chunk;
    if (std::fseek(u->f, from, SEEK_SET) != 0) return false;
    if (std::fread(buf, 1, static_cast<std::size_t>(chunk), u->f) != static_cast<std::size_t>(chunk)) return false;
    for (long i = chunk - 1; i >= 0; --i) {
      if (!skipped_nl && from + i == pos - 1) {
        skipped_nl = true;
        if (buf[i] == '\n') continue;
      }
      if (buf[i] == '\n') {
        start = from + i + 1;
        found = true;
        break;
      }
    }
    end = from;
  }
  std::fseek(u->f, start, SEEK_SET);
  u->last = LastOp::None;
  return true;
}

void rewind_unit(int unit) {
  Unit* u = find(unit);
  if (!u) return;
  if (u->is_stdin) return;
  std::fflush(u->f);
  std::rewind(u->f);
  u->at_end = false;
  u->last = LastOp::None;
}

bool write_record(int unit, std::string_view line) {
  Unit* u = find(unit);
  if (!u) {
    if (unit == kStdOut) {
      console_write(line);
      console_write("\n");
      return true;
    }
    return false;
  }
  if (u->is_stdin) return false;
  if (u->last != LastOp::Write) {
    // Switching from reading (or positioning) to writing.
    std::fseek(u->f, 0, SEEK_CUR);
    if (u->cut_on_write) {
      long pos = std::ftell(u->f);
      if (pos >= 0 && ::ftruncate(::fileno(u->f), pos) != 0) {
        // Keep writing; a failed cut leaves old records after the new ones.
      }
    }
    u->last = LastOp::Write;
    u->at_end = false;
  }
  bool ok = true;
  if (!line.empty() && std::fwrite(line.data(), 1, line.size(), u->f) != line.size()) ok = false;
  if (std::fputc('\n', u->f) == EOF) ok = false;
  return ok;
}

void flush_unit(int unit) {
  Unit* u = find(unit);
  if (u && !u->is_stdin) std::fflush(u->f);
  if (!u && unit == kStdOut) console_flush();
}

void flush_all() {
  for (auto& [no, u] : units())
    if (!u->is_stdin) std::fflush(u->f);
  console_flush();
}

bool unit_write_failed(int unit) {
  Unit* u = find(unit);
  if (!u) return false;
  if (u->is_stdin) return false;
  return std::ferror(u->f) != 0;
}

}  // namespace korva::textio
