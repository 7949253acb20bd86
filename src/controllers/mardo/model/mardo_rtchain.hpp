// Pieces shared by the reactive-power chain of the Mardo model: the choice of
// the reactive-power controller's parameter set, the controller-active
// condition, the first-order filter state and the ten-point curves.
#pragma once

#include <cmath>
#include <cstdint>

#include "controllers/mardo/frame/mardo_params.hpp"
#include "controllers/mardo/model/mardo_blockhelp.hpp"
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

}  // namespace korva::mardo
