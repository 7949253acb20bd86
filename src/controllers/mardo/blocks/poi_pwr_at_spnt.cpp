// Control block PoiPwrAtSpnt: each of the two POI setpoints passes a rate
// limiter or a first-order filter; a setpoint step across the actual power, a
// change of controller settings, the start phase or an open state gate makes
// the path restart at the actual power.
#include "controllers/mardo/blocks/poi_pwr_at_spnt.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

// Sets the first-run flags and marks the ramp-time rates as not yet computed, so the first step
// derives them whether or not a path restarts.
void PoiPwrAtSpnt_init(PoiPwrAtSpntState* st) {
  st->FiltResetLo = st->FiltResetUp = 1;
  st->FirstHistUp = st->FirstHistLo = st->FirstOpModeA = st->FirstOpModeB = 1;
  st->FiltMemUp = st->FiltMemLo = 0.0f;
  st->RateTmLoInit = st->RateTmUpInit = 0;
}

// The upper and lower setpoints run through separate paths against the same actual power. Each
// path picks its input (setpoint or actual power), then feeds both a filter and a rate limiter;
// the end of the step decides which result goes out. The previous-step values are written last
// because nearly every edge test reads them.
void PoiPwrAtSpnt_step(std::uint16_t recovRamp, std::uint16_t droopActive, const MardoParameters* P,
                       const MardoSignals* S, const MardoSignalRecord* plantState,
                       const MardoSignalRecord* droopSpntA, const MardoSignalRecord* droopSpntB,
                       const MardoSignalRecord* holdRec, const MardoSignalRecord* frt, MardoSignalRecord* spntUp,
                       MardoSignalRecord* spntLo, const MardoConstData* cd, PoiPwrAtSpntState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const std::int32_t state = plantState->i();
  const bool shape = mrd_ShapeGate(P->i(kP_SpntRamp_PwrAtMode), state);
  const float up = droopSpntA->f(), lo = droopSpntB->f();
  const bool frtNow = frt->i() != 0;
  const std::int32_t preFrt = P->i(kP_FrtDetection_PreFrtSamples);
  // 2. Controller activity.
  const int bs = mrd_BatSetOffset(P);
  // The offset bs shifts every battery controller index, so enable, state mode, gain and
  // feed-forward must all be read with it to stay in one parameter set.
  const bool batEna = P->i(kP_BatPwrAtCtrl_Ena + bs) != 0 && mrd_SysStateAdmits(P->i(kP_BatPwrAtCtrl_SysStateMode + bs), state);
  const bool pvEna = P->i(kP_PvPwrAtCtrl_Ena) != 0 && mrd_SysStateAdmits(P->i(kP_PvPwrAtCtrl_SysStateMode), state);
  const bool ctrlActive = (P->i(kP_GridService_PoiPwrAtCtrlMode) == 3 && (state == 3 || state == 1)) || batEna || pvEna;
  // 3. Actual power.
  const float invSum = S->PvPwrAtInv.f() + S->OthPwrAtInv.f() + S->BatPwrAtInv.f();
  const bool pvPresent = S->PvPresent.i() != 0, batPresent = S->BatPresent.i() != 0;
  const float pvGain = P->f(kP_PvPwrAtCtrl_PilotControlGain);
  const float batGain = P->f(kP_BatPwrAtCtrl_PilotControlGain + bs);
  float offset = 0.0f;
  if (!ctrlActive) {
    const float g = pvPresent ? pvGain : batGain;
    const float ff = pvPresent ? P->f(kP_PvPwrAtCtrl_FeedForwardOffset) : P->f(kP_BatPwrAtCtrl_FeedForwardOffset + bs);
    // Without an active controller the power is corrected by the pilot gain: a gain of 0.98 at
    // 1000 inverter power gives 20 on top of the feed-forward offset. A gain of 0 or less adds
    // nothing.
    offset = ff + (g > 0.0f ? std::fabs(1.0f - g) * std::fabs(invSum) : 0.0f);
  }
  // EnaLoadCovering acts as a factor: 0 ignores the load, 1 subtracts it in full.
  const float act = invSum - offset - static_cast<float>(P->i(kP_GridService_EnaLoadCovering)) * S->LoadPwrAt.f();
  // 4. Reference and base by state.
  float ref, base;
  if (state == kPlantGrid) {
    ref = ctrlActive ? S->PoiPwrAt.f() : act;
    base = P->f(kP_GridService_PwrAtNomPoi);
  } else if (state == kPlantGen) {
    // The sign is turned because the setpoints are compared with the negative of the measured
    // generator power in this state.
    ref = ctrlActive ? -S->GenPwrAtMeas.f() : act;
    base = S->GenPwrAtNom.f();
  } else {
    ref = ctrlActive ? 0.0f : act;
    base = S->PvPwrAtNom.f() + S->BatPwrAtNom.f();
  }
  // 1. FRT hold of the upper reference.
  st->FrtHoldUp = (frtNow || !st->FrtOffPrevUp) ? 1 : 0;
  // The hold covers the fault ride-through and one step after it, so FRT in steps 5 to 7 holds
  // through step 8. The zero-filled flag also makes the first step a hold.
  mrd_PreFrtHold(st->ActHistUp, st->FirstHistUp, st->ActHeldUp, st->ActPrevUp, st->FrtHoldUp, preFrt);
  const float refUp = st->FrtHoldUp ? st->ActHeldUp : ref;
  // 5, 6.
  const float thr = P->f(kP_SpntRamp_PwrAtResetThrsldPc) * 0.01f * base;
  // The threshold is a percentage of the base for the state: 2 % of 100000 means the upper
  // setpoint must lie more than 2000 below the power.
  const bool belowUp = up < refUp - thr;
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  // StartPhasePrev extends the pass-through by one step after the start phase has ended.
  const bool startHold = st->StartPhasePrev || phase == kStartHold;
  const bool shapeOrStart = shape || startHold;
  // 7. Droop flags.
  bool recov, active;
  mrd_DroopFlags(P, recovRamp, droopActive, st->RecovPrev, st->ActivePrev, st->RecovExt, st->ActiveExt, recov, active);
  st->ActExtUp = mrd_Extend(active, st->ActSelPrevA) ? 1 : 0;
  st->ActExtLo = mrd_Extend(active, st->ActSelPrevB) ? 1 : 0;
  // Has to be evaluated before ActSelPrevC is overwritten, or the falling edge would be lost.
  const bool activeFell = !active && st->ActSelPrevC != 0;
  st->ActSelPrevC = active ? 1 : 0;
  // 8. Common restart conditions.
  const bool startPhase = phase == kStartPhase;
  const bool opMode4 = S->PlantOpMode.i() == kOpNormal;
  // Only rising values count here; inverters dropping out do not restart the paths.
  const bool woke = (opMode4 && !st->OpMode4Prev) || S->InvAvailC.u() > st->InvAvailCPrev ||
                    S->InvAvailB.u() > st->InvAvailBPrev;
  // The negated equality makes a NaN gain count as changed. A gain matters only while its source
  // is present.
  const bool settingsChanged = ctrlActive != (st->CtrlActivePrev != 0) || (pvPresent && !(pvGain == st->PvGainPrev)) ||
                               (batPresent && !(batGain == st->BatGainPrev));
  const bool gate = holdRec->i() != 0;
  const bool common = startPhase || woke || settingsChanged || gate;
  const bool rampTm = P->i(kP_SpntRamp_EnaPwrAtRampTm) != 0;
  // 9. Upper path.
  const bool chgUp = rampTm && !(up == st->SpntUpPrev);
  const bool stepUp = std::fabs(up - st->SpntUpPrevB) > thr;
  // Extended droop activity blocks the setpoint triggers but not the common ones. Example with
  // threshold 2 and power 50: a setpoint falling from 80 to 30 restarts the path at 50, from where
  // it ramps down to 30.
  const bool resetUp =
      ((chgUp || (belowUp && !st->BelowUpPrev && shapeOrStart && stepUp)) && !st->ActExtUp) || common;
  const float inUp = resetUp ? refUp : up;
  // Also jumps when the new limit does not touch the actual power: with output 80, power 40,
  // threshold 2 and a new setpoint of 50, no reset occurs and the path goes straight to 50 instead
  // of ramping.
  const bool jumpUp = resetUp || (!st->ActExtUp && shapeOrStart && stepUp && refUp < up + thr &&
                                  refUp < st->SpntUpThrPrev && st->OutUpPrev - up > thr);
  // 10. Lower path.
  st->FrtHoldLo = (frtNow || !st->FrtOffPrevLo) ? 1 : 0;
  mrd_PreFrtHold(st->ActHistLo, st->FirstHistLo, st->ActHeldLo, st->ActPrevLo, st->FrtHoldLo, preFrt);
  const float refLo = st->FrtHoldLo ? st->ActHeldLo : ref;
  const bool aboveLo = refLo + thr < lo;
  const bool chgLo = rampTm && !(lo == st->SpntLoPrev);
  const bool stepLo = std::fabs(lo - st->SpntLoPrevB) > thr;
  // For the lower path the restart comes when the setpoint rises past the power: from 0 to 40 at
  // power 20 and threshold 2, it restarts at 20.
  const bool resetLo =
      ((chgLo || (aboveLo && !st->AboveLoPrev && shapeOrStart && stepLo)) && !st->ActExtLo) || common;
  const float inLo = resetLo ? refLo : lo;
  const bool jumpLo = resetLo || (!st->ActExtLo && shapeOrStart && stepLo && refLo > lo - thr &&
                                  refLo > st->SpntLoThrPrev && st->OutLoPrev - lo < thr);
  // 11, 12. Filters.
  const float filtTm = P->f(kP_SpntRamp_PwrAtSpntFilterTm);
  // A zero time constant switches off the smoothing in steps where the path must follow its input
  // at once.
  const float tauUp = (!shape || jumpUp || active || startHold) ? 0.0f : filtTm;
  const float tauLo = (!shape || jumpLo || active || startHold) ? 0.0f : filtTm;
  const bool ranUp = mrd_Filter(inUp, tauUp, Ts, st->FiltUp, st->FiltMemUp, st->FiltResetUp, st->FiltActiveUp);
  const bool ranLo = mrd_Filter(inLo, tauLo, Ts, st->FiltLo, st->FiltMemLo, st->FiltResetLo, st->FiltActiveLo);
  // 13. Droop-end latch.
  if (!st->DroopEndLatch) {
    st->DroopEndLatch = activeFell ? 1 : 0;
  } else {
    // Stays set until both ramps have arrived at their setpoints, unless droop ends again in this
    // step; in droop mode 4 the droop rate applies that long.
    st->DroopEndLatch = (activeFell || !(up == st->OutUpPrev2) || !(lo == st->OutLoPrev2)) ? 1 : 0;
  }
  // 14. Normal rate.
  float R;
  if (recov || (P->i(kP_FrqDroop_DroopMode) == 4 && st->DroopEndLatch)) {
    R = kMrdRateKey * P->f(kP_FrqDroop_PwrAtRateMax);
  } else if (S->PwrAtSpntAuxC.valid()) {
    R = kMrdRateKey * S->PwrAtSpntAuxC.f();
  } else {
    R = kMrdRateKey * P->f(kP_SpntRamp_PwrAtRateMax);
  }
  // 15. Fixed ramp time.
  const float rampT = P->f(kP_SpntRamp_PwrAtRampTm);
  // The rate is fixed in the restart step, while inUp is still the actual power: from 20 to 80 in
  // 60 s gives 1 per second. Later inUp equals the setpoint and the distance would be 0. A ramp
  // time of 0 or less means no limit.
  if (!st->RateTmUpInit || jumpUp) {
    st->RateTmUp = rampT > 0.0f ? std::fabs(up - inUp) / rampT : kMrdFltMax;
    st->RateTmUpInit = 1;
  }
  if (!st->RateTmLoInit || jumpLo) {
    st->RateTmLo = rampT > 0.0f ? std::fabs(lo - inLo) / rampT : kMrdFltMax;
    st->RateTmLoInit = 1;
  }
  // 16. Slow stop.
  const float inv = mrd_KeptReciprocal(P->f(kP_SpntRamp_PwrAtSlowStopRampTm), st->SlowStopTmPrev, st->InvSlowStopTm);
  std::uint32_t eff = S->PlantOpMode.u();
  if (st->FirstOpModeA) {
    st->FirstOpModeA = 0;
    st->OpModeEffPrev = eff;
  }
  // With neither PV nor battery present, mode 4 is not taken over and the last effective mode
  // stays, so it cannot set the slow-stop latch.
  if (eff == 4u && !pvPresent && !batPresent) eff = st->OpModeEffPrev;
  // Seeding the previous mode with the current one keeps the first step from looking like a rise.
  if (st->FirstOpModeB) {
    st->FirstOpModeB = 0;
    st->OpModeEffPrevB = eff;
  }
  if (!st->SlowStopLatch) {
    st->SlowStopLatch = eff > st->OpModeEffPrevB ? 1 : 0;
  } else {
    // Released once both ramps have reached their setpoints, or at once during the start hold.
    st->SlowStopLatch = (!startHold && (!(up == st->OutUpPrev3) || !(lo == st->OutLoPrev3))) ? 1 : 0;
  }
  const bool slowStop = st->SlowStopLatch && !shape;
  // 17. Rates.
  float nomPvBat = S->PvPwrAtNom.f() + S->BatPwrAtNom.f();
  // A nominal power of 0 is replaced by the last value, so the slow-stop rate does not collapse
  // while the signal is missing.
  if (nomPvBat == 0.0f) nomPvBat = st->NomPvBatPrev;
  float genNom = S->GenPwrAtNom.f();
  if (genNom == 0.0f) genNom = st->GenNomPrev;
  float rateUp, rateLo;
  // The fixed ramp time comes before the normal rate, and that before the slow stop; with none of
  // them the limiter passes its input. For a slow stop, a base of 100000 and an inv of 0.02 give
  // 2000 per second.
  if (rampTm) {
    rateUp = st->RateTmUp;
    rateLo = st->RateTmLo;
  } else if (shape) {
    rateUp = rateLo = R;
  } else if (slowStop) {
    const float b = state == kPlantGrid ? P->f(kP_GridService_PwrAtNomPoi) : (state == kPlantGen ? genNom : nomPvBat);
    rateUp = rateLo = b * inv;
  } else {
    rateUp = rateLo = kMrdFltMax;
  }
  // Must follow the selection above, because a restart, droop or the start hold overrides
  // whichever rate was chosen.
  if (jumpUp || active || startHold) rateUp = kMrdFltMax;
  if (jumpLo || active || startHold) rateLo = kMrdFltMax;
  // 18. Rate limiters.
  mrd_RateLimit(st->RampUp, inUp, rateUp * Ts);
  mrd_RateLimit(st->RampLo, inLo, rateLo * Ts);
  // 19. Outputs.
  float outUp, outLo;
  // Both shapers have already run; the ramp wins whenever no filter time is set or the ramp-time
  // or slow-stop function is in use.
  if (filtTm == 0.0f || rampTm || slowStop) {
    outUp = st->RampUp;
    outLo = st->RampLo;
  } else {
    outUp = ranUp ? st->FiltUp : inUp;
    outLo = ranLo ? st->FiltLo : inLo;
  }
  *spntUp = mrd_RecordF(droopSpntA->status, kKindFloat, outUp);
  *spntLo = mrd_RecordF(droopSpntB->status, kKindFloat, outLo);
  // 20. Previous-step values.
  st->ActPrevUp = refUp;
  st->ActPrevLo = refLo;
  st->FrtOffPrevUp = st->FrtOffPrevLo = frtNow ? 0 : 1;
  st->BelowUpPrev = belowUp ? 1 : 0;
  st->AboveLoPrev = aboveLo ? 1 : 0;
  st->StartPhasePrev = startPhase ? 1 : 0;
  st->OpMode4Prev = opMode4 ? 1 : 0;
  st->CtrlActivePrev = ctrlActive ? 1 : 0;
  st->InvAvailCPrev = S->InvAvailC.u();
  st->InvAvailBPrev = S->InvAvailB.u();
  st->PvGainPrev = pvGain;
  st->BatGainPrev = batGain;
  st->SpntUpPrev = st->SpntUpPrevB = up;
  st->SpntLoPrev = st->SpntLoPrevB = lo;
  st->SpntUpThrPrev = up + thr;
  st->SpntLoThrPrev = lo - thr;
  // The ramp value is stored even when the filter output was sent, so the jump tests and both
  // latches always refer to the rate limiter.
  st->OutUpPrev = st->OutUpPrev2 = st->OutUpPrev3 = st->RampUp;
  st->OutLoPrev = st->OutLoPrev2 = st->OutLoPrev3 = st->RampLo;
  st->OpModeEffPrev = eff;
  st->OpModeEffPrevB = eff;
  st->NomPvBatPrev = nomPvBat;
  st->GenNomPrev = genNom;
  st->RecovPrev2 = st->RecovPrev;
  st->ActivePrev2 = st->ActivePrev;
  st->ActSelPrevA2 = st->ActSelPrevA;
  st->ActSelPrevB2 = st->ActSelPrevB;
}

}  // namespace korva::mardo
