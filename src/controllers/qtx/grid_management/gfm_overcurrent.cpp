// The grid-forming overcurrent chart: Base (the continuous limits), Ready
// (overload capability offered, the section-1 limits), Warm (the
// temperature between its two limits), the overload sections and the
// virtual-impedance states, with the temperature debounce and the recovery
// count at the continuous limit.
#include "controllers/qtx/grid_management/grid_management.hpp"

namespace korva {

namespace {

enum : uint8_t {
  kBase = 1,
  kReady = 2,
  kReadyVirtImp = 3,
  kWarmVirtImp = 4,
  kSec2 = 5,
  kSec3 = 6,
  kSec4 = 7,
  kSec4Trans = 8,
  kWarm = 9
};
enum : uint8_t { kReadyWarm = 1, kReadyCool = 2 };
enum : uint8_t { kWarmHot = 1, kWarmCool = 2, kWarmMid = 3 };
enum : uint8_t { kBaseCool = 1, kBaseWarm = 2, kBaseHot = 3 };
constexpr uint32_t kSec4BackTm = 2000;  // the state timer's limit in the section-4 states
constexpr uint32_t kFirstRecovOfs = 500;
constexpr uint32_t kCoolDebounce = 125;
constexpr uint32_t kHotDebounce = 150;

// The three limits of section 0..3.
void section_limits(QtxGriMngWork& g, const QtxParameters& p, int sec) {
  const float a[4] = {p.GriForm_OvAmp_AmpMaxNomSec0, p.GriForm_OvAmp_AmpMaxNomSec1, p.GriForm_OvAmp_AmpMaxNomSec2,
                      p.GriForm_OvAmp_AmpMaxNomSec3};
  const float d[4] = {p.GriForm_OvAmp_AmpPsDMaxNomSec0, p.GriForm_OvAmp_AmpPsDMaxNomSec1,
                      p.GriForm_OvAmp_AmpPsDMaxNomSec2, p.GriForm_OvAmp_AmpPsDMaxNomSec3};
  const float q[4] = {p.GriForm_OvAmp_AmpPsQMaxNomSec0, p.GriForm_OvAmp_AmpPsQMaxNomSec1,
                      p.GriForm_OvAmp_AmpPsQMaxNomSec2, p.GriForm_OvAmp_AmpPsQMaxNomSec3};
  g.OvAmp_AmpMaxNom = a[sec];
  g.OvAmp_AmpPsDMaxNom = d[sec];
  g.OvAmp_AmpPsQMaxNom = q[sec];
}

// The entry of Base, Ready or Warm: level, code, the overload selection
// (A), the normal limit (B), the limits of section sec and the initial
// limit.
void enter_idle(QtxGriMngWork& g, const QtxParameters& p, uint8_t state, int32_t lvl, uint16_t c, uint16_t ovld,
                uint16_t nlim, int sec, float init, uint16_t* code) {
  g.OvAmp_ChartState = state;
  g.OvAmp_SecNum = lvl;
  *code = c;
  g.OvAmp_OvLdSel = ovld;
  g.OvAmp_NormalLim = nlim;
  section_limits(g, p, sec);
  g.OvAmp_AmpMaxNomInit = init;
}

void enter_ready(QtxGriMngWork& g, const QtxParameters& p, uint8_t ac_ena, uint16_t* code) {
  const bool sec1 = ac_ena == 1;
  enter_idle(g, p, kReady, 2, 30, 1, 0, sec1 ? 1 : 0, p.GriForm_OvAmp_AmpMaxNomInit, code);
  g.OvAmp_Sec1Sel = sec1 ? 1 : 0;
  g.OvAmp_ReadySub = kReadyCool;
}

void return_to_base(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code) {
  enter_idle(g, p, kBase, 1, 10, 0, 1, 0, p.GriForm_Frt_AMaxNomInit, code);
  g.OvAmp_NormalFlg = 1;
  g.OvAmp_NormalSub = kBaseHot;
}

// A section or virtual-impedance state: the timer cleared, the chart no
// longer idle and the tracked current ratio held.
void enter_held(QtxGriMngWork& g, uint8_t state, uint16_t* code, uint16_t c) {
  g.OvAmp_ChartState = state;
  g.OvAmp_StateTm = 0;
  *code = c;
  g.OvAmp_NormalFlg = 0;
  g.OvAmp_NormalLim = 0;
}

// With the virtual impedance active and its handling enabled, Ready and
// Warm leave for their virtual-impedance state; only the total limit
// changes.
bool to_virt_imp(const uint8_t* ena, const uint8_t* act_prev, uint8_t& sub, uint8_t state, uint16_t c,
                 uint16_t* code, QtxGriMngWork& g, const QtxParameters& p) {
  if (*act_prev != 1 || *ena != 1) return false;
  sub = 0;
  enter_held(g, state, code, c);
  g.OvAmp_AmpMaxNom = p.GriForm_OvAmp_AmpMaxNomSec1;
  return true;
}

uint32_t add_sat(uint32_t a) { return a < 4294967295u ? a + 1 : a; }

// The recovery count of section 0, at most one above the section-0 time.
void count_recov(QtxGriMngWork& g, uint32_t sec0_tm) {
  const uint32_t cnt = add_sat(g.OvAmp_RecovTm), cap = add_sat(sec0_tm);
  g.OvAmp_RecovTm = cnt < cap ? cnt : cap;
}

void sec4_limits(QtxGriMngWork& g, const QtxParameters& p) {
  g.OvAmp_AmpMaxNom = g.OvAmp_AmpPsDMaxNom = g.OvAmp_AmpPsQMaxNom = p.GriForm_OvAmp_AmpMaxNomSec4;
  g.OvAmp_AmpMaxNomInit = p.GriForm_Frt_AMaxNomInit;
}

void enter_warm(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code) {
  enter_idle(g, p, kWarm, 3, 20, 1, 1, 0, p.GriForm_OvAmp_AmpMaxNomInit, code);
  g.OvAmp_TransSub = kWarmMid;
}

// Section 4 after the overload sections (A and B cleared) or, from the
// virtual-impedance state of Warm, its transient form (A and B kept).
void enter_sec4(QtxGriMngWork& g, const QtxParameters& p, uint8_t state, uint16_t* code) {
  g.OvAmp_ChartState = state;
  g.OvAmp_StateTm = 0;
  g.OvAmp_SecNum = 1;
  *code = state == kSec4 ? 34 : 24;
  if (state == kSec4) {
    g.OvAmp_OvLdSel = 0;
    g.OvAmp_NormalLim = 0;
  }
  sec4_limits(g, p);
}

}  // namespace

void QTX_GriFormOvAmpSec(const uint8_t* virt_imp_ena, const uint8_t* ac_ctl_ena, const uint8_t* virt_imp_act_prev,
                         uint16_t* code, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const bool ac = *ac_ctl_ena == 1;
  g.OvAmp_SecNum = 2;
  *code = 30;
  if (to_virt_imp(virt_imp_ena, virt_imp_act_prev, g.OvAmp_ReadySub, kReadyVirtImp, 31, code, g, p)) return;
  if (ac && (g.OvAmp_Sec2Ovr == 1 || g.OvAmp_AmpDQOvr == 1 || g.OvAmp_Sec3Ovr == 1)) {
    const bool sec2 = g.OvAmp_Sec2Ovr == 1;
    g.OvAmp_ReadySub = 0;
    enter_held(g, sec2 ? kSec2 : kSec3, code, sec2 ? 32 : 33);
    section_limits(g, p, sec2 ? 2 : 3);
    return;
  }
  if (ac && g.OvAmp_Sec4ObsOvr == 1) {
    g.OvAmp_ReadySub = 0;
    enter_held(g, kSec4, code, 34);
    enter_sec4(g, p, kSec4, code);
    return;
  }
  if ((g.OvAmp_Sec1Sel == 0) == ac) {
    // The handling changed: Ready again with the other set of limits.
    enter_ready(g, p, *ac_ctl_ena, code);
    return;
  }
  const float tmp = g.OvAmp_TmpFil;
  const float tn = p.GriForm_OvAmp_TmpLimNormal;
  if (g.OvAmp_ReadySub == kReadyWarm) {
    if (tn > tmp) {
      g.OvAmp_ReadySub = kReadyCool;
    } else if (g.OvAmp_StateTm >= p.GriForm_OvAmp_NormalModHysTm) {
      g.OvAmp_ReadySub = 0;
      return_to_base(g, p, code);
    }
  } else if (tmp >= tn) {
    g.OvAmp_ReadySub = kReadyWarm;
    g.OvAmp_StateTm = 0;
  }
}

void QTX_GriFormOvAmpLim(const uint8_t* virt_imp_ena, const uint8_t* ac_ctl_ena, const uint8_t* virt_imp_act_prev,
                         uint16_t* code, QtxT1Step& t) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  g.OvAmp_SecNum = 3;
  *code = 20;
  if (to_virt_imp(virt_imp_ena, virt_imp_act_prev, g.OvAmp_TransSub, kWarmVirtImp, 21, code, g, p)) return;
  const uint32_t sec0_tm = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec0Tm);
  count_recov(g, sec0_tm);
  const float tmp = g.OvAmp_TmpFil;
  const float tn = p.GriForm_OvAmp_TmpLimNormal;
  const float tt = p.GriForm_OvAmp_TmpLimTrans;
  switch (g.OvAmp_TransSub) {
    case kWarmHot:
      if (tt > tmp) {
        g.OvAmp_TransSub = kWarmMid;
      } else if (g.OvAmp_StateTm >= kHotDebounce) {
        g.OvAmp_TransSub = 0;
        return_to_base(g, p, code);
      }
      break;
    case kWarmCool:
      if (tmp >= tn) {
        g.OvAmp_TransSub = kWarmMid;
      } else if (g.OvAmp_StateTm >= kCoolDebounce && g.OvAmp_RecovTm >= sec0_tm) {
        g.OvAmp_TransSub = 0;
        enter_ready(g, p, *ac_ctl_ena, code);
      }
      break;
    default:  // between the limits, and a sub-state it does not know
      if (tmp >= tt) {
        g.OvAmp_TransSub = kWarmHot;
        g.OvAmp_StateTm = 0;
      } else if (tn > tmp) {
        g.OvAmp_TransSub = kWarmCool;
        g.OvAmp_StateTm = 0;
      }
      break;
  }
}

