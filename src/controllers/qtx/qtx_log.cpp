// Log sinks of the QTX instances: the table of open logs and C-locale
// formatting.
#include "controllers/qtx/qtx_log.hpp"

#include <locale.h>

#include <cerrno>
#include <cstring>

#include "textio/textio.hpp"

namespace korva {

namespace {

// Token layout: low 8 bits slot + 1, higher bits the slot's generation.
uint32_t make_token(int slot) {
  return (g_qtxlogs.slot[slot].generation << 8) | static_cast<uint32_t>(slot + 1);
}

int slot_of(const QtxInstanceBlock* block) {
  const uint32_t token = block->hdr.LogToken;
  const int slot = static_cast<int>(token & 0xFFu) - 1;
  if (slot < 0 || slot >= kQtxLogSlots) return -1;
  const QtxLogSlot& s = g_qtxlogs.slot[slot];
  if (s.file == nullptr || s.owner != block || (token >> 8) != s.generation) return -1;
  return slot;
}

locale_t c_locale() {
  static locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
  return loc;
}

}  // namespace

QtxLogSink QTX_LogStream(const QtxInstanceBlock* block) {
  const int slot = slot_of(block);
  if (slot < 0) return QtxLogSink{};
  return QtxLogSink{g_qtxlogs.slot[slot].file};
}

void QTX_LogText(QtxLogSink sink, std::string_view text) {
  if (sink.file == nullptr) {
    textio::console_write(text);
  } else {
    std::fwrite(text.data(), 1, text.size(), sink.file);
  }
}

void QTX_LogPrintf(QtxLogSink sink, const char* fmt, ...) {
  char buf[2048];
  locale_t old = uselocale(c_locale());
  va_list ap;
  va_start(ap, fmt);
  int n = std::vsnprintf(buf, sizeof buf, fmt, ap);
  va_end(ap);
  uselocale(old);
  if (n < 0) return;
  std::size_t len = static_cast<std::size_t>(n) < sizeof buf ? static_cast<std::size_t>(n) : sizeof buf - 1;
  QTX_LogText(sink, std::string_view(buf, len));
}

void QTX_LogFlush(QtxLogSink sink) {
  if (sink.file == nullptr) {
    textio::console_flush();
  } else {
    std::fflush(sink.file);
  }
}

void QTX_LogClose(QtxInstanceBlock* block) {
  const int slot = slot_of(block);
  block->hdr.LogToken = 0;
  if (slot < 0) return;
  QtxLogSlot& s = g_qtxlogs.slot[slot];
  std::fclose(s.file);
  s.file = nullptr;
  s.owner = nullptr;
  s.path[0] = '\0';
}

void QTX_LogUseConsole(QtxInstanceBlock* block) { QTX_LogClose(block); }

void QTX_LogOpenFile(QtxInstanceBlock* block, const char* path) {
  const int old = slot_of(block);
  if (old >= 0 && std::strcmp(g_qtxlogs.slot[old].path, path) == 0) {
    // A second request within the same second names the same file: the
    // log goes on in the open stream instead of truncating it.
    return;
  }
  QTX_LogClose(block);
  int free_slot = -1;
  for (int i = 0; i < kQtxLogSlots; ++i) {
    if (g_qtxlogs.slot[i].file == nullptr) {
      free_slot = i;
      break;
    }
  }
  if (std::strlen(path) >= sizeof(g_qtxlogs.slot[0].path)) {
    QTX_LogPrintf(QtxLogSink{}, "QTX log file name too long, logging to standard output: %s\n", path);
    return;
  }
  if (free_slot < 0) {
    QTX_LogPrintf(QtxLogSink{}, "QTX log file %s not opened: too many open logs; logging to standard output\n", path);
    return;
  }
  std::FILE* f = std::fopen(path, "w");
  if (f == nullptr) {
    QTX_LogPrintf(QtxLogSink{}, "QTX log file %s could not be created: %s; logging to standard output\n", path,
                  std::strerror(errno));
    return;
  }
  QtxLogSlot& s = g_qtxlogs.slot[free_slot];
  s.file = f;
  s.owner = block;
  s.generation = (s.generation + 1) & 0xFFFFFFu;
  std::strcpy(s.path, path);
  block->hdr.LogToken = make_token(free_slot);
}

int QTX_LogOpenCount() {
  int n = 0;
  for (const QtxLogSlot& s : g_qtxlogs.slot) n += s.file != nullptr;
  return n;
}

}  // namespace korva
