// The reactive-power functions of the grid-management step: the rating in
// force, the reactive-power limit chart and the command-mode set-point;
// then (after the volt-var, voltage-loop, power-factor and Q(P) functions)
// the selection of the function's set-point, its voltage-range limitation
// and the bounds that give VArSpt_Tot, and the tan phi limit.
#include <algorithm>
#include <cmath>
#include <cstddef>

#include "controllers/qtx/grid_management/grid_management.hpp"
#include "controllers/qtx/parameter_sets/qtx_enums.hpp"
#include "controllers/qtx/task3/coef_primitives.hpp"

namespace korva {

namespace {

// Forms the total reactive-power set-point and the tan phi limit from the command, the active
// control function and the limits in force. QTX_ReactivePower takes a copy of the stored state,
// passes it through the stages in order and writes it back; the rating comes first because the
// command stage and the final bounds use it, and the selection comes last because it adds up the
// other results. QTX_VArClosing then stores the values that the next step starts from. Several
// ramps stand still without it, so both calls are needed in each step, in this order.
constexpr float kTs = 0.001f;
constexpr int32_t kSptLimChartMod = 2;   // setting without a key; 1 switches the limit charts off
constexpr float kVArLimMax = 100.0f;     // setting without a key
constexpr uint32_t kVArLimHoldTm = 5000; // steps of command and power of opposite signs
constexpr float kVArLimFree = 10000.0f;  // the limits while the chart is off
// The voltage-range limitation: settings without keys (their defaults).
constexpr int32_t kVArLimVol_Ena = 0;
constexpr int32_t kVArLimVol_VArRefMod = 1;
constexpr float kVArLimVol_Vol[4] = {0.94f, 0.96f, 1.04f, 1.06f};
// Paired with kVArLimVol_Vol: +33 percent at 0.94, zero at 0.96 and 1.04, -33 percent at 1.06. The
// outer entries also serve as the final clamp in QTX_VArSptSel.
constexpr float kVArLimVol_VAr[4] = {33.0f, 0.0f, 0.0f, -33.0f};  // percent
constexpr int32_t kVArLimVol_VArFilEna = 1;
constexpr int32_t kVArLimVol_VArGraEna = 2;
constexpr int32_t kVArLimVol_VArDynEna = 2;
constexpr float kVArLimVol_VArFilTm = 10.0f;
constexpr float kVArLimVol_VArGraPos = 1200.0f;  // percent of VArRtg per second
constexpr float kVArLimVol_VArGraNeg = 1200.0f;

// x limited to [lo, hi], the upper bound tested first.
float clampf(float x, float lo, float hi) { return std::max(std::min(x, hi), lo); }

// One step of a slew limiter from ref toward target.
float slew(float ref, float target, float rise, float fall, double rise_on, double fall_on) {
  // fall is a negative step, and an enable of 0 lifts the limit in that direction. From 0 toward
  // 50 with a rise of 2 the result is 2; with the rise disabled it is 50 at once.
  float d = target - ref;
  if (rise_on != 0.0 && d > rise)
    d = rise;
  else if (fall_on != 0.0 && d < fall)
    d = fall;
  return ref + d;
}

}  // namespace

// Copies the coefficients that task 3 has prepared into x and forms the few it does not supply.
// The values are taken by copy, so a change made by task 3 has no effect here until the next call.
void QTX_VArCoef(QtxT1Step& t, QtxGriMngVArExt& x) {
  const QtxParameters& p = t.p;
  const QtxInstanceBlock* b = t.b;
  // Task 3's values: the limits and the command-mode stages, the volt-var
  // characteristic, the voltage loop's gains, the power-factor curve and
  // the Q(P) stage.
  const QtxT3Pwr pw = qtx_t3coef_get<QtxT3Pwr>(b, offsetof(QtxTask3CoefExt, Pwr));
  const QtxT3VAr va = qtx_t3coef_get<QtxT3VAr>(b, offsetof(QtxTask3CoefExt, VAr));
  const QtxT3ToT1 k = qtx_rec_field_get<QtxTask3Work, QtxT3ToT1>(b, offsetof(QtxTask3Work, ToT1));
  x.VArLim_FreeHi = pw.VArSptMax;
  x.VArLim_FreeLo = pw.VArSptMin;
  x.VArLim_RtgNorm = pw.VArRtgLim;
  x.VArLim_RtgQoD = pw.VArRtgQoDLim;
  x.VArLim_RtgStep = va.VArStpMax;
  x.VArLim_RisStep = va.VArGraPos;
  x.VArLim_FalStep = va.VArGraNeg;
  x.VArLim_RisEna = va.VArGraPosEna;
  x.VArLim_FalEna = va.VArGraNegEna;
  x.VArLim_Init = va.VArGraStrVal;
  x.VArSpt_GraScale = va.VARtgStp;
  x.VArSpt_FilCoef = va.VArFilCoef;
  for (int i = 0; i < 7; ++i) {
    x.VArCtlVol_CrvVolBase[i] = k.VArCtlVol_CrvVolBase[i];
    x.VArCtlVol_CrvVAr[i] = k.VArCtlVol_CrvVAr[i];
  }
  x.VArCtlVol_VArRef = k.VArCtlVol_VArRef;
  x.VArCtlVol_FilCoef = k.VArCtlVol_FilCoef;
  x.VArCtlVol_FilInit = va.VArCtlVol_VArSptFilIni;
  x.VArCtlVol_RisStep = k.VArCtlVol_RisStep;
  x.VArCtlVol_FalStep = k.VArCtlVol_FalStep;
  x.VArCtlVol_RisEna = va.VArCtlVol_GraEnaPos;
  x.VArCtlVol_FalEna = va.VArCtlVol_GraEnaNeg;
  x.VArCtlVol_GraInit = va.VArCtlVol_GraIni;
  x.VArCtlVol_VolNomCoef = k.VArCtlVol_VolNomCoef;
  x.VArCtlVol_VolNomInit = k.VArCtlVol_VolNomInit;
  x.VArCtlVol_VolHiLim = k.VArCtlVol_VolHiLim;
  x.VArCtlVol_VolLoLim = k.VArCtlVol_VolLoLim;
  x.VArCtlVolPI_Kp = va.VArCtlVol_VolNomGain[0];
  x.VArCtlVolPI_KiTs = va.VArCtlVol_VolNomGain[1];
  x.VArCtlVolPI_AwGain = va.VArCtlVol_VolNomGain[2];
  x.VArCtlVolPI_SptCoef = va.VArCtlVol_VolNomGain[3];
  for (int i = 0; i < 5; ++i) {
    // The arrays are read one element at a time by byte offset, which relies on the entries being
    // consecutive 4-byte floats.
    x.PFCtlW_CrvW[i] = qtx_rec_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, PFCtlW_CrvW) + 4 * i);
    x.PFCtlW_CrvPF[i] = qtx_rec_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, PFCtlW_CrvPF) + 4 * i);
  }
  x.PFCtlW_FilCoef = qtx_rec_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, PFCtlW_FilCoef));
  x.PFCtlW_FilInit = qtx_rec_field_get<QtxTask3Work, float>(b, offsetof(QtxTask3Work, PFCtlW_FilIni));
  x.VArCtlW_FilCoef = pw.VArCtlW_VArFilCoef;
  x.VArCtlW_RisStep = pw.VArCtlW_VArGraPosStp;
  x.VArCtlW_FalStep = pw.VArCtlW_VArGraNegStp;
  // What task 3 does not form: the chart's limit, the voltage-range
  // limitation's stage and the tan phi limit's steps.
  x.VArLim_Max = std::min(p.VArRtg, kVArLimMax);
  float z1 = 0.0f, z2 = 0.0f;
  // z1 and z2 only receive outputs that this caller does not use.
  QTX_FilGraCoef(&x.VArLimVol_FilCoef, &z1, &x.VArLimVol_RisStep, &x.VArLimVol_FalStep, &z2, kTs,
                 kVArLimVol_VArGraPos, kVArLimVol_VArGraNeg, p.VArRtg, kVArLimVol_VArFilTm);
  // Half of VARtg per second: for VARtg = 3000 the step is 1.5, and going from 0 to the full value
  // takes 2000 steps.
  x.VArTanPhi_RisStep = 0.5f * p.VARtg * kTs;
  x.VArTanPhi_FalStep = -x.VArTanPhi_RisStep;
}

