// The main switch sequence chart: closes the main switch in two steps on
// the operating chart's start-check flag (command A, feedback A after at
// least 100 periods, command B, feedback B), supervises feedback A once
// closed and latches a fault on a missing feedback or a supervision bit of
// the step until the fault-reset request.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kSwClosed = 1, kSwFault = 2, kSwOpen = 3, kSwCloseA = 4, kSwCloseB = 5, kSwReset = 6 };
enum : uint8_t { kFbALost = 1, kFbAOk = 2, kFbAWait = 3 };

void set_bit(uint32_t& w, int bit, bool on) { w = on ? (w | (1u << bit)) : (w & ~(1u << bit)); }

}  // namespace

void QTX_MainSwChart(QtxOpOut& sta, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  uint8_t& stt = t.st.MainSw_ChartStt;
  QtxGriMngChartWork cw = qtx_rec_get<QtxGriMngChartWork>(t.b);
  uint8_t& sub = cw.MainSw_FbASupv;
  uint32_t& w = g.MainSw_SttWord;
  auto cmd_a = [&](uint16_t v) {
    g.MainSw_CmdA = v;
    set_bit(w, 0, v != 0);
  };
  auto cmd_b = [&](uint16_t v) {
    g.MainSw_CmdB = v;
    set_bit(w, 1, v != 0);
  };
  auto fault = [&] {
    stt = kSwFault;
    g.MainSw_FltLatch = 1;
    cmd_a(0);
    cmd_b(0);
  };
  auto open = [&] {
    stt = kSwOpen;
    cmd_a(0);
    cmd_b(0);
    g.MainSw_FltLatch = 0;
  };
  const bool close = sta.StartChkOk == 1;
  if ((w & ((1u << 10) | (1u << 6) | (1u << 7))) != 0 && g.MainSw_FltLatch == 0) {
    if (stt == kSwClosed) {
      sub = 0;
      set_bit(w, 11, false);
    } else if (stt == kSwCloseB) {
      cmd_b(0);
    }
    fault();
  } else {
    switch (stt) {
      case kSwOpen:
        g.MainSw_CmdA = 0;
        if (close) {
          stt = kSwCloseA;
          g.MainSw_Tmr = 0;
          cmd_a(1);
        }
        break;
      case kSwCloseA:
        g.MainSw_CmdA = 1;
        if (!close) {
          open();
        } else if (g.MainSw_Tmr >= 100 && g.MainSw_FbA == 1) {
          stt = kSwCloseB;
          g.MainSw_Tmr = 0;
          cmd_b(1);
        } else if (g.MainSw_Tmr >= 7000) {
          set_bit(w, 8, true);
          fault();
        }
        break;
      case kSwCloseB:
        if (!close) {
          open();
        } else if (g.MainSw_FbB == 1) {
          cmd_b(0);
          stt = kSwClosed;
          sub = kFbAWait;
          g.MainSw_Tmr = 0;
        } else if (g.MainSw_Tmr >= 1000) {
          set_bit(w, 9, true);
          fault();
        }
        break;
      case kSwClosed:
        if (!close) {
          sub = 0;
          set_bit(w, 11, false);
          open();
        } else if (sub == kFbALost) {
          if (g.MainSw_FbA != 1) {
            g.MainSw_Tmr = 0;
          } else if (g.MainSw_Tmr >= 7000) {
            set_bit(w, 11, false);
            sub = kFbAOk;
          }
        } else if (sub != kFbAOk) {
          // FbAWait, and a sub-state it does not know. Once seen, feedback
          // A is not supervised again.
          if (g.MainSw_FbA == 1) {
            sub = kFbAOk;
          } else if (g.MainSw_Tmr >= 7000) {
            set_bit(w, 11, true);
            sub = kFbALost;
            g.MainSw_Tmr = 0;
          }
        }
        break;
      case kSwFault:
        g.MainSw_CmdA = 0;
        if (sta.FltRstReqB != 0) stt = kSwReset;
        break;
      default:  // SwReset, and a state it does not know
        w &= ~((1u << 8) | (1u << 9) | (1u << 10) | (1u << 6) | (1u << 7));
        if (!close) open();
        break;
    }
  }
  qtx_rec_put(t.b, cw);
}

}  // namespace korva
