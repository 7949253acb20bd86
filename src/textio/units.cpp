// Numbered units and records, and the console sink.
//
// A unit is a file descriptor with a read buffer and a write buffer of its
// own. Records are lines; reading drops the line end (and a CR before it).
// Records are found in the read buffer, so that reading, and stepping back
// over the record just read, make no system call per record; the buffer is
// refilled (at the file's present end) only when a record runs past it, so a
// file that grows while it is open is read as it is at that time. Written
// records gather in the write buffer and go out when it is full, when the
// unit is read, positioned, flushed or closed.
//
// A write that follows an open, a read, a step back or a rewind cuts the file
// at that point, so that the records written are the last ones of the file,
// as in sequential files (an existing file opened OLD or UNKNOWN keeps its
// records until it is written); REPLACE empties the file at the open and
// APPEND always writes at its end.
//
// REPLACE cuts an existing file to its first byte rather than to nothing,
// and the unit holds that byte as no part of its file: reading meets the end
// at once, the first write (at the start) overwrites it, and a unit closed
// without a write cuts it. The file is the same file (links and permissions
// stay) and none of its old records stay after the open. Cutting a file to
// nothing costs much more on some file systems: its blocks are freed and new
// ones found for the first write, and the close of a file cut to nothing
// forces its new contents out to the disk.
//
// Unit 5 is standard input and unit 6 the console sink until they are opened
// on a file; closing them returns them to standard input and the console.
// Standard input stays a C stream (it may be a terminal or a pipe).
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/heap.hpp"
#include "textio/textio.hpp"

namespace korva::textio {

namespace {

enum class LastOp { None, Read, Write };

// Read-buffer size, and the write size at which the write buffer goes out.
// Each write costs the system a fixed amount besides its bytes: an output
// file written every time step (a few hundred bytes a record, hundreds of
// files open at once) goes out in 64 KB writes.
constexpr std::size_t kReadChunk = 64 * 1024;
constexpr std::size_t kWriteChunk = 64 * 1024;
// A write buffer that has gathered kWriteStart bytes takes room for a whole
// chunk and a record more at once, instead of doubling up to it (a buffer
// just past 64 KB would double to 128 KB). A unit written a record or two
// at a time keeps a small buffer.
constexpr std::size_t kWriteStart = 8 * 1024;
constexpr std::size_t kWriteRoom = kWriteChunk + 4096;

struct Unit {
  std::FILE* f = nullptr;  // standard input only
  int fd = -1;
  std::string path;
  bool is_stdin = false;
  bool append = false;      // opened APPEND: every write goes to the end
  bool at_end = false;      // the last read met the end of the file
  bool eof_seen = false;    // a refill found no more data (until a step back, rewind or write)
  LastOp last = LastOp::None;
  bool cut_on_write = false;  // the first write after a read or open cuts the file there
  bool write_failed = false;
  bool read_only = false;    // opened for reading only: every write fails
  bool empty_at_open = false;  // created or emptied by the open: the first write cuts nothing
  bool held_byte = false;      // REPLACE left the old first byte: the file holds nothing yet
  bool regular = false;        // opened on a regular file (not a device, pipe or socket)
  bool line_too_long = false;  // the last read found no line end within kMaxRecordBytes
  // Read buffer: bytes rbase .. rbase + rlen of the file; the position of the
  // unit is rbase + rpos while it is not writing.
  // (not cleared when it grows: only the bytes read into it are looked at)
  std::unique_ptr<char[]> rbuf;
  std::size_t rcap = 0;
  off_t rbase = 0;
  std::size_t rpos = 0, rlen = 0;
  // Write buffer: records to go to the file at offset wbase.
  std::string wbuf;
  off_t wbase = 0;
  // Standard input cannot be positioned: the last record is kept for a step back.
  std::string last_record;
  bool have_last = false;
  bool pushed_back = false;
  char* line = nullptr;
  std::size_t cap = 0;