// Runs once per stored record. The First flags make each filter and ramp begin at its start value
// instead of a stored previous one, and the limits begin wide open.
void QTX_VArStart(QtxGriMngVArExt& x) {
  if (x.Started) return;
  x.Started = 1;
  x.VArLim_RtgFirst = 1;
  x.VArLim_Hi = kVArLimFree;
  x.VArLim_Lo = -kVArLimFree;
  x.VArLim_HiFirst = x.VArLim_LoFirst = 1;
  x.VArSpt_FilFirst = x.VArSpt_GraFirst = 1;
  x.VArCtlVol_VArSpt = 1.0f;
  x.VArCtlVol_VolNomFirst = x.VArCtlVol_VArSptFilFirst = x.VArCtlVol_VArSptFirst = 1;
  x.VArCtlVolPI_SptFirst = 1;
  x.VArCtlVolPI_OutLim = 1.0f;
  x.VArCtlVolPI_VArSpt = 1.0f;
  x.PFCtlW_PF = 1.0f;
  x.PFCtlW_FilFirst = 1;
  x.VArTanPhi_First = 1;
}

// Moves the rating in force toward the selected one by at most VArLim_RtgStep, so that switching
// between the two ratings does not make the bounds jump. The starting point is VArLim_RtgPrev,
// which QTX_VArClosing updates.
void QTX_VArRtgAct(QtxT1Step& t, QtxGriMngVArExt& x) {
  const float target = t.g.GriMng_VArRtgQoDSel != 1 ? x.VArLim_RtgNorm : x.VArLim_RtgQoD;
  const float prev = x.VArLim_RtgFirst ? t.p.VArRtg : x.VArLim_RtgPrev;
  x.VArLim_RtgAct = prev + clampf(target - prev, -x.VArLim_RtgStep, x.VArLim_RtgStep);
}

