// The check of a restored set-up block and its log line.
#include <cstdio>

#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

void QTX_RestoreCheck(QtxInstanceBlock* b) {
  ++g_qtx.RestoreChecks;
  QTX_RestoreCheckFast(b);
  QTX_RestoreCheckGriMng(b);
  QTX_RestoreCheckOpChart(b);
  QTX_RestoreCheckTask2(b);
  QTX_RestoreCheckTask3(b);
  // The checks reset statics in the block's saved image; the live image
  // follows it (a call without tasks saves no statics).
  ZUR_QTX_RestoreGlobals(b->Statics);
}

void QTX_RestoreResetLog(const QtxInstanceBlock* b, const char* field, long long value) {
  char line[160];
  std::snprintf(line, sizeof line, "Restored state out of range: %s %lld, reset\n", field, value);
  QTX_LogText(QTX_LogStream(b), line);
}

void QTX_RestoreResetLog(const QtxInstanceBlock* b, const char* field, double value) {
  char line[160];
  std::snprintf(line, sizeof line, "Restored state out of range: %s %g, reset\n", field, value);
  QTX_LogText(QTX_LogStream(b), line);
}

}  // namespace korva
