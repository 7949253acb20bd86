// Operating-state report: entering fault, standby or ride-through is
// written to the instance's log with its causes.
#include "controllers/qtx/fast_task/fast_task.hpp"
#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/opchart/opchart_state.hpp"
#include "controllers/qtx/grid_management/grid_management_state.hpp"
#include "controllers/qtx/qtx_frame.hpp"
#include "controllers/qtx/qtx_log.hpp"

namespace korva {

namespace {

bool bit(uint32_t w, int n) { return ((w >> n) & 1u) != 0; }

// The stage lines of a grid-limit word (status word B's layout, which the
// grid monitoring's limit word shares): the voltage stages, bits 2-6 above
// and 7-11 below, and the frequency stages, bits 17-22 above and 23-28
// below, each as "!! <prefix>VCtl.Hi1Lim !!".
void stage_lines(QtxLogSink log, uint32_t w, const char* prefix, const char* kind, int first, int count) {
  char line[96];
  for (int k = 0; k < count; ++k) {
    if (bit(w, first + k)) {
      std::snprintf(line, sizeof line, "!! %s%s.Hi%dLim !!\n", prefix, kind, k + 1);
      QTX_LogText(log, line);
    }
  }
  for (int k = 0; k < count; ++k) {
    if (bit(w, first + count + k)) {
      std::snprintf(line, sizeof line, "!! %s%s.Lo%dLim !!\n", prefix, kind, k + 1);
      QTX_LogText(log, line);
    }
  }
}

}  // namespace

void QTX_LogVolStages(QtxLogSink log, uint32_t w, const char* prefix) { stage_lines(log, w, prefix, "VCtl", 2, 5); }
void QTX_LogHzStages(QtxLogSink log, uint32_t w, const char* prefix) { stage_lines(log, w, prefix, "HzCtl", 17, 6); }

void QTX_LogGriMonLimits(QtxLogSink log, uint32_t w, bool recon) {
  char line[64];
  const char* rc = recon ? "Recon" : "";
  auto one = [&](const char* fmt, auto... a) {
    std::snprintf(line, sizeof line, fmt, a...);
    QTX_LogText(log, "!! Grid monitoring: ");
    QTX_LogText(log, line);
    QTX_LogText(log, " !!\n");
  };
  if ((w & 1u) != 0) one("VCtl.OpMaxNom%s", rc);
  if ((w & 2u) != 0) one("VCtl.OpMinNom%s", rc);
  QTX_LogVolStages(log, w, "Grid monitoring: ");
  if ((w >> 15 & 1u) != 0) one("HzCtl.OpMaxNom%s", rc);
  if ((w >> 16 & 1u) != 0) one("HzCtl.OpMinNom%s", rc);
  QTX_LogHzStages(log, w, "Grid monitoring: ");
}

namespace {

// The grid limit lines after "!! Grid Err.: ", the first on its line; with
// none the line ends there, so that the next text starts a line of its own.
void grid_limit_lines(QtxLogSink log, const QtxInstanceBlock* b, uint32_t status_b, uint32_t prot) {
  constexpr uint32_t kLimitBits = 0x7FFE4FFCu;  // bits 2-11, 14, 17-30
  if ((status_b & kLimitBits) == 0 && (prot & 3u) == 0 && !bit(status_b, 31)) {
    QTX_LogText(log, "\n");
    return;
  }
  QTX_LogVolStages(log, status_b, "");
  if (bit(status_b, 14)) QTX_LogText(log, "!! VCtl.PkLim !!\n");
  QTX_LogHzStages(log, status_b, "");
  if (bit(status_b, 29)) QTX_LogText(log, "!! HzCtl.DifMax !!\n");
  if (bit(status_b, 30)) QTX_LogText(log, "!! HzCtl.Prco241 !!\n");
  if (bit(prot, 0)) QTX_LogText(log, "!! Pld.Mod !!\n");
  if (bit(prot, 1)) QTX_LogText(log, "!! Aid.Mod !!\n");
  // Bit 31: the grid error came from the grid monitoring (the chart's
  // grid-monitoring word): the limits its limit word names now, else those
  // it recorded when the grid left its window, else its reconnection time.
  if (bit(status_b, 31)) {
    uint32_t w = qtx_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, GriMon_LimWord));
    if (w == 0) w = qtx_field_get<QtxGriMngWork, uint32_t>(b, offsetof(QtxGriMngWork, ChartIn.MonInWord3)) & 0x7FFFFFFFu;
    if (w == 0) {
      QTX_LogText(log, "!! Grid monitoring: reconnection time running !!\n");
    } else {
      const bool recon = qtx_field_get<QtxGriMngWork, uint16_t>(b, offsetof(QtxGriMngWork, GriMon_ReconSel)) != 0;
      QTX_LogGriMonLimits(log, w, recon);
    }
  }
}