namespace {

// Base: the continuous limits; its sub-states cool (1), warm (2) and hot
// (3) debounce the temperature.
void base_step(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code) {
  g.OvAmp_SecNum = 1;
  *code = 10;
  g.OvAmp_NormalFlg = 1;
  const uint32_t sec0_tm = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec0Tm);
  count_recov(g, sec0_tm);
  const float tmp = g.OvAmp_TmpFil;
  const float tn = p.GriForm_OvAmp_TmpLimNormal;
  const float tt = p.GriForm_OvAmp_TmpLimTrans;
  const bool recovered = g.OvAmp_RecovTm >= sec0_tm;
  switch (g.OvAmp_NormalSub) {
    case kBaseCool:
      if (tmp < tn && g.OvAmp_StateTm >= kCoolDebounce && recovered) {
        g.OvAmp_NormalSub = 0;
        enter_ready(g, p, static_cast<uint8_t>(p.GriForm_OvAmpAcCtlEna == 1 ? 1 : 0), code);
      } else if (tmp >= tn) {
        g.OvAmp_NormalSub = kBaseWarm;
        g.OvAmp_StateTm = 0;
      }
      break;
    case kBaseWarm:
      if (g.OvAmp_StateTm >= kCoolDebounce && tmp < tt) {
        g.OvAmp_NormalSub = 0;
        enter_warm(g, p, code);
      } else if (tmp >= tt) {
        g.OvAmp_NormalSub = kBaseHot;
      } else if (tmp < tn && recovered) {
        g.OvAmp_NormalSub = kBaseCool;
        g.OvAmp_StateTm = 0;
      }
      break;
    default:  // hot, and a sub-state it does not know
      if (tmp < tt) {
        g.OvAmp_NormalSub = kBaseWarm;
        g.OvAmp_StateTm = 0;
      }
      break;
  }
}