// Tightens one limit when command and measured power have had opposite signs for kVArLimHoldTm
// steps. With m = 100, a command of -300 and a measured +50, the upper limit is ramped to 100
// after the hold time; the lower side mirrors this. Switching the chart off opens both limits at
// once, without a ramp.
void QTX_VArLimChart(QtxT1Step& t, QtxGriMngVArExt& x) {
  enum : uint8_t { kLower = 1, kUpper = 2, kFree = 3 };
  enum : uint8_t { kWatch = 1, kDelayUpper = 2, kDelayLower = 3 };
  if (!(t.g.GriMng_SptLimChartEna != 0 && kSptLimChartMod != 1)) {
    if (x.VArLimChart_Init == 1) {
      x.VArLim_Hi = kVArLimFree;
      x.VArLim_Lo = -kVArLimFree;
      x.VArLimChart_Init = 0;
    }
    return;
  }
  if (x.VArLimChart_Init == 0) {
    x.VArLim_HiFirst = x.VArLim_LoFirst = 1;
    x.VArLim_HiPrev = x.VArLim_LoPrev = 0.0f;
    x.VArLimChart_Sub = 0;
    x.VArLimChart_Tmr = 0;
    x.VArLimChart_Active = 0;
    x.VArLimChart_State = 0;
    x.VArLimChart_Init = 1;
  }
  if (x.VArLimChart_Tmr != 4294967295u) ++x.VArLimChart_Tmr;
  const float m = x.VArLim_Max, c = qtx_get<float>(t.b, kCmd_VArSpt), q = t.g.GriMng_VArMeas;
  // Each step starts from the free limits and a state replaces at most one of them, so returning
  // to kFree needs no further reset.
  float hi = x.VArLim_FreeHi, lo = x.VArLim_FreeLo;
  auto to_free = [&] {
    x.VArLimChart_State = kFree;
    x.VArLimChart_Sub = kWatch;
  };
  if (!x.VArLimChart_Active) {
    x.VArLimChart_Active = 1;
    to_free();
  } else if (x.VArLimChart_State == kLower) {
    if (m >= c || q > 10.0f)
      to_free();
    else
      lo = -m;
  } else if (x.VArLimChart_State == kUpper) {
    // Left when the command is back within the limit or the measured power is clearly on the
    // commanded side. The margin of 10 keeps a value hovering around zero from ending the state.
    if (c >= -m || q < -10.0f)
      to_free();
    else
      hi = m;
  } else {
    switch (x.VArLimChart_Sub) {
      case kWatch:
        if (c < -m && q > 0.0f) {
          x.VArLimChart_Sub = kDelayUpper;
          x.VArLimChart_Tmr = 0;
        } else if (c > m && q < 0.0f) {
          x.VArLimChart_Sub = kDelayLower;
          x.VArLimChart_Tmr = 0;
        }
        break;
      case kDelayUpper:
        // The timer is tested first, so in the step where it runs out the limit is applied even if
        // the condition has just ended.
        if (x.VArLimChart_Tmr >= kVArLimHoldTm) {
          x.VArLimChart_Sub = 0;
          x.VArLimChart_State = kUpper;
          hi = m;
        } else if (c >= -m || q < 0.0f) {
          x.VArLimChart_Sub = kWatch;
        }
        break;
      case kDelayLower:
        if (x.VArLimChart_Tmr >= kVArLimHoldTm) {
          x.VArLimChart_Sub = 0;
          x.VArLimChart_State = kLower;
          lo = -m;
        } else if (c <= m || q > 0.0f) {
          x.VArLimChart_Sub = kWatch;
        }
        break;
      default:
        break;
    }
  }
  // The first active step ramps from VArLim_Init; after that each limit continues from its own
  // last value, so changes of state reach the set-point gradually.
  const float hr = x.VArLim_HiFirst ? x.VArLim_Init : x.VArLim_HiPrev;
  const float lr = x.VArLim_LoFirst ? x.VArLim_Init : x.VArLim_LoPrev;
  x.VArLim_Hi = slew(hr, hi, x.VArLim_RisStep, x.VArLim_FalStep, x.VArLim_RisEna, x.VArLim_FalEna);
  x.VArLim_Lo = slew(lr, lo, x.VArLim_RisStep, x.VArLim_FalStep, x.VArLim_RisEna, x.VArLim_FalEna);
  x.VArLim_HiFirst = x.VArLim_LoFirst = 0;
  x.VArLim_HiPrev = x.VArLim_Hi;
  x.VArLim_LoPrev = x.VArLim_Lo;
}

