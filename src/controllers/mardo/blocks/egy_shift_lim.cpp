// Control block EgyShiftLim: the energy-shift and SOC-control setpoints
// merged (the larger discharge or the larger charge) and moved only inside a
// window that restarts around the last output after every change of mode,
// active flag or percentage key, and opens at EgyShift.RampRate.
#include "controllers/mardo/blocks/egy_shift_lim.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

// The edge memories start at 1, so no mode counts as newly entered in the first step, and the
// First flags take both bounds from LastOut instead of the zero-filled limits.
void EgyShiftLim_init(EgyShiftLimState* st) {
  st->UpperFirst = st->LowerFirst = st->PrevActive = 1;
  st->PrevMode3 = st->PrevMode4 = st->PrevMode1 = st->PrevMode2 = st->PrevMode0 = st->PrevMode5 = 1;
}

void EgyShiftLim_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* shift8,
                      const MardoSignalRecord* shift10, const MardoSignalRecord* shift11,
                      const MardoSignalRecord* soc9, const std::int32_t* soc11, const std::int32_t* soc12,
                      const MardoSignalRecord* plantState, MardoSignalRecord* out10, EgyShiftLimState* st) {
  // 1. Restart of the window.
  const std::int32_t mode = shift11->i();
  const auto rose = [&](std::int32_t m, std::uint8_t prev) { return mode == m && !prev; };
  const bool active = shift10->i() != 0 || *soc11 != 0;
  const float chrMax = P->f(kP_SocCtrl_PwrAtChrMaxPc), disMax = P->f(kP_SocCtrl_PwrAtDisMaxPc);
  const float chrPv = P->f(kP_EgyShift_ChrFromPvSpntLimPc), disBat = P->f(kP_EgyShift_DisBatSpntLimPc);
  // Passing between modes 1 and 2 or between 2 and 5 keeps the window, while 5 to 1 restarts it.
  // The negated equality tests also restart it on a NaN key.
  const bool restart = rose(0, st->PrevMode0) || rose(3, st->PrevMode3) || rose(4, st->PrevMode4) ||
                       (rose(1, st->PrevMode1) && st->PrevMode != 2) ||
                       (rose(2, st->PrevMode2) && st->PrevMode != 1 && st->PrevMode != 5) ||
                       (rose(5, st->PrevMode5) && st->PrevMode != 2) || active != (st->PrevActive != 0) ||
                       *soc12 != st->PrevSocMode || !(chrMax == st->PrevChrMaxPc) || !(disMax == st->PrevDisMaxPc) ||
                       !(chrPv == st->PrevChrFromPvLimPc) || !(disBat == st->PrevDisBatLimPc);
  // 2. Window step.
  float base = S->BatPwrAtNom.f() + S->HybPwrAtNom.f();
  // Keeps the ramp scale while the nominal powers read zero.
  if (base == 0.0f) base = st->LastBase;
  // The step after start phase 2 is not rate limited. Otherwise a base of 1000 and a RampRate of
  // 10 give 100 times the sample time.
  const float step = st->PrevStartPhase ? kMrdFltMax
                                        : MardoSampleTime * base * (P->f(kP_EgyShift_RampRate) * 0.01f);
  // 3, 4. Window bounds.
  float up = st->UpperFirst ? st->LastOut + step : st->UpperLim;
  float lo = st->LowerFirst ? st->LastOut - step : st->LowerLim;
  if (restart) {
    up = st->LastOut + step;
    lo = st->LastOut - step;
  } else {
    mrd_RateLimit(up, S->BatPwrAtDisAvail.f() + S->HybPwrAtDisAvail.f(), step);
    mrd_RateLimit(lo, -(S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f()), step);
  }
  // 5, 6. Merge, limit and output.
  const float x = shift8->f(), y = soc9->f();
  // One positive setpoint is enough to choose discharge: 30 and -50 give 30, while -20 and -50
  // give -50.
  float v = (x > 0.0f || y > 0.0f) ? mrd_Max(x, y) : mrd_Min(x, y);
  // A NaN becomes the upper bound. The lower bound is applied last and wins should the two cross.
  if (v > up || v != v) v = up;
  if (v < lo) v = lo;
  *out10 = mrd_RecordF(kStatusValid, kKindFloat, v);
  st->PrevChrMaxPc = chrMax;
  st->PrevDisMaxPc = disMax;
  st->PrevChrFromPvLimPc = chrPv;
  st->PrevDisBatLimPc = disBat;
  st->PrevActive = active ? 1 : 0;
  st->PrevMode = mode;
  st->PrevMode0 = mode == 0;
  st->PrevMode1 = mode == 1;
  st->PrevMode2 = mode == 2;
  st->PrevMode3 = mode == 3;
  st->PrevMode4 = mode == 4;
  st->PrevMode5 = mode == 5;
  st->PrevSocMode = *soc12;
  st->LastBase = base;
  st->UpperLim = up;
  st->LowerLim = lo;
  st->UpperFirst = st->LowerFirst = 0;
  // In operating mode 2 outside plant state 3 the measured battery power is kept, so the next
  // restart opens around that power instead of this block's own output.
  st->LastOut = (plantState->i() != 3 && S->PlantOpMode.i() == 2) ? S->BatPwrAtMeas.f() : v;
  st->PrevStartPhase = static_cast<std::int16_t>(S->CtrlStartPhase.i()) == 2 ? 1 : 0;
}

}  // namespace korva::mardo
