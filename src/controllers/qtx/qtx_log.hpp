// Log sinks of the QTX controller instances.
//
// An instance logs to a file of its own or to the console sink (the
// program's standard output, through textio). The block's header keeps a
// token into the table of open logs below, never a pointer: the table
// records the block that owns each log, and a token that was not issued to
// the block asking (a block restored from a snapshot, a slot reused since)
// gives the console sink until the block's next initialisation request.
//
// Numbers are formatted as printf does in the "C" locale, whatever locale
// the program has set.
#pragma once

#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "controllers/qtx/qtx_layout.hpp"

namespace korva {

// Where a log line goes: an open log file, or the console sink (no file).
struct QtxLogSink {
  std::FILE* file = nullptr;
};

// One open log file and the block that owns it.
struct QtxLogSlot {
  std::FILE* file = nullptr;
  const void* owner = nullptr;  // the block the log was opened for
  uint32_t generation = 0;      // bumped when the slot is reused
  char path[1024] = {};
};

inline constexpr int kQtxLogSlots = 128;

struct QtxLogTable {
  QtxLogSlot slot[kQtxLogSlots];
};
inline QtxLogTable g_qtxlogs;

// The sink of a block: its own open log when the header's token was issued
// to this block, else the console sink.
QtxLogSink QTX_LogStream(const QtxInstanceBlock* block);

// Writes text as it stands (no format, no newline added).
void QTX_LogText(QtxLogSink sink, std::string_view text);
// printf-style line in the "C" locale.
void QTX_LogPrintf(QtxLogSink sink, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
void QTX_LogFlush(QtxLogSink sink);

// Opens the log file at path for block ("w"), closing the block's earlier
// log; when the block's earlier log has the same path it is continued.
// A file that cannot be created is reported on the console and the block
// logs to the console. Sets the header token (0 for the console).
void QTX_LogOpenFile(QtxInstanceBlock* block, const char* path);
// Makes the console the block's log, closing an earlier log of the block.
void QTX_LogUseConsole(QtxInstanceBlock* block);
// Closes the log owned by block, if any (the token is cleared).
void QTX_LogClose(QtxInstanceBlock* block);
// Number of log files open (tests).
int QTX_LogOpenCount();

// The voltage and frequency stage lines of a grid-limit word (status word
// B's bits, which the grid monitoring's limit word shares), each
// "!! <prefix>VCtl.Hi1Lim !!" and so on (written with the state report).
void QTX_LogVolStages(QtxLogSink log, uint32_t w, const char* prefix);
void QTX_LogHzStages(QtxLogSink log, uint32_t w, const char* prefix);
// The grid-monitoring limits that its limit word's bits name (the operating
// or, while reconnecting, the reconnection window; the stages), each
// "!! Grid monitoring: VCtl.OpMaxNom !!" and so on.
void QTX_LogGriMonLimits(QtxLogSink log, uint32_t w, bool recon);

}  // namespace korva
