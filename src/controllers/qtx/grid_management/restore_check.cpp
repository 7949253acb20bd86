// The restored-state check of the QTX grid-management task: its ring indices, chart
// states and counters are held to their ranges after a snapshot start.
#include "controllers/qtx/qtx_frame.hpp"

namespace korva {

namespace {

// A window index outside 0..299 restarts the window at slot 0.
void check_win_idx(const QtxInstanceBlock* b, const char* name, int16_t& idx) {
  if (idx >= 0 && idx < 300) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(idx));
  idx = 0;
}

// An entered chart whose state lies outside 1..n is left not entered, so
// the next step enters it afresh.
void check_chart(const QtxInstanceBlock* b, const char* name, uint8_t& entered, uint8_t& st, uint8_t n) {
  if (!entered || (st >= 1 && st <= n)) return;
  QTX_RestoreResetLog(b, name, static_cast<long long>(st));
  entered = 0;
  st = 0;
}

}  // namespace

void QTX_RestoreCheckGriMng(QtxInstanceBlock* b) {
  QtxGriMngWork g = qtx_rec_get<QtxGriMngWork>(b);
  QtxGriMngProt s = qtx_rec_get<QtxGriMngProt>(b);
  check_win_idx(b, "Aid_WinIdx", g.Aid_WinIdx);
  check_win_idx(b, "Pld_WinIdx", g.Pld_WinIdx);
  check_chart(b, "GriMon_ReconSt", g.GriMon_ReconInit, s.GriMon_ReconSt, 3);
  check_chart(b, "GriErr_LatchSt", g.GriErr_LatchInit, s.GriErr_LatchSt, 3);
  check_chart(b, "HzPrc_HiSt", g.HzPrc_HiInit, s.HzPrc_HiSt, 2);
  check_chart(b, "HzPrc_LoSt", g.HzPrc_LoInit, s.HzPrc_LoSt, 2);
  check_chart(b, "PllLock_St", g.PllLock_Init, s.PllLock_St, 3);
  check_chart(b, "InvVolMon_St", g.InvVolMon_Init, s.InvVolMon_St, 3);
  if (g.PllLockCnt > 127) {
    QTX_RestoreResetLog(b, "PllLockCnt", static_cast<long long>(g.PllLockCnt));
    g.PllLockCnt = 127;
  }
  if (g.InvVolMon_Cnt > 511) {
    QTX_RestoreResetLog(b, "InvVolMon_Cnt", static_cast<long long>(g.InvVolMon_Cnt));
    g.InvVolMon_Cnt = 511;
  }
  qtx_rec_put(b, g);
  qtx_rec_put(b, s);
}

}  // namespace korva
