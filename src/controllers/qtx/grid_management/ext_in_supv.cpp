// The external input supervision chart's state ExtOn: it holds the restart
// permission back until a time budget has run down, forces the
// restart-wait output on when an external value stays low for long enough,
// turns a request bit into request pulses, detects a frozen external value
// and mirrors its conditions into a status word. The task step runs ExtOff
// and the entry into ExtOn.
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t { kExtOn = 1, kExtOff = 2 };
enum : uint8_t { kInFrozen = 1, kInAlive = 2 };
enum : uint8_t { kReqIdle = 1, kReqArmed = 2 };
enum : uint8_t { kReqWait = 1, kReqOn = 2 };
constexpr int16_t kBudget = 5000;
constexpr int16_t kValLim = 4999;
constexpr uint16_t kFrzLim = 10000;
constexpr uint16_t kReqPause = 2000;
constexpr uint16_t kReqPulse = 4000;

// The operating chart's values the chart reads.
struct ExtIn {
  uint16_t rst_permit, start_ok, rst_wait, op_start;
  uint8_t tst_out_b;
  uint32_t dc_mod_sel;
};

ExtIn ext_inputs(const QtxOpOut& op, const QtxT1Step& t) {
  return {op.RstPermit,
          op.StartChkOk,
          op.StaRec_StbyVal2,
          op.OpStartFlg,
          qtx_rec_field_get<QtxOpChartExt, uint8_t>(t.b, offsetof(QtxOpChartExt, TstOutB)),
          qtx_rec_field_get<QtxOpChartWork, uint32_t>(t.b, offsetof(QtxOpChartWork, DcModSel))};
}

void set_bit(uint32_t& w, int b, bool on) { w = on ? (w | (1u << b)) : (w & ~(1u << b)); }

// The status word, the budget, the freeze check and the countdown with
// its hold flag: the work of ExtOn's entry and of every period in it.
void ext_in_work(const ExtIn& x, QtxGriMngWork& g, QtxGriMngHelperWork& h) {
  uint32_t& w = g.ExtInSupv_SttWord;
  set_bit(w, 4, h.ExtInSupv_ModeIn == 2);
  set_bit(w, 5, x.rst_permit == 1);
  set_bit(w, 6, g.ExtInSupv_HoldOut == 1);
  set_bit(w, 7, g.ExtInSupv_Frz != 0);
  set_bit(w, 8, x.tst_out_b == 1);
  // The budget: run down while a restart is permitted, back to its start
  // otherwise.
  ++g.ExtInSupv_BudgetTmr;
  int16_t& bud = g.ExtInSupv_Budget;
  bool c = false;
  if (x.rst_permit == 1 && x.start_ok == 1) {
    if (bud > 0) {
      g.ExtInSupv_BudgetOut = 0;
      --bud;
      c = bud >= 20;
    } else {
      g.ExtInSupv_BudgetOut = 1;
      if (bud >= -kBudget) {
        --bud;
      } else if (g.ExtInSupv_BudgetTmr > 100) {
        g.ExtInSupv_BudgetTmr = 0;
        --bud;
        if (bud < -6000) bud = -kBudget;
      }
    }
    if (x.dc_mod_sel == 1) g.ExtInSupv_BudgetOut = x.rst_permit;
  } else {
    if (g.ExtInSupv_BudgetTmr > 100) {
      g.ExtInSupv_BudgetTmr = 0;
      ++bud;
    }
    if (bud > 6000 || bud < kBudget) bud = kBudget;
    g.ExtInSupv_BudgetOut = x.rst_permit;
  }
  // Freeze check.
  const int16_t val = h.ExtInVal;
  if (val != g.ExtInSupv_ValPrev) {
    g.ExtInSupv_FrzCnt = 0;
    g.ExtInSupv_Frz = 0;
    g.ExtInSupv_ValPrev = val;
  } else if (g.ExtInSupv_FrzCnt <= kFrzLim) {
    ++g.ExtInSupv_FrzCnt;
  } else {
    g.ExtInSupv_Frz = 1;
  }
  // The countdown that follows the value, and the hold flag.
  int16_t& tv = g.ExtInSupv_ValTrk;
  uint16_t& hold = g.ExtInSupv_HoldOut;
  auto force = [&] {
    hold = 1;
    g.ExtInSupv_ModeOut = 1.0;
  };
  auto release = [&] {
    hold = c ? 0 : x.rst_wait;
    g.ExtInSupv_ModeOut = x.op_start;
  };
  if (val >= kValLim) {
    tv = val;
    release();
    return;
  }
  if (tv > val)
    tv = val;
  else if (tv > -32768)
    --tv;
  if (tv >= 700) {
    release();
  } else if (tv >= 500) {
    if (hold != 1)
      release();
    else
      force();
  } else if (tv <= -100) {
    if (bud >= 0 && bud < 200 && hold == 1) {
      force();
    } else {
      tv = -100;
      release();
    }
  } else {
    force();
  }
}

}  // namespace