// A section state: its code, then the next section's entry when go.
void sec_step(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code, uint16_t c, bool go, uint8_t next,
              uint16_t next_code, int next_sec) {
  *code = c;
  g.OvAmp_NormalFlg = 0;
  if (!go) return;
  enter_held(g, next, code, next_code);
  section_limits(g, p, next_sec);
}

void enter_base_after_sec4(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code) {
  return_to_base(g, p, code);
  g.OvAmp_RecovTm = 0;
}

}  // namespace

void QTX_GriFormOvAmpChart(uint8_t frt_latch, const uint8_t* virt_imp_act_prev, QtxT1Step& t, uint8_t& entered) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  uint16_t* code = &g.OvAmp_StatusCode;
  if (!entered) {
    entered = 1;
    const uint32_t sec0_tm = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec0Tm);
    g.OvAmp_RecovTm = sec0_tm > kFirstRecovOfs ? sec0_tm - kFirstRecovOfs : 0;
    return_to_base(g, p, code);
    return;
  }
  const uint8_t vi_ena = p.GriForm_OvAmpVirtImpEna == 1 ? 1 : 0;
  const uint8_t ac_ena = p.GriForm_OvAmpAcCtlEna == 1 ? 1 : 0;
  const uint32_t tm = g.OvAmp_StateTm;
  const uint32_t sec1 = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec1Tm);
  const uint32_t sec2 = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec2Tm);
  const uint32_t sec3 = static_cast<uint32_t>(p.GriForm_OvAmp_AmpMaxNomSec3Tm);
  switch (g.OvAmp_ChartState) {
    case kBase:
      base_step(g, p, code);
      break;
    case kReady:
      QTX_GriFormOvAmpSec(&vi_ena, &ac_ena, virt_imp_act_prev, code, t);
      break;
    case kWarm:
      QTX_GriFormOvAmpLim(&vi_ena, &ac_ena, virt_imp_act_prev, code, t);
      break;
    case kReadyVirtImp:
      sec_step(g, p, code, 31, g.OvAmp_Sec2Ovr == 1 || tm >= sec1, kSec2, 32, 2);
      break;
    case kWarmVirtImp:
      *code = 21;
      g.OvAmp_NormalFlg = 0;
      if (tm >= sec1) enter_sec4(g, p, kSec4Trans, code);
      break;
    case kSec2:
      sec_step(g, p, code, 32, g.OvAmp_Sec3Ovr == 1 || tm >= sec2, kSec3, 33, 3);
      break;
    case kSec3:
      *code = 33;
      g.OvAmp_NormalFlg = 0;
      if (g.OvAmp_Sec4ObsOvr == 1 || tm >= sec3) enter_sec4(g, p, kSec4, code);
      break;
    case kSec4:
    case kSec4Trans: {
      const bool trans = g.OvAmp_ChartState == kSec4Trans;
      const uint32_t end = static_cast<uint32_t>(trans ? p.GriForm_OvAmp_AmpMaxNomSec4TransTm
                                                       : p.GriForm_OvAmp_AmpMaxNomSec4Tm);
      g.OvAmp_SecNum = 1;
      *code = trans ? 24 : 34;
      g.OvAmp_NormalFlg = 0;
      if (tm >= std::min(kSec4BackTm, end)) {
        if (trans) g.OvAmp_OvLdSel = 0;
        g.OvAmp_NormalLim = 1;
      }
      if (tm >= end && frt_latch == 0) enter_base_after_sec4(g, p, code);
      break;
    }
    default:  // a state it does not know: Base afresh
      return_to_base(g, p, code);
      break;
  }
}

}  // namespace korva
