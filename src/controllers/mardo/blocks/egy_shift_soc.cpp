// Control block EgyShiftSoc: the hybrid inverters may charge and discharge for
// the energy shift while the state of charge permits it (with hysteresis) and
// not before a wait after the plant mode came from 0 or 1 to 4.
#include "controllers/mardo/blocks/egy_shift_soc.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

namespace {
// The first pair is for ChartState, the second for ChrState and DisState; 0 in either means that
// state has not been entered.
constexpr std::uint8_t kOn = 1, kOff = 2, kBlocked = 1, kAllowed = 2;
}  // namespace

void EgyShiftSoc_init(EgyShiftSocState* st) {
  // WaitFirst preloads the timer with the full wait, so the first step is not held back unless it
  // resets the timer.
  st->WaitFirst = st->LatchFirst = 1;
  st->ChartActive = st->ChartState = st->ChrState = st->DisState = 0;
}

bool EgyShiftSoc_check(EgyShiftSocState* st) {
  // The inner states matter only while the chart is on; when off they are 0, which must not count
  // as bad.
  const bool bad = st->ChartActive && !(st->ChartState == kOff ||
                                        (st->ChartState == kOn && st->ChrState >= 1 && st->ChrState <= 2 &&
                                         st->DisState >= 1 && st->DisState <= 2));
  if (!bad) return false;
  st->ChartActive = st->ChartState = st->ChrState = st->DisState = 0;
  return true;
}

void EgyShiftSoc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* out4,
                      MardoSignalRecord* out5, EgyShiftSocState* st) {
  const float Ts = MardoSampleTime;
  // 1. Permission chart.
  const float soc = S->BatSocPc.f();
  const float hi = P->f(kP_SocCtrl_SocLimHiPc), lo = P->f(kP_SocCtrl_SocLimLoPc), hys = P->f(kP_SocCtrl_HysPc);
  // Both permissions hold by default, so with the chart off the state of charge does not restrict
  // the limits.
  bool chrOk = true, disOk = true;
  if (!st->ChartActive) {
    st->ChartActive = 1;
    st->ChartState = kOff;
  } else if (st->ChartState == kOff) {
    if (ena != 0) {
      st->ChartState = kOn;
      // Enabling blocks both directions for one step; the next step tests the state of charge.
      st->ChrState = st->DisState = kBlocked;
      chrOk = disOk = false;
    }
  } else if (ena == 0) {
    st->ChartState = kOff;
    st->ChrState = st->DisState = 0;
  } else {
    if (st->ChrState == kBlocked) {
      // With hi 90 and hys 4, charging stops at 90 and resumes only below 88; discharging mirrors
      // this at lo.
      chrOk = soc < hi - hys / 2.0f;
      if (chrOk) st->ChrState = kAllowed;
    } else if (soc >= hi) {
      st->ChrState = kBlocked;
      chrOk = false;
    }
    if (st->DisState == kBlocked) {
      disOk = soc > lo + hys / 2.0f;
      if (disOk) st->DisState = kAllowed;
    } else if (soc <= lo) {
      st->DisState = kBlocked;
      disOk = false;
    }
  }
  // 2, 3. Effective mode and the wait after a start from mode 0 or 1.
  const std::int32_t eff = mrd_EffectiveMode(st->LatchedMode, st->LatchFirst, S->PlantOpMode.i(),
                                             S->PvPresent.i(), S->BatPresent.i());
  const float waitMax = mrd_Max(P->f(kP_Dispatch_BatRampTm), P->f(kP_Dispatch_PvRampTm));
  // The Prev flags hold the last step's values, so a change to mode 4 resets the timer for one
  // step only.
  const bool counting = !(eff == 4 && (st->PrevModeIs1 || st->PrevModeIs0) && !st->PrevStartPhase);
  if (counting) {
    // The increment comes from the previous step, so the step after a reset still reads 0. A
    // waitMax of 0 means no wait.
    st->WaitTime = (st->WaitFirst ? waitMax : st->WaitTime) + st->WaitIncrement;
  } else {
    st->WaitTime = 0.0f;
  }
  st->WaitFirst = 0;
  st->WaitIncrement = counting ? Ts : 0.0f;
  // 4. Limits.
  const bool waited = st->WaitTime >= waitMax;
  const float hybNom = S->HybPwrAtNom.f();
  *out4 = mrd_RecordF(kStatusValid, kKindFloat,
                      disOk && waited ? P->f(kP_EgyShift_DisBatSpntLimPc) * 0.01f * hybNom : 0.0f);
  *out5 = mrd_RecordF(kStatusValid, kKindFloat,
                      chrOk && waited ? -(P->f(kP_EgyShift_ChrFromPvSpntLimPc) * 0.01f * hybNom) : 0.0f);
  // 5. Previous-step values.
  st->PrevStartPhase = static_cast<std::int16_t>(S->CtrlStartPhase.i()) == 2 ? 1 : 0;
  st->PrevModeIs1 = eff == 1 ? 1 : 0;
  st->PrevModeIs0 = eff == 0 ? 1 : 0;
}

}  // namespace korva::mardo
