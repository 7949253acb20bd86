// Pieces shared by the reactive-power chain of the Mardo model: the choice of
// the reactive-power controller's parameter set, the controller-active
// condition, the first-order filter state and the ten-point curves.
#pragma once

#include <cmath>
#include <cstdint>

#include "controllers/mardo/frame/mardo_params.hpp"
#include "controllers/mardo/model/mardo_signals.hpp"
#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

// Record offset of the chosen reactive-power controller set (PwrRtCtrl2 keys
// stand 16 records after those of PwrRtCtrl, in the same order).
inline int mrd_PwrRtSetOffset(const MardoParameters* P) {
  return mrd_SecondSet(P->i(kP_GridService_PwrRtCtrlParamMode), P->i(kP_Dispatch_GridOpCmdQTS)) != 0
             ? kP_PwrRtCtrl2_CtrlKi - kP_PwrRtCtrl_CtrlKi
             : 0;
}

// The reactive-power controller is on: the chosen set's Ena, off in plant
// state 3 in voltage-control mode, and only in the states its SysStateMode
// admits.
inline bool mrd_PwrRtCtrlOn(const MardoParameters* P, std::int32_t vtgCtrlMode, std::int32_t plantState) {
  const int o = mrd_PwrRtSetOffset(P);
  if (P->i(kP_PwrRtCtrl_Ena + o) == 0) return false;
  if (plantState == 3 && vtgCtrlMode != 0) return false;
  return mrd_SysStateAdmits(P->i(kP_PwrRtCtrl_SysStateMode + o), plantState);
}

// State of one first-order filter with restart.
struct MrdFilterState {
  float Out;
  float Mem;
  std::uint8_t Reset;
  std::uint8_t On;
};

inline void mrd_FilterInit(MrdFilterState& f) {
  f.Reset = 1;
  f.Mem = 0.0f;
}

// The filter on u with time constant tau (0 while hold is set); its output,
// or u when it is off.
inline float mrd_FilterRun(MrdFilterState& f, float u, float tau, bool hold, float Ts) {
  if (hold) tau = 0.0f;
  if (mrd_Filter(u, tau, Ts, f.Out, f.Mem, f.Reset, f.On)) return f.Out;
  return u;
}

// Ten-point curve read with linear extrapolation beyond both ends: the
// breakpoints (keys xKey..xKey+9) prepared by the trailing-breakpoint rule and
// scaled by xScale, then shifted by xOffset; the values keys yKey..yKey+9.
inline float mrd_Curve10(const MardoParameters* P, int xKey, int yKey, float xScale, float xOffset, float u) {
  float x[10], y[10];
  for (int j = 0; j < 10; ++j) x[j] = P->f(xKey + j);
  mrd_TrailingBreakpoints(x, 10);
  for (int j = 0; j < 10; ++j) {
    x[j] = xOffset + xScale * x[j];
    y[j] = P->f(yKey + j);
  }
  float fr;
  const std::uint32_t i = mrd_LookupIdxExtrap(u, x, 9, &fr);
  return mrd_Interp1D(i, fr, y);
}

// q = sqrt((1 / c^2 - 1) * p^2), c^2 replaced by 100000 when exactly 0.
inline float mrd_PfReactive(float c, float p) {
  float c2 = c * c;
  if (c2 == 0.0f) c2 = 100000.0f;
  return std::sqrt((1.0f / c2 - 1.0f) * (p * p));
}

// The same for a power-factor key: a magnitude above 1 would make the root
// negative, so it counts as 1 (no reactive power).
inline float mrd_PfReactiveKey(float c, float p) { return std::fabs(c) > 1.0f ? 0.0f : mrd_PfReactive(c, p); }

// The power factor of (p, q): p / sqrt(p^2 + q^2) (the root replaced by 100000
// when exactly 0), negative when q < 0.
inline float mrd_PowerFactor(float p, float q) {
  float s = std::sqrt(p * p + q * q);
  if (s == 0.0f) s = 100000.0f;
  const float c = p / s;
  return q < 0.0f ? -c : c;
}

// The reactive capacity the reactive command is carried by: with c (a
// reactive-power setpoint function chosen and Rpm on) and a split of 100 or 0
// the PV or the battery inverters alone, else as the dispatch mode splits.
inline float mrd_RtCapacity(const MardoParameters* P, const MardoSignals* S, bool c) {
  const float split = P->f(kP_Dispatch_PvBatSpntSplitPc);
  const float pvRt = S->PvPwrRtNom.f(), batRt = S->BatPwrRtNom.f();
  if (c && split == 100.0f) return pvRt;
  if (c && split == 0.0f) return batRt;
  if (P->i(kP_Dispatch_PwrRtDispatchMode) != 0) return pvRt + batRt;
  return (split > 0.0f ? 1.0f : 0.0f) * pvRt + (split < 100.0f ? 1.0f : 0.0f) * batRt;
}

// Edges of the grid operating command the reactive controllers reset on.
struct MrdRtCmdState {
  std::int32_t CmdPrev;
  std::uint8_t C15Prev, C3Prev;
};