// The stack selection (status 95) waits for a stack whose DC link lies
// above the release band of its DC input: no stack charges (the band's
// sequence code 3 is for a link below it) and no command-19 time-out ends
// the wait, so the report names it once, after the selection's time
// StkSelTmLim, while the chart stays in it.
void stack_selection_wait(double time, QtxInstanceBlock* b) {
  // The two fields of the chart's record that the wait needs, not the whole
  // record: the report runs in every step.
  const int32_t code = qtx_rec_field_get<QtxOpChartWork, int32_t>(b, offsetof(QtxOpChartWork, OpOut.OpSttCode));
  if (code != 95) {
    b->hdr.StkSelWaitLogged = 0;
    return;
  }
  const uint32_t state_time = qtx_rec_field_get<QtxOpChartWork, uint32_t>(b, offsetof(QtxOpChartWork, OpSttTm));
  const QtxChartIn in = qtx_field_get<QtxGriMngWork, QtxChartIn>(b, offsetof(QtxGriMngWork, ChartIn));
  if (b->hdr.StkSelWaitLogged != 0 || in.OpCmd == 19 || state_time < in.StkSelTmLim) return;
  const float input = QTX_T2Slot(b).DcVol;
  const float band = b->par.Hw_Const18;
  const QtxOpChartExt x = qtx_rec_get<QtxOpChartExt>(b);
  int above = -1;
  for (int k = 2; k >= 0; --k)
    if ((in.StkCfgMsk & (1u << k)) != 0 && in.StkSeqStt[k] == 1 && x.StkDcVol[k] >= input + band) above = k;
  if (above < 0) return;
  const QtxLogSink log = QTX_LogStream(b);
  QTX_LogPrintf(log, "Time: %4.3f : ", time);
  QTX_LogPrintf(log, "!! stack selection waits, DC link %.0f V above the release band of the DC input %.0f V !!\n",
                static_cast<double>(x.StkDcVol[above]), static_cast<double>(input));
  b->hdr.StkSelWaitLogged = 1;
}

}  // namespace