// Forms the commanded set-point, bounds it by the rating in force and passes it through an
// optional filter and an optional ramp. Each stage has an Act flag that is cleared when the stage
// is off, so that switching it on again starts it afresh.
void QTX_VArSptCmd(QtxT1Step& t, QtxGriMngVArExt& x) {
  const QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  const uint16_t feed = g.GriMngOut.GriMng_FeedMod;
  const float step = qtx_get<float>(t.b, kCmd_VArGra) * x.VArSpt_GraScale;
  switch (static_cast<int32_t>(g.GriMngOut.VArOpModAct)) {
    case VAR_MOD_CNST: x.VArSpt_Raw = g.GriMngOut.GriMng_VArSpt; break;
    case VAR_MOD_PF_CNST:
      // Reactive power from active power and power factor: 2000 at 0.95 gives about 657, and -0.95
      // gives the same with a minus sign. The clamp keeps acos within its domain.
      x.VArSpt_Raw = std::fabs(g.GriMng_WMeas) * std::tan(std::acos(clampf(g.GriMng_PFSpt, -1.0f, 1.0f)));
      break;
    default: x.VArSpt_Raw = 0.0f; break;
  }
  if (feed > 0) {
    x.VArSpt_Act = 1;
    float sat = clampf(x.VArSpt_Raw, -x.VArLim_RtgAct, x.VArLim_RtgAct);
    // Unless the feed mode is 3, filter and ramp start at the measured reactive power, so that
    // switching on does not cause a jump.
    const float start = feed != 3 ? g.GriMng_VArMeas : sat;
    if (p.VArFilMod == SWITCH_STT_ENABLE) {
      if (!x.VArSpt_FilAct) {
        x.VArSpt_FilFirst = 1;
        x.VArSpt_FilState = 0.0f;
        x.VArSpt_FilAct = 1;
      }
      // The output is the state from before the update, so a new set-point passes the filter one
      // step later.
      x.VArSpt_FilOut = x.VArSpt_FilFirst ? start : x.VArSpt_FilState;
      x.VArSpt_FilFirst = 0;
      x.VArSpt_FilState = x.VArSpt_FilOut + (sat - x.VArSpt_FilOut) * x.VArSpt_FilCoef;
      sat = x.VArSpt_FilOut;
    } else {
      x.VArSpt_FilAct = 0;
    }
    if (p.VArGraMod == SWITCH_STT_ENABLE) {
      if (!x.VArSpt_GraAct) {
        x.VArSpt_GraFirst = 1;
        x.VArSpt_GraPrev = 0.0f;
        x.VArSpt_GraAct = 1;
      }
      const float prev = x.VArSpt_GraFirst ? start : x.VArSpt_GraPrev;
      x.VArSpt_GraOut = prev + clampf(sat - prev, -step, step);
      x.VArSpt_GraFirst = 0;
      x.VArSpt_GraPrev = x.VArSpt_Out = x.VArSpt_GraOut;
    } else {
      if (x.VArSpt_GraAct) {
        x.VArSpt_GraOut = 0.0f;
        x.VArSpt_GraAct = 0;
      }
      x.VArSpt_Out = sat;
    }
  } else if (x.VArSpt_Act) {
    // With feed mode 0 the output is cleared once, and both stages are marked inactive so that the
    // next start does not resume from old values.
    x.VArSpt_FilAct = 0;
    if (x.VArSpt_GraAct) {
      x.VArSpt_GraOut = 0.0f;
      x.VArSpt_GraAct = 0;
    }
    x.VArSpt_Out = 0.0f;
    x.VArSpt_Act = 0;
  }
}