// A command change: outside the start phase, sub-state 15 or plant state 3
// meeting command 21416, or a new command in plant state 3.
inline bool mrd_RtCmdChange(MrdRtCmdState& c, std::int32_t ps, std::int32_t sub, std::int32_t cmd,
                            std::int32_t phase) {
  const bool c15 = sub == kSubSepPrepare && cmd == kCmdGridNormal;
  const bool c3 = ps == kPlantGrid && cmd == kCmdGridNormal;
  const bool chg =
      phase != kStartPhase && ((c15 && !c.C15Prev) || (c3 && !c.C3Prev) || (ps == kPlantGrid && cmd != c.CmdPrev));
  c.C15Prev = c15 ? 1 : 0;
  c.C3Prev = c3 ? 1 : 0;
  c.CmdPrev = cmd;
  return chg;
}

// The grid-forming battery inverters' reactive value from their voltage
// droop, scaled by the kept inverse of Dispatch.GriFormVArSptScal.
inline float mrd_GridFormRt(const MardoParameters* P, const MardoSignals* S, float& scalPrev, float& invScal) {
  const float inv = mrd_KeptReciprocal(P->f(kP_Dispatch_GriFormVArSptScal), scalPrev, invScal);
  return ((S->BatGfVtgMeas.f() - P->f(kP_Dispatch_GriFormVtgNom)) * S->BatPwrRtNom.f() *
              P->f(kP_Dispatch_GriFormDrpVol) -
          S->BatPwrRtInv.f()) *
         inv;
}

// The two output-limit ramps of the reactive controllers: they follow the
// battery's available reactive powers, jump to the last output when standby
// starts and then ramp to 0 at the reactive rate key.
struct MrdStbyRamps {
  float Ramp[2];
  float Ramp1Prev;
  std::uint8_t StbyPrev, CmpPrev, Active;
};

// Runs the two ramps for this step; returns whether both stand at exactly 0.
inline bool mrd_StbyRampsRun(MrdStbyRamps& r, const MardoParameters* P, const MardoSignals* S, bool stby,
                             float outPrev, float up, float dn, float Ts) {
  float in1 = up, in2 = dn;
  if (r.StbyPrev) {
    in1 = in2 = 0.0f;
  } else if (stby) {
    in1 = in2 = outPrev;
  }
  const bool cmp = r.Ramp1Prev >= in1;
  if (r.Active) {
    if (!r.StbyPrev && cmp && !r.CmpPrev) r.Active = 0;
  } else {
    r.Active = r.StbyPrev;
  }
  float R = kMrdFltMax;
  if (r.Active) R = kMrdRateKey * (S->PwrRtSpntAuxD.valid() ? S->PwrRtSpntAuxD.f() : P->f(kP_SpntRamp_PwrRtRateMax));
  mrd_RateLimit(r.Ramp[0], in1, R * Ts);
  mrd_RateLimit(r.Ramp[1], in2, R * Ts);
  r.Ramp1Prev = r.Ramp[0];
  r.CmpPrev = cmp ? 1 : 0;
  r.StbyPrev = stby ? 1 : 0;
  return r.Ramp[0] == 0.0f && r.Ramp[1] == 0.0f;
}

// The reactive controllers' hold over a fault ride-through (set by the FRT
// flag, kept one step after it) and the output captured before it.
struct MrdRtFrtHold {
  float Hist[20];
  float Held;
  std::uint8_t First, Hold, FrtOffPrev;
};

inline bool mrd_RtFrtHold(MrdRtFrtHold& h, bool frt, float outPrev, std::int32_t preFrt, float& held) {
  h.Hold = (frt || (h.Hold && !h.FrtOffPrev)) ? 1 : 0;
  h.FrtOffPrev = frt ? 0 : 1;
  held = mrd_PreFrtHold(h.Hist, h.First, h.Held, outPrev, h.Hold != 0, preFrt);
  return h.Hold != 0;
}

// A ramp that moves its output towards a target: steady (no limit) until a
// trigger starts it at |target - anchor| / tm per second (anchor the last
// steady target); it ends after tm seconds at 25 steps a second, or once
// within 1.0 of the target; a new trigger while ramping restarts it from its
// output.
struct MrdTransRamp {
  std::uint32_t Count;
  float Anchor, Rate, Out;
  std::uint8_t Init, Ramping;
};

inline float mrd_TransRampRun(MrdTransRamp& r, float target, bool trigger, float tm, float Ts) {
  mrd_CountUp(r.Count);
  const auto rate = [&](float d) { return tm > 0.0f ? std::fabs(d) / tm : kMrdFltMax; };
  if (!r.Init) {
    r.Init = 1;
    r.Ramping = 0;
    r.Rate = kMrdFltMax;
    r.Anchor = target;
  } else if (!r.Ramping) {
    if (trigger) {
      r.Ramping = 1;
      r.Count = 0;
      r.Rate = rate(target - r.Anchor);
    } else {
      r.Anchor = target;
    }
  } else if (mrd_CountReached(r.Count, tm) || std::fabs(r.Out - target) < 1.0f) {
    r.Ramping = 0;
    r.Rate = kMrdFltMax;
    r.Anchor = target;
  } else if (trigger) {
    r.Count = 0;
    r.Rate = rate(target - r.Out);
  } else {
    r.Anchor = target;
  }
  return mrd_RateLimit(r.Out, target, r.Rate * Ts);
}

}  // namespace korva::mardo