  // Sends the write buffer to the file; false (and the unit marked failed)
  // when the system refused some of it.
  bool flush_writes() {
    std::size_t done = 0;
    while (done < wbuf.size()) {
      const ssize_t n = append ? ::write(fd, wbuf.data() + done, wbuf.size() - done)
                               : ::pwrite(fd, wbuf.data() + done, wbuf.size() - done, wbase + static_cast<off_t>(done));
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) {
        write_failed = true;
        wbase += static_cast<off_t>(done);
        wbuf.clear();
        if (wbase > 0) held_byte = false;
        return false;
      }
      done += static_cast<std::size_t>(n);
    }
    wbase += static_cast<off_t>(done);
    wbuf.clear();
    if (wbase > 0) held_byte = false;
    return true;
  }
  // Leaves writing: the records go out, reading goes on after them.
  void end_writes() {
    if (last != LastOp::Write) return;
    flush_writes();
    rbase = append ? ::lseek(fd, 0, SEEK_END) : wbase;
    if (rbase < 0) rbase = 0;
    rpos = rlen = 0;
    last = LastOp::None;
  }
  // Reads more of the file into the buffer after what it holds: the number
  // of bytes added, 0 at the end of the file, -1 on a read error.
  ssize_t refill() {
    if (rpos > 0) {
      std::memmove(rbuf.get(), rbuf.get() + rpos, rlen - rpos);
      rbase += static_cast<off_t>(rpos);
      rlen -= rpos;
      rpos = 0;
    }
    if (held_byte) return 0;
    if (rcap - rlen < kReadChunk / 2) {
      auto bigger = std::make_unique_for_overwrite<char[]>(rcap + kReadChunk);
      if (rlen > 0) std::memcpy(bigger.get(), rbuf.get(), rlen);
      rbuf = std::move(bigger);
      rcap += kReadChunk;
    }
    for (;;) {
      const ssize_t n = ::pread(fd, rbuf.get() + rlen, rcap - rlen, rbase + static_cast<off_t>(rlen));
      if (n < 0 && errno == EINTR) continue;
      if (n > 0) rlen += static_cast<std::size_t>(n);
      return n;
    }
  }
  ~Unit() {
    if (!is_stdin && fd >= 0) {
      flush_writes();
      if (held_byte) (void)::ftruncate(fd, 0);
      ::close(fd);
    }
    std::free(line);
  }
};

// The open units by number. The solver's own units (standard input and the
// console, the data files, the output files above them, up to 999 of those)
// have numbers below kTableUnits and are found by their number at once: a
// print step looks up each of its output files twice. Other numbers are
// kept in a map.
constexpr int kTableUnits = 4096;
struct OpenUnits {
  std::vector<std::unique_ptr<Unit>> table;  // index: the unit number; grown as needed
  std::map<int, std::unique_ptr<Unit>> other;
};

OpenUnits& open_units() {
  static OpenUnits u;
  return u;
}

// Where unit's record is kept; null when there is no place for it and
// create is not set.
std::unique_ptr<Unit>* unit_slot(int unit, bool create) {
  OpenUnits& o = open_units();
  if (unit >= 0 && unit < kTableUnits) {
    const auto k = static_cast<std::size_t>(unit);
    if (k >= o.table.size()) {
      if (!create) return nullptr;
      o.table.resize(k + 1);
    }
    return &o.table[k];
  }
  if (create) return &o.other[unit];
  auto it = o.other.find(unit);
  return it == o.other.end() ? nullptr : &it->second;
}

// find for a unit that is not open in the table: one of the others, or
// standard input on its first use.
[[gnu::noinline]] Unit* find_elsewhere(int unit) {
  if (std::unique_ptr<Unit>* s = unit_slot(unit, false); s != nullptr && *s) return s->get();
  if (unit != kStdIn) return nullptr;
  auto u = std::make_unique<Unit>();
  u->f = stdin;
  u->is_stdin = true;
  u->path = "stdin";
  Unit* raw = u.get();
  *unit_slot(unit, true) = std::move(u);
  return raw;
}

// The open unit of that number, or null. An open unit of the table (every
// record of the output files goes to one) is found in place.
[[gnu::always_inline]] inline Unit* find(int unit) {
  const OpenUnits& o = open_units();
  const auto k = static_cast<std::size_t>(unit);
  if (k < o.table.size() && o.table[k]) return o.table[k].get();
  return find_elsewhere(unit);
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
  // Only a stream holding output has anything to flush: the controllers
  // flush their log every call, mostly after writing nothing.
  if (!g_capture && __fpending(stdout) != 0) std::fflush(stdout);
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
  bool cut = true;  // all but APPEND: a write makes its records the last ones
  bool read_only = false;
  switch (status) {
    case OpenStatus::Old:
      break;
    case OpenStatus::New:
      flags |= O_CREAT | O_EXCL;
      break;
    case OpenStatus::Replace:
      flags |= O_CREAT;  // emptied below
      break;
    case OpenStatus::Scratch:
      flags |= O_CREAT | O_TRUNC;
      break;
    case OpenStatus::Unknown:
      flags |= O_CREAT;
      break;
    case OpenStatus::Append:
      flags |= O_CREAT | O_APPEND;
      cut = false;
      break;
  }
  int fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  if (fd < 0 && errno == EACCES && (status == OpenStatus::Old || status == OpenStatus::Unknown)) {
    // A file we may read but not write: open it for reading only.
    fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    read_only = fd >= 0;
  }
  if (fd < 0) {
    set_err(err, path, status == OpenStatus::New ? "cannot create new file" : "cannot open file");
    return false;
  }
  struct stat st;
  const bool have_st = ::fstat(fd, &st) == 0;
  if (have_st && S_ISDIR(st.st_mode)) {
    ::close(fd);
    errno = EISDIR;
    set_err(err, path, "cannot open file");
    return false;
  }
  // REPLACE: an existing regular file keeps only its first byte, which the
  // unit holds as none of its file (see above).
  bool held_byte = false;
  if (status == OpenStatus::Replace && have_st && S_ISREG(st.st_mode) && st.st_size > 0) {
    held_byte = st.st_size == 1 || ::ftruncate(fd, 1) == 0;
    if (!held_byte && ::ftruncate(fd, 0) != 0) {
      set_err(err, path, "cannot open file");
      ::close(fd);
      return false;
    }
  }
  auto u = std::make_unique<Unit>();
  u->fd = fd;
  u->held_byte = held_byte;
  u->path = path;
  u->cut_on_write = cut;
  u->append = status == OpenStatus::Append;
  u->read_only = read_only;
  u->regular = have_st && S_ISREG(st.st_mode);
  u->empty_at_open = status == OpenStatus::New || status == OpenStatus::Replace || status == OpenStatus::Scratch;
  *unit_slot(unit, true) = std::move(u);
  if (status == OpenStatus::Scratch) ::unlink(path.c_str());
  return true;
}

void close_unit(int unit, bool remove_file) {
  std::unique_ptr<Unit>* s = unit_slot(unit, false);
  if (s == nullptr || !*s) return;
  std::string path = (*s)->path;
  bool was_stdin = (*s)->is_stdin;
  s->reset();
  if (unit < 0 || unit >= kTableUnits) open_units().other.erase(unit);
  if (remove_file && !was_stdin) ::unlink(path.c_str());
}

bool unit_is_regular_file(int unit) {
  const Unit* u = find(unit);
  return u != nullptr && !u->is_stdin && u->regular;
}

bool unit_line_too_long(int unit) {
  const Unit* u = find(unit);
  return u != nullptr && u->line_too_long;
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
  if (u->is_stdin) {
    if (u->pushed_back) {
      u->pushed_back = false;
      record = u->last_record;
    } else {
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
      u->last_record = record;
      u->have_last = true;
    }
  } else {
    u->end_writes();
    u->last = LastOp::Read;
    // The end of the file, once met, stays until a step back or a rewind.
    if (u->eof_seen) {
      u->at_end = true;
      return IoResult::End;
    }
    // Bytes after the position already searched for a line end: they stay
    // searched across a refill, which moves the unread part to the front.
    std::size_t searched = 0;
    const char* nl = nullptr;
    u->line_too_long = false;
    for (;;) {
      const std::size_t avail = u->rlen - u->rpos;
      if (avail > searched) {
        nl = static_cast<const char*>(
            std::memchr(u->rbuf.get() + u->rpos + searched, '\n', avail - searched));
        if (nl) break;
        searched = avail;
      }
      // No text file of a case has such a line: the file is no text (a
      // device such as /dev/zero would be read for ever).
      if (searched > kMaxRecordBytes) {
        u->line_too_long = true;
        return IoResult::Error;
      }
      const ssize_t got = u->refill();
      if (got < 0) return IoResult::Error;
      if (got == 0) {
        u->eof_seen = true;
        break;
      }
    }
    const char* b = u->rbuf.get() + u->rpos;
    if (static_cast<std::size_t>((nl ? nl : u->rbuf.get() + u->rlen) - b) > kMaxRecordBytes) {
      u->line_too_long = true;
      return IoResult::Error;
    }
    std::size_t len;
    if (nl) {
      len = static_cast<std::size_t>(nl - b);
      u->rpos += len + 1;
    } else {
      // A last record without a line end, or nothing left.
      len = u->rlen - u->rpos;
      if (len == 0) {
        u->at_end = true;
        return IoResult::End;
      }
      u->rpos = u->rlen;
    }
    u->at_end = false;
    if (len > 0 && b[len - 1] == '\r') --len;
    record.assign(b, len);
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
    // After the end of the file: the next read meets the end again (or what
    // was added to the file since).
    u->at_end = false;
    u->eof_seen = false;
    return true;
  }
  u->end_writes();
  const off_t pos = u->rbase + static_cast<off_t>(u->rpos);
  if (pos <= 0) return false;
  u->eof_seen = false;
  u->last = LastOp::None;
  // Find the start of the record that ends just before pos: step over its
  // line end, then back to the previous line end or the start of the file.
  // Within the buffer when it holds that start, else from the file.
  {
    const char* d = u->rbuf.get();
    std::size_t i = u->rpos;
    if (i > 0 && d[i - 1] == '\n') --i;
    while (i > 0 && d[i - 1] != '\n') --i;
    if (i > 0 || u->rbase == 0) {
      u->rpos = i;
      return true;
    }
  }
  char buf[4096];
  off_t end = pos;
  bool skipped_nl = false;
  off_t start = 0;
  bool found = false;
  while (end > 0 && !found) {
    const off_t chunk = end >= static_cast<off_t>(sizeof buf) ? static_cast<off_t>(sizeof buf) : end;
    const off_t from = end - chunk;
    if (::pread(u->fd, buf, static_cast<std::size_t>(chunk), from) != static_cast<ssize_t>(chunk)) return false;
    for (off_t i = chunk - 1; i >= 0; --i) {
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
  u->rbase = start;
  u->rpos = u->rlen = 0;
  return true;
}

long long unit_line_number(int unit) {
  Unit* u = find(unit);
  if (!u || u->is_stdin || u->fd < 0) return 0;
  if (u->last == LastOp::Write) return 0;
  const off_t pos = u->rbase + static_cast<off_t>(u->rpos);
  long long lines = 0;
  char buf[8192];
  char last = '\n';
  for (off_t at = 0; at < pos;) {
    const std::size_t want = static_cast<std::size_t>(std::min<off_t>(pos - at, static_cast<off_t>(sizeof buf)));
    const ssize_t n = ::pread(u->fd, buf, want, at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    for (ssize_t k = 0; k < n; ++k) lines += buf[k] == '\n';
    last = buf[n - 1];
    at += n;
  }
  return last == '\n' ? lines : lines + 1;
}

void rewind_unit(int unit) {
  Unit* u = find(unit);
  if (!u) return;
  if (u->is_stdin) return;
  u->end_writes();
  // The file is read again as it is now.
  u->rbase = 0;
  u->rpos = u->rlen = 0;
  u->at_end = false;
  u->eof_seen = false;
  u->last = LastOp::None;
}

namespace {

// The unit u made ready for the next record; false when it cannot be written.
bool start_writing(Unit* u) {
  if (u->is_stdin) return false;
  if (u->last != LastOp::Write) {
    // Switching from reading (or positioning) to writing: the records go
    // after the present position, and the file ends with them.
    const off_t pos = u->rbase + static_cast<off_t>(u->rpos);
    const bool nothing_to_cut = u->empty_at_open && pos == 0;
    u->empty_at_open = false;
    if (u->cut_on_write && !nothing_to_cut && ::ftruncate(u->fd, pos) != 0) {
      // Keep writing; a failed cut leaves old records after the new ones.
    }
    u->wbase = pos;
    u->rpos = u->rlen = 0;
    u->rbase = pos;
    u->last = LastOp::Write;
    u->at_end = false;
    u->eof_seen = false;
    // A file opened for reading only (no write permission) fails at once.
    if (u->read_only) u->write_failed = true;
  }
  return !u->write_failed;
}

// Ends the record just put into u's write buffer.
bool finish_record(Unit* u) {
  u->wbuf.push_back('\n');
  if (u->wbuf.size() >= kWriteChunk) return u->flush_writes();
  if (u->wbuf.size() >= kWriteStart && u->wbuf.capacity() < kWriteRoom) {
    u->wbuf.reserve(kWriteRoom);
    platform::bring_in(u->wbuf.data(), u->wbuf.capacity());
  }
  return true;
}

}  // namespace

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
  if (!start_writing(u)) return false;
  u->wbuf.append(line);
  return finish_record(u);
}

std::string* begin_record(int unit) {
  Unit* u = find(unit);
  if (!u || !start_writing(u)) return nullptr;
  return &u->wbuf;
}

bool end_record(int unit) {
  Unit* u = find(unit);
  return u && finish_record(u);
}

void flush_unit(int unit) {
  Unit* u = find(unit);
  if (u && !u->is_stdin) u->flush_writes();
  if (!u && unit == kStdOut) console_flush();
}

void flush_all() {
  OpenUnits& o = open_units();
  for (auto& u : o.table)
    if (u && !u->is_stdin) u->flush_writes();
  for (auto& [no, u] : o.other)
    if (!u->is_stdin) u->flush_writes();
  console_flush();
}

bool unit_write_failed(int unit) {
  Unit* u = find(unit);
  if (!u) return false;
  if (u->is_stdin) return false;
  return u->write_failed;
}

}  // namespace korva::textio