// Adds the result of the active function to the command, then applies the bounds that give
// VArSpt_Tot. It reads what the earlier stages left in x and so has to follow them.
void QTX_VArSptSel(QtxT1Step& t, QtxGriMngVArExt& x) {
  QtxGriMngWork& g = t.g;
  const QtxParameters& p = t.p;
  switch (static_cast<int32_t>(g.GriMngOut.InvVArModAct)) {
    case GRIMNG_INVVARMOD_VARCTLVOL: x.VArFct_VArSpt = x.VArCtlVol_VArSpt; break;
    case GRIMNG_INVVARMOD_VARCTLVOLPI: x.VArFct_VArSpt = x.VArCtlVolPI_VArSpt; break;
    case GRIMNG_INVVARMOD_PFCTLW: x.VArFct_VArSpt = x.PFCtlW_VArSpt; break;
    case 4: x.VArFct_VArSpt = x.VArCtlW_VArSpt; break;  // Q(P): a code the key does not name
    default: x.VArFct_VArSpt = 0.0f; break;
  }
  const float q = x.VArSpt_Out + x.VArFct_VArSpt;
  // The voltage-range limitation, formed in every step.
  float base = kVArLimVol_VArRefMod == 1 ? p.VArRtg : p.WRtg;
  // Keeps the division finite for a rating of zero; written as a negation, it catches NaN too.
  if (!(base > 1.0f)) base = 1.0f;
  const float qn = q / base;
  const float uu[3] = {g.Snap.PllInvOut.VolMagNom, g.Snap.PllInvOut.VolMagNom, g.Snap.PllInvOut.VolMagNom};
  const float u = QTX_Vol3Sel(uu, 1.0f, 0);
  const float xs_hi[2] = {kVArLimVol_Vol[2], kVArLimVol_Vol[3]};
  const float ys_hi[2] = {0.01f * kVArLimVol_VAr[2], 0.01f * kVArLimVol_VAr[3]};
  const float hi = QTX_Line2Pt(u, xs_hi, ys_hi);
  float r;
  // The high-voltage line is tested first and the low-voltage line only if it does not bind.
  if (hi < qn) {
    r = hi;
  } else {
    const float xs_lo[2] = {kVArLimVol_Vol[0], kVArLimVol_Vol[1]};
    const float ys_lo[2] = {0.01f * kVArLimVol_VAr[0], 0.01f * kVArLimVol_VAr[1]};
    const float lo = QTX_Line2Pt(u, xs_lo, ys_lo);
    r = qn < lo ? lo : qn;
  }
  r = clampf(r, 0.01f * kVArLimVol_VAr[3], 0.01f * kVArLimVol_VAr[0]);
  const float wmin = QTX_WMinCmd(t.b), qmin = qtx_get<float>(t.b, kCmd_956);
  float q2 = QTX_VArQuadScale(r, g.GriMng_WMeas, wmin, p.WRtg, p.VArRtg, p.VArRtg, qmin, qmin, kVArLimVol_VArRefMod);
  q2 = clampf(q2, qmin, p.VArRtg);
  // The filter state is kept outside x, so it is fetched and put back separately.
  QtxVArFilGraState fs = qtx_work_get<QtxVArFilGraState>(t.b, kW_VArFilGraW);
  x.VArLimVol_VArSpt = QTX_VArFilGra(x.VArLimVol_FilCoef, x.VArLimVol_RisStep, x.VArLimVol_FalStep,
                                     x.VArLimVol_Start, x.VAr_RunCond, q2, &fs, kVArLimVol_VArFilEna,
                                     kVArLimVol_VArGraEna, kVArLimVol_VArDynEna, 1);
  qtx_work_put(t.b, kW_VArFilGraW, fs);
  // With kVArLimVol_Ena at 0 the limited value is formed, keeping its filter running, but q itself
  // goes on.
  float s = (kVArLimVol_Ena == 1 ? x.VArLimVol_VArSpt : q) + x.VArSpt_DcAdd;
  const float hi_lim = std::min(x.VArLim_Hi, x.VArLim_RtgAct);
  if (s > hi_lim) s = hi_lim;
  // The lower bound is applied last and so wins if the two ever cross.
  g.VArSpt_Tot = std::max(s, std::max(-x.VArLim_RtgAct, x.VArLim_Lo));
  // The tan phi limit.
  const float prev = x.VArTanPhi_First ? 0.0f : x.VArTanPhi_Prev;
  // The limit normally follows the measured active power: 1500 with a tan phi of 0.5 allows 750.
  // With the rating selected, or a setting of 100 or more, it no longer depends on the power being
  // fed.
  const float tb = (g.GriMng_TanPhiRtgSel != 0 || p.GriMng_TanPhiLim >= 100.0f) ? x.VArLim_RtgAct : g.GriMng_WMeas;
  const float tt = std::min(std::fabs(tb) * p.GriMng_TanPhiLim, x.VArLim_RtgAct);
  float d = tt - prev;
  if (d > x.VArTanPhi_RisStep) d = x.VArTanPhi_RisStep;
  if (d < x.VArTanPhi_FalStep) d = x.VArTanPhi_FalStep;
  g.VArTanPhi_Lim = prev + d;
}

