// Wait log: a unit that stays in GriWait says what holds it.
//
// GriWait leaves for the start check once the grid loop is locked, the
// grid monitoring has nothing against a connection and no standby or start
// inhibit is present. When the grid never comes into its window (a grid at
// 45 Hz, a setting outside what the grid can meet) the unit would wait the
// whole run without a word. Once it has stayed in GriWait for longer than
// the chart's own hold before a connection (FeedAltWaitTm, the longest of
// its waits from Stop to feed-in), and the conditions that hold it have
// stood as long, the log names them; other conditions that then hold it as
// long are named again. A condition that flickers (a limit crossed while
// the measured frequency settles) is not named until it stands.
#include <cstdio>
#include <cstring>

#include "controllers/qtx/grid_management/grid_management_state.hpp"
#include "controllers/qtx/opchart/opchart_state.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

namespace {

constexpr int32_t kOpSttGriWait = 3;

// The conditions of GriWait's release test, one bit each.
enum : uint8_t {
  kWaitPll = 1u << 0,        // grid phase-locked loop not locked
  kWaitGriMon = 1u << 1,     // grid monitoring word set
  kWaitQual12 = 1u << 2,     // second command qualifier 12
  kWaitStby = 1u << 3,       // standby set-point command
  kWaitStrInh = 1u << 4,     // start-inhibit command
  kWaitStrInhFlg = 1u << 5,  // start-blocking flag
};

}  // namespace

void QTX_ReportWait(double time, QtxInstanceBlock* b) {
  QtxBlockHeader& h = b->hdr;
  if (qtx_get<int32_t>(b, kCtl_OpState) != kOpSttGriWait) {
    if (h.WaitOn != 0) {
      h.WaitOn = 0;
      h.WaitSeenFlags = h.WaitLogFlags = 0;
      h.WaitSeenLimits = h.WaitLogLimits = 0;
    }
    return;
  }
  const uint32_t pll = qtx_rec_field_get<QtxOpChartWork, uint32_t>(b, offsetof(QtxOpChartWork, PllStt));
  uint8_t flags = 0;
  if (pll != 3) flags |= kWaitPll;
  if (qtx_rec_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, ChartIn.GriMonWord2)) != 0)
    flags |= kWaitGriMon;
  if (qtx_rec_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, ChartIn.CmdQualIs12)) != 0)
    flags |= kWaitQual12;
  if (qtx_rec_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, ChartIn.StbySptCmd)) == 1)
    flags |= kWaitStby;
  if (qtx_rec_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, ChartIn.StrInhCmd)) == 1)
    flags |= kWaitStrInh;
  if (qtx_rec_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, ChartIn.StrInhFlg)) == 1)
    flags |= kWaitStrInhFlg;
  const uint32_t limits = (flags & kWaitGriMon) != 0
                              ? qtx_rec_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, GriMon_LimWord))
                              : 0u;
  if (h.WaitOn == 0) {
    h.WaitOn = 1;
    h.WaitLogFlags = 0;
    h.WaitLogLimits = 0;
    std::memcpy(h.WaitSince, &time, sizeof time);
  }
  double since, seen_since;
  std::memcpy(&since, h.WaitSince, sizeof since);
  std::memcpy(&seen_since, h.WaitSeenSince, sizeof seen_since);
  if (flags != h.WaitSeenFlags || limits != h.WaitSeenLimits || seen_since < since) {
    h.WaitSeenFlags = flags;
    h.WaitSeenLimits = limits;
    seen_since = time;
    std::memcpy(h.WaitSeenSince, &time, sizeof time);
  }
  // The conditions are named once they have held the unit in GriWait for
  // longer than the hold, and again when others have held it as long.
  const double hold =
      0.001 * qtx_rec_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, ChartIn.FeedAltWaitTm));
  if (!(time - since > hold && time - seen_since > hold)) return;
  if (flags == 0 || (flags == h.WaitLogFlags && limits == h.WaitLogLimits)) return;
  h.WaitLogFlags = flags;
  h.WaitLogLimits = limits;

  const QtxLogSink log = QTX_LogStream(b);
  QTX_LogPrintf(log, "Time: %4.3f : !! Inverter waiting for the grid since %4.3f s !!\n", time, since);
  if ((flags & kWaitPll) != 0) QTX_LogPrintf(log, "!! PLL unlocked (state %u) !!\n", static_cast<unsigned>(pll));
  if ((flags & kWaitGriMon) != 0) {
    if (limits == 0) {
      QTX_LogText(log, "!! Grid monitoring: reconnection time running !!\n");
    } else {
      const bool recon = qtx_rec_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, GriMon_ReconSel)) != 0;
      QTX_LogGriMonLimits(log, limits, recon);
    }
  }
  if ((flags & kWaitQual12) != 0) QTX_LogText(log, "!! Command qualifier 12 !!\n");
  if ((flags & kWaitStby) != 0) QTX_LogText(log, "!! Standby Setpoint !!\n");
  if ((flags & kWaitStrInh) != 0) QTX_LogText(log, "!! Start inhibit command !!\n");
  if ((flags & kWaitStrInhFlg) != 0) QTX_LogText(log, "!! Start blocking flag !!\n");
}

}  // namespace korva
