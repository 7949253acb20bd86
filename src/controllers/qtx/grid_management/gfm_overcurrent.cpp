// The grid-forming overcurrent chart's states Ready (overload capability
// offered, the section-1 limits) and Warm (the temperature between its two
// limits): the overload sections, the virtual-impedance states, the
// temperature debounce and the recovery count at the continuous limit.
// The task step runs the chart's other states.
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
  kWarm = 9
};
enum : uint8_t { kReadyWarm = 1, kReadyCool = 2 };
enum : uint8_t { kWarmHot = 1, kWarmCool = 2, kWarmMid = 3 };
enum : uint8_t { kBaseHot = 3 };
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

void enter_ready(QtxGriMngWork& g, const QtxParameters& p, uint8_t ac_ena, uint16_t* code) {
  g.OvAmp_ChartState = kReady;
  const bool sec1 = ac_ena == 1;
  section_limits(g, p, sec1 ? 1 : 0);
  g.OvAmp_Sec1Sel = sec1 ? 1 : 0;
  g.OvAmp_SecNum = 2;
  *code = 30;
  g.OvAmp_OvLdSel = 1;
  g.OvAmp_NormalLim = 0;
  g.OvAmp_AmpMaxNomInit = p.GriForm_OvAmp_AmpMaxNomInit;
  g.OvAmp_ReadySub = kReadyCool;
}

void return_to_base(QtxGriMngWork& g, const QtxParameters& p, uint16_t* code) {
  g.OvAmp_ChartState = kBase;
  g.OvAmp_SecNum = 1;
  *code = 10;
  g.OvAmp_NormalFlg = 1;
  g.OvAmp_OvLdSel = 0;
  g.OvAmp_NormalLim = 1;
  section_limits(g, p, 0);
  g.OvAmp_AmpMaxNomInit = p.GriForm_Frt_AMaxNomInit;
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
    g.OvAmp_SecNum = 1;
    g.OvAmp_OvLdSel = 0;
    g.OvAmp_AmpMaxNom = g.OvAmp_AmpPsDMaxNom = g.OvAmp_AmpPsQMaxNom = p.GriForm_OvAmp_AmpMaxNomSec4;
    g.OvAmp_AmpMaxNomInit = p.GriForm_Frt_AMaxNomInit;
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
  const uint32_t cnt = add_sat(g.OvAmp_RecovTm), cap = add_sat(sec0_tm);
  g.OvAmp_RecovTm = cnt < cap ? cnt : cap;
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

}  // namespace korva
