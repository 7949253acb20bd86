// Control block PwrAtSpntRamp: the external setpoint as a battery request, 0
// outside grid operation, bounded by the battery's previous bounds, frozen
// through a droop event and shaped by a rate limiter or a filter.
#include "controllers/mardo/blocks/pwr_at_spnt_ramp.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void PwrAtSpntRamp_init(PwrAtSpntRampState* st) {
  st->FiltReset = 1;
  st->FiltMem = 0.0f;
}

// The request is formed first, then bounded, then shaped. Filter and rate limiter both run on each
// call, and the filter time key decides at the end which result is returned.
float PwrAtSpntRamp_step(const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S,
                         std::uint16_t recovRamp, std::uint16_t droopActive, float batDisLimPrev, float batChrLimPrev,
                         const MardoSignalRecord* holdRec, const MardoConstData* cd, PwrAtSpntRampState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  // 1, 2.
  bool recov, active;
  mrd_DroopFlags(P, recovRamp, droopActive, st->RecovPrev, st->ActivePrev, st->RecovExt, st->ActiveExt, recov, active);
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool bypass = active || holdRec->i() != 0 || phase == kStartHold;
  // 3.
  const float up = mrd_Max(batDisLimPrev, 0.0f), lo = mrd_Min(batChrLimPrev, 0.0f);
  // 4. Shift latch: the droop-active flag delayed by three steps ends it.
  const std::uint16_t late = st->ActiveDelay[0];
  // While the latch is set, the request stays at the value of the step before the droop event. It
  // can only be set when the pre-fault key is 0.
  if (!st->ShiftLatch) {
    st->ShiftLatch = (P->i(kP_FrqDroop_EnaShiftPreFaultVal) == 0 && droopActive != 0) ? 1 : 0;
  } else if (late < st->ActiveDelayPrev) {
    // A falling edge of the delayed flag releases the latch: if droopActive drops in step n, late
    // drops in step n + 3, and that same step already takes the live request.
    st->ShiftLatch = 0;
  }
  st->ActiveDelayPrev = late;
  // late has to be read before this shift; reading it afterwards would shorten the delay by one
  // step.
  st->ActiveDelay[0] = st->ActiveDelay[1];
  st->ActiveDelay[1] = st->ActiveDelay[2];
  st->ActiveDelay[2] = droopActive != 0 ? 1 : 0;
  // 5, 6. Request.
  const std::int32_t op = S->PlantOpMode.i();
  const bool run = mrd_Extend(op != kOpOff && op != kOpSlowStop, st->RunPrevA);
  float req;
  if (st->ShiftLatch) {
    req = st->ExtHeld;
  } else if (plantState->i() == kPlantGrid && run) {
    // A setpoint without a valid status counts as 0, so the other one still passes alone.
    req = (S->PwrAtSpntAuxD.valid() ? S->PwrAtSpntAuxD.f() : 0.0f) + (S->PwrAtSpntExt.valid() ? S->PwrAtSpntExt.f() : 0.0f);
  } else {
    req = 0.0f;
  }
  // Stored before bounding, so a held request is bounded anew in each step by the battery's
  // current limits. While latched, this writes the same value back.
  st->ExtHeld = req;
  // 7.
  const float X = req > up ? up : (req > lo ? req : lo);
  // 8, 9. Filter and rate limiter.
  const bool shape = mrd_ShapeGate(P->i(kP_SpntRamp_PwrAtMode), plantState->i());
  const float filtTm = P->f(kP_SpntRamp_PwrAtSpntFilterTm);
  // A bypass sets the time constant to 0 here and lifts the rate limit below, so neither shaper
  // slows the request.
  const float tau = (bypass || !shape) ? 0.0f : filtTm;
  const bool ran = mrd_Filter(X, tau, Ts, st->FiltOut, st->FiltMem, st->FiltReset, st->FiltActive);
  float rate;
  if (bypass || !shape) {
    // Order of precedence for the rate: unlimited on bypass, then the droop recovery rate, then a
    // valid PwrAtSpntAuxC, then the parameter.
    rate = kMrdFltMax;
  } else if (recov) {
    rate = kMrdRateKey * P->f(kP_FrqDroop_PwrAtRateMax);
  } else if (S->PwrAtSpntAuxC.valid()) {
    rate = kMrdRateKey * S->PwrAtSpntAuxC.f();
  } else {
    rate = kMrdRateKey * P->f(kP_SpntRamp_PwrAtRateMax);
  }
  mrd_RateLimit(st->RampOut, X, rate * Ts);
  st->RunPrevB = st->RunPrevA;
  st->RecovPrev2 = st->RecovPrev;
  st->ActivePrev2 = st->ActivePrev;
  // 10. Result.
  if (filtTm != 0.0f) return ran ? st->FiltOut : X;
  // Reached only with a filter time key of 0. The test uses the key and not tau, so a bypass does
  // not swap the source of the result.
  return st->RampOut;
}

}  // namespace korva::mardo