void QTX_ExtInSupv_Enter(const QtxOpOut& op, QtxT1Step& t) {
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
  t.st.ExtInSupv_ChartStt = kExtOn;
  ext_in_work(ext_inputs(op, t), t.g, h);
  h.ExtInSupv_InStt = kInFrozen;
  t.st.ExtInSupv_Alive = 1;
  qtx_rec_put(t.b, h);
}

void QTX_ExtInSupv_On(uint16_t* alive, const QtxOpOut& op, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  QtxGriMngHelperWork h = qtx_rec_get<QtxGriMngHelperWork>(t.b);
  auto leave_armed = [&] {
    if (h.ExtInSupv_ReqArmStt == kReqArmed) {
      h.ExtInSupv_ReqPhase = 0;
      g.ExtInSupv_Req = 0;
    }
  };
  if (t.p.ExtInSupvMod != 1 && t.p.ExtInSupvMod != 2) {
    if (h.ExtInSupv_InStt == kInAlive) leave_armed();
    h.ExtInSupv_InStt = h.ExtInSupv_ReqArmStt = 0;
    t.st.ExtInSupv_ChartStt = kExtOff;
    g.ExtInSupv_FrzCnt = 0;
    *alive = 0;
    g.ExtInSupv_Budget = kBudget;
    g.ExtInSupv_SttWord = 0;
    qtx_rec_put(t.b, h);
    return;
  }
  const ExtIn x = ext_inputs(op, t);
  ext_in_work(x, g, h);
  uint32_t& code = g.ExtInSupv_ReqCode;
  if (h.ExtInSupv_InStt == kInFrozen) {
    *alive = 1;
    if (g.ExtInSupv_Frz == 0) {
      h.ExtInSupv_InStt = kInAlive;
      h.ExtInSupv_ReqArmStt = kReqIdle;
      *alive = 2;
      code = 0;
    } else {
      code = x.tst_out_b == 1 ? 2 : 0;
    }
  } else {  // InAlive, and a sub-state it does not know
    *alive = 2;
    if (g.ExtInSupv_Frz != 0) {
      leave_armed();
      h.ExtInSupv_ReqArmStt = 0;
      h.ExtInSupv_InStt = kInFrozen;
      *alive = 1;
    } else if (h.ExtInSupv_ReqArmStt == kReqIdle) {
      if (x.tst_out_b == 1) {
        h.ExtInSupv_ReqArmStt = kReqArmed;
        h.ExtInSupv_ReqPhase = kReqWait;
        h.ExtInSupv_ReqTmr = 0;
        g.ExtInSupv_Req = 0;
      }
    } else if (x.tst_out_b != 1) {  // ReqArmed, and a state it does not know
      h.ExtInSupv_ReqPhase = 0;
      g.ExtInSupv_Req = 0;
      h.ExtInSupv_ReqArmStt = kReqIdle;
      code = 0;
    } else if (h.ExtInSupv_ReqPhase == kReqWait) {
      const bool req = (h.ExtInWord & (1u << 8)) != 0;
      if (req && h.ExtInSupv_ReqTmr >= kReqPause) {
        h.ExtInSupv_ReqPhase = kReqOn;
        h.ExtInSupv_ReqTmr = 0;
        g.ExtInSupv_Req = 1;
        code = 1;
      } else if (!req) {
        code = 2;
      }
    } else if (h.ExtInSupv_ReqTmr >= kReqPulse) {  // ReqOn, and no phase
      h.ExtInSupv_ReqPhase = kReqWait;
      h.ExtInSupv_ReqTmr = 0;
      g.ExtInSupv_Req = 0;
    }
  }
  qtx_rec_put(t.b, h);
}

}  // namespace korva