void QTX_ReactivePower(QtxT1Step& t, bool sub100, QtxGriMngOvAmpExt& ov) {
  QtxGriMngVArExt x = qtx_gmvar_get(t.b);
  const bool first = !x.Started;
  QTX_VArStart(x);
  // The first call forms the coefficients regardless of sub100; the stages below would otherwise
  // run on values that were never set.
  if (sub100 || first) QTX_VArCoef(t, x);
  x.VAr_RunCond = QTX_FrtQuiet(qtx_rec_get<QtxGriMngWSpt>(t.b));
  QTX_VArRtgAct(t, x);
  QTX_VArLimChart(t, x);
  QTX_VArSptCmd(t, x);
  QTX_VArCtlVol(t, x);
  QTX_VArCtlVolPI(t, x);
  QTX_PFCtlW(t, x);
  QTX_VArCtlW(t, x, ov.VArCtlW_Crv);
  QTX_VArSptSel(t, x);
  qtx_gmvar_put(t.b, x);
}

// Saves this step's results as the next step's starting points, so it has to run after
// QTX_ReactivePower. The measured reactive power becomes the start value of two filter stages, and
// VArSpt_DcAdd read here takes effect in the next step.
void QTX_VArClosing(QtxT1Step& t) {
  QtxGriMngVArExt x = qtx_gmvar_get(t.b);
  x.VArLim_RtgPrev = x.VArLim_RtgAct;
  x.VArLim_RtgFirst = 0;
  x.VArLimVol_Start = x.VArCtlW_Start = t.g.GriMng_VArMeas;
  for (std::size_t off : {kW_VArFilGraVAr, kW_VArFilGraW}) {
    QtxVArFilGraState fs = qtx_work_get<QtxVArFilGraState>(t.b, off);
    QTX_VArFilGra_Update(x.VAr_RunCond, &fs);
    qtx_work_put(t.b, off, fs);
  }
  x.VArSpt_DcAdd = qtx_fastpub_get(t.b).VArSpt_DcAdd;
  x.VArTanPhi_Prev = t.g.VArTanPhi_Lim;
  x.VArTanPhi_First = 0;
  qtx_gmvar_put(t.b, x);
}

}  // namespace korva