void ZUR_QTX_ReportOpState(double time, QtxInstanceBlock* b) {
  stack_selection_wait(time, b);
  const int32_t s = qtx_get<int32_t>(b, kCtl_OpState);
  const int32_t p = b->hdr.PrevOpState;
  if (s == p) return;
  const QtxLogSink log = QTX_LogStream(b);
  // The causes: the status words of the controller outputs together with
  // the operating chart's latched error words, which it collects in Fault
  // and Standby and the grid-management task hands on in its output record:
  // the fault word (bit meanings of status word A), the grid-protection
  // word (those of status word B), the islanding word (the protection-mode
  // word's) and the standby word.
  constexpr std::size_t o = offsetof(QtxGriMngWork, GriMngOut);
  const auto latched = [b](std::size_t f) { return qtx_field_get<QtxGriMngWork, uint32_t>(b, o + f); };
  const uint32_t a = qtx_get<uint32_t>(b, kCtl_StatusA) | latched(offsetof(QtxOpOut, ErrOutA));
  const uint32_t sb = qtx_get<uint32_t>(b, kCtl_StatusB) | latched(offsetof(QtxOpOut, ErrOutC));
  const uint32_t stby = qtx_get<uint32_t>(b, kCtl_Standby) | latched(offsetof(QtxOpOut, ErrOutE));
  const uint32_t prot = qtx_get<uint32_t>(b, kCtl_ProtMode) | latched(offsetof(QtxOpOut, ErrOutD));
  if (s == 15) {
    QTX_LogPrintf(log, "Time: %4.3f : ", time);
    QTX_LogText(log, "!! Inverter fault !!\n");
    if (bit(a, 10)) {
      QTX_LogText(log, "!! Grid Err.: ");
      grid_limit_lines(log, b, sb, prot);
    }
    if (bit(a, 0)) QTX_LogText(log, "!! DC over voltage !!\n");
    if (bit(a, 3)) QTX_LogText(log, "!! DC over current !!\n");
    if (bit(a, 6)) QTX_LogText(log, "!! AC reverse current !!\n");
    if (bit(a, 12)) QTX_LogText(log, "!! counterclockwise <--> clockwise rotation !!\n");
    if (bit(a, 13)) QTX_LogText(log, "!! stack current protection timout, Hw.StkProLimTm !!\n");
    if (bit(a, 17)) QTX_LogText(log, "!! DC voltage Plus <--> Minus!!\n");
    if (bit(a, 31)) QTX_LogText(log, "!! Battery err. vector!!\n");
    // Bit 30, the fault source FltFlgC: the grid-management step's DC
    // level while feeding is the one source that raises it (the link below
    // its start's level, AcPkMax + DcVolMarg under the PV commands, the AC
    // line-to-line peak AcPkMax under the battery commands).
    if (bit(a, 30)) QTX_LogText(log, "!! DC voltage too low while feeding !!\n");
    // The chart's latched second fault word: its stack selection time-out
    // (bit 5) ends a start whose DC link stayed outside the stack release
    // band (Hw_Const18 of the DC input) for StkSelTmLim.
    const uint32_t f2 = latched(offsetof(QtxOpOut, ErrOutB));
    if (bit(f2, 5)) QTX_LogText(log, "!! stack selection timeout, DC link outside the release band, StkSelTmLim !!\n");
  } else if (s == 14) {
    QTX_LogPrintf(log, "Time: %4.3f : ", time);
    QTX_LogText(log, "!! Inverter Standby !!\n");
    if (bit(stby, 0)) QTX_LogText(log, "!! Standby Setpoint !!\n");
    if (bit(stby, 1)) QTX_LogText(log, "!! PLL unlocked !!\n");
    if (bit(stby, 2)) {
      QTX_LogText(log, "!! Grid Err.: ");
      grid_limit_lines(log, b, sb, prot);
    }
    if (bit(stby, 8)) QTX_LogText(log, "!! Low PQ setpoint, PwrSpt2StbyTm !!\n");
    if (bit(stby, 5)) QTX_LogText(log, "!! External Standby Setpoint !!\n");
    if (bit(stby, 7)) QTX_LogText(log, "!! Vector Length too high !!\n");
    if (bit(stby, 9)) QTX_LogText(log, "!! AC current limit reached !!\n");
    if (bit(stby, 10)) QTX_LogText(log, "!! Grid Forming FRT !!\n");
    if (bit(stby, 11)) QTX_LogText(log, "!! Changing Reference System\n");
  }
  if (s == 10) {
    QTX_LogPrintf(log, "Time: %4.3f : ", time);
    QTX_LogText(log, "!! Inverter FRT !!\n");
  }
  b->hdr.PrevOpState = s;
}

}  // namespace korva
