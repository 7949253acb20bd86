// Control block BatPwrAtCtrl: the battery setpoint passes as a pilot part; a
// PI correction in percent of a base power, held in a narrow band, closes the
// loop on the measured battery power. Around it: reset and hold decisions,
// limits from the available charge and discharge powers, and values frozen
// over a fault ride-through.
#include "controllers/mardo/blocks/bat_pwr_at_ctrl.hpp"

#include <cmath>
#include <cstring>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

// Sets just the PI state, the first-call flags and the filter's previous value. The other fields,
// such as the edge memories and timers, rely on the work area having been zero-filled.
void BatPwrAtCtrl_init(BatPwrAtCtrlState* st) {
  PiCtrl_init(&st->Pi);
  st->FirstTmCmd = st->FirstTmSpnt = st->FirstFilt = st->FirstUpperHist = st->FirstLowerHist = st->FirstOutHist = 1;
  st->MeasFiltPrev = 0.0f;
}

// Runs once per sample. Edges are found by comparing with the Prev fields, which are rewritten at
// the very end. The PI controller therefore sees decisions and limits of the present step, while
// the ride-through histories are fed with those of the step before.
void BatPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t opMode, std::int32_t frt,
                       float spnt, float meas, float batPwrNom, const MardoSignalRecord* frqCtrlPrev,
                       std::int32_t hybOnly, std::uint8_t stbyActive, float batDisLim, float batChrLim,
                       const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float* out15,
                       std::uint32_t* out16, const MardoConstData* cd, BatPwrAtCtrlState* st, bool measHeld) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const float Nom = P->f(kP_GridService_PwrAtNomPoi);
  const std::int32_t ps = plantState->i();
  const std::int32_t cmd = P->i(kP_Dispatch_GridOpCmdQTS);
  // 1. Parameter set and enable.
  const int bs = mrd_BatSetOffset(P);
  // Reads a parameter from the set in use: bs shifts every key by the same offset, and out16 later
  // reports 2 for a non-zero offset, otherwise 1.
  const auto key = [&](int k) { return P->rec[k + bs]; };
  const bool ena = key(kP_BatPwrAtCtrl_Ena).i() != 0 && mrd_SysStateAdmits(key(kP_BatPwrAtCtrl_SysStateMode).i(), ps);
  const float gain = key(kP_BatPwrAtCtrl_PilotControlGain).f();
  const float ffOfs = key(kP_BatPwrAtCtrl_FeedForwardOffset).f();
  const std::int32_t delay = key(kP_BatPwrAtCtrl_SpntDelaySamples).i();
  const float limPc = key(kP_BatPwrAtCtrl_PiCtrlLimPc).f();
  // 2. Thresholds and latch time.
  const float thrStep = key(kP_BatPwrAtCtrl_StepResetThrsldPc).f() * 0.01f * Nom;
  const float thrOvr = key(kP_BatPwrAtCtrl_OvershootResetPc).f() * 0.01f * Nom;
  // Twice the setpoint delay in seconds, but at least 2 s. With a 0.04 s sample time, 10 samples
  // give 0.8 s and so 2 s, while 50 samples give 4 s.
  const float tl = static_cast<float>(mrd_Samples(delay)) * Ts * 2.0f;
  const float tLatch = tl > 2.0f ? tl : 2.0f;
  // 3. Setpoint change.
  const float net = P->i(kP_GridService_EnaLoadCovering) != 0 ? spnt - S->LoadPwrAt.f() : spnt;
  // Written as a negated equality so that a NaN setpoint counts as changed.
  const bool changed = !(net == st->SpntNetPrev);
  mrd_Timer(st->TmSpnt, st->TmSpntInc, !changed, Ts);
  // Presets the timer on the first call so that the setpoint counts as settled from the start.
  if (st->FirstTmSpnt) {
    st->FirstTmSpnt = 0;
    st->TmSpnt = tLatch;
  }
  const bool settled = st->TmSpnt >= tLatch;
  // 4, 5. Step trigger and latch.
  const bool below = spnt < meas - thrStep;
  const bool above = spnt > meas + thrOvr;
  bool trigger = false;
  if (!st->StartPhasePrev && hybOnly != 0) {
    // Fires when a jump brings the setpoint out of the region below the measurement. With thrStep
    // 50 and a measurement of 500, a move from 400 to 480 triggers: 400 was under 450, 480 is not,
    // and the jump is 80.
    const bool a = changed && st->BelowPrev && spnt >= meas - thrStep && std::fabs(spnt - st->SpntPrevA) > thrStep;
    const bool b = (settled || P->i(kP_SpntRamp_EnaPvCloudRamp) != 0) && above && !st->AbovePrev;
    trigger = a || b;
  }
  mrd_TimedLatch(trigger, st->StepLatch, st->StepLatchRun, st->TmStep, st->TmStepInc, tLatch, Ts);
  // 6. Operating-command events.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const std::int32_t sub = plantSubState->i();
  const bool cmdA = sub == kSubSepPrepare && cmd == kCmdGridNormal;
  const bool cmdB = cmd == kCmdGridNormal && ps == kPlantGrid;
  // The first two terms react to rising edges, the last to any change of command in the grid
  // state. The start phase suppresses all three.
  const bool cmdEvent = phase != kStartPhase && ((cmdA && !st->CmdAPrev) || (cmdB && !st->CmdBPrev) ||
                                                 (ps == kPlantGrid && cmd != st->GridOpCmdPrev));
  // 7, 8. Resets.
  const bool stepRise = st->StepLatch && !st->StepLatchPrev;
  const bool stepReset = (key(kP_BatPwrAtCtrl_EnaStepReset).i() != 0 && frt == 0 && stepRise) || st->StartPhasePrev;
  const std::int32_t ctrlMode = P->i(kP_GridService_PoiPwrAtCtrlMode);
  const bool resetReq = stepReset || S->InvAvailB.i() != st->InvAvailBPrev || !(gain == st->GainPrev) || cmdEvent ||
                        frt != 0 || ctrlMode == 3;
  // 9. Command hold.
  mrd_Timer(st->TmCmd, st->TmCmdInc, !cmdEvent, Ts);
  // Without this preset the first call would start with a 2 s command hold although no command had
  // changed.
  if (st->FirstTmCmd) {
    st->FirstTmCmd = 0;
    st->TmCmd = 2.0f;
  }
  const bool cmdHold = st->TmCmd < 2.0f;
  // 10, 11. Overshoot trigger, latch and pulse.
  bool ovr = false;
  if (!st->StartPhasePrev) {
    // Overshoot is measured away from zero. With thrOvr 20, a setpoint of 100 needs a measurement
    // above 120, and one of -100 needs a measurement below -120. It counts only while the setpoint
    // is unchanged.
    const bool past = spnt > 0.0f ? spnt < meas - thrOvr : spnt > meas + thrOvr;
    ovr = std::fabs(spnt - st->SpntPrevB) > thrStep || (spnt == st->SpntPrevC && past);
  }
  mrd_TimedLatch(ovr, st->OvrLatch, st->OvrLatchRun, st->TmOvr, st->TmOvrInc, tLatch, Ts);
  const bool ovrRise = st->OvrLatch && !st->OvrLatchPrev;
  const bool pulse = mrd_EdgePulse(ovrRise, st->OvrRiseHist, st->OvrPulse, delay);
  // 12.
  const bool startPhase = phase == kStartPhase;
  // 13. FRT holds.
  const bool frtOn = frt != 0;
  // Each hold lasts one step beyond the ride-through, because the flag of the previous step is
  // still tested.
  st->FrtHold1 = (frtOn || !st->FrtOffPrev1) ? 1 : 0;
  st->FrtHold2 = (frtOn || !st->FrtOffPrev2) ? 1 : 0;
  st->FrtHold3 = (frtOn || !st->FrtOffPrev3) ? 1 : 0;
  const std::int32_t pre = P->i(kP_FrtDetection_PreFrtSamples);
  mrd_PreFrtHold(st->UpperHist, st->FirstUpperHist, st->UpperHeld, st->UpperPrev, st->FrtHold1, pre);
  mrd_PreFrtHold(st->LowerHist, st->FirstLowerHist, st->LowerHeld, st->LowerPrev, st->FrtHold2, pre);
  mrd_PreFrtHold(st->OutHist, st->FirstOutHist, st->OutHeld, st->OutPrev, st->FrtHold3, pre);
  // 14. Limits in power.
  float dis, chr;
  // The first standby step pins both limits to the last output, later ones to zero. The step after
  // standby ends still uses zero, so the limits then ramp up from there.
  if (st->HoldLimPrev) {
    dis = chr = 0.0f;
  } else if (stbyActive) {
    dis = chr = st->OutPrev;
  } else {
    dis = S->BatPwrAtDisAvail.f() + S->HybPwrAtDisAvail.f();
    chr = -(S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f());
  }
  const bool atDisLim = st->DisLimPrev >= dis;
  if (st->HoldLimPrev) {
    // The ramp stays latched until the limited discharge value newly reaches the available power.
    // Asking for the rising edge keeps the equality at zero during standby from releasing it
    // early.
    st->RateLatch = 1;
  } else if (st->RateLatch && atDisLim && !st->AtDisLimPrev) {
    st->RateLatch = 0;
  }
  if (st->RateLatch) {
    const float R = kMrdRateKey * (S->PwrAtSpntAuxC.valid() ? S->PwrAtSpntAuxC.f() : P->f(kP_SpntRamp_PwrAtRateMax));
    mrd_RateLimit(st->LimRl[0], dis, R * Ts);
    mrd_RateLimit(st->LimRl[1], chr, R * Ts);
  } else {
    st->LimRl[0] = dis;
    st->LimRl[1] = chr;
  }
  // 15, 16. Pilot and the limits in percent.
  const float nomD = batPwrNom == 0.0f ? 1.0f : batPwrNom;
  // The pilot surplus is added whatever the setpoint's sign. A gain of 0.95 turns 1000 into 1050
  // and -1000 into -950.
  const float pilot = gain > 0.0f ? std::fabs(1.0f - gain) * std::fabs(spnt) : 0.0f;
  const float pLim = gain > 0.0f ? -spnt : 0.0f;
  // With a positive gain, a charging setpoint widens the upper limit so that the correction can
  // cancel it. For batDisLim 300, setpoint -500, ramped limit 800 and nominal 1000, the result is
  // 50 %. Held values are already in percent.
  const float upperPc = st->FrtHold1 ? st->UpperHeld
                                     : mrd_Min(mrd_Max(mrd_Max(batDisLim, 0.0f), pLim), st->LimRl[0]) *
                                           100.0f / nomD;
  const float lowerRaw = st->FrtHold2 ? st->LowerHeld
                                      : mrd_Max(mrd_Min(pLim, mrd_Min(batChrLim, 0.0f)), st->LimRl[1]) * 100.0f / nomD;
  const float lowerPc = mrd_Max(lowerRaw, -limPc);
  // 17, 18. Reset value.
  const bool sysState = ps == kPlantGen || (ps == kPlantGrid && cmd == kCmdGridForming);
  const bool sysRise = sysState && !st->SysStatePrev;
  const bool s15 = sub == kSubSepPrepare;
  const bool batAvail = S->BatPresent.i() == S->InvAvailA.i();
  const float wScal =
      mrd_KeptReciprocal(P->f(kP_Dispatch_GriFormWSptScal), st->WSptScalPrev, st->InvWSptScal);
  float rv;
  // Chooses the power from which the loop restarts; the order of the branches is their priority,
  // with the value held over a ride-through first.
  if (st->FrtHold3) {
    rv = st->OutHeld;
  } else if (hybOnly != 0) {
    rv = P->i(kP_Dispatch_EnaPvMeasDispatch) != 0 ? S->HybPwrAtInv.f()
                                                  : 0.01f * S->HybPwrAtPc.f() * S->HybPwrAtNom.f();
  } else if (batAvail && sysRise) {
    rv = frqCtrlPrev->f();
  } else if ((batAvail && sysState) || (cmd == kCmdGridForming && cmdEvent) || (s15 && !st->State15Prev)) {
    const float fN = static_cast<float>(P->rec[kP_Meas_FacNom].u());
    // Takes the frequency-dependent share out of the inverter power. A frequency 0.1 above
    // nominal, with BatPwrAtNomGf 1000 and a droop factor of 0.4, lowers it by 40 before scaling.
    rv = (S->BatPwrAtInv.f() - (S->PoiFrq.f() - fN) * S->BatPwrAtNomGf.f() * P->f(kP_Dispatch_GriFormDrpHz)) * wScal;
  } else {
    rv = S->BatPwrAtInv.f();
  }
  // The pilot part is fed forward separately, so the PI controller must restart from the remainder
  // alone. At gain 1, a setpoint of 500 and an inverter power of 520 leave 20.
  if (gain != 0.0f) rv = rv - (spnt + pilot);
  const float pilotPc = gain > 0.0f ? (pilot + spnt) * 100.0f / nomD : 0.0f;
  // 19. PI limits.
  float upper, lower;
  mrd_PilotBand(limPc, upperPc, lowerPc, pilotPc, upper, lower);
  // 20. Measurement filter.
  const float tau = resetReq ? 0.0f : key(kP_BatPwrAtCtrl_MeasFilterTm).f();
  if (!mrd_Filter(meas, tau, Ts, st->MeasFilt, st->MeasFiltPrev, st->FirstFilt, st->FiltActive)) st->MeasFilt = meas;
  // 21, 22. Base and the PI controller.
  float base = key(kP_BatPwrAtCtrl_EnaAdapCtrl).i() != 0 ? batPwrNom : Nom;
  if (base == 0.0f) base = 1.0f;
  const float kp = key(kP_BatPwrAtCtrl_CtrlKp).f(), ki = key(kP_BatPwrAtCtrl_CtrlKi).f() * Ts;
  const bool enable = batPwrNom != 0.0f && ena && (opMode == kOpNormal || opMode == kOpSafe);
  // A measurement held at its last usable value (its meter failed) holds
  // the correction as well: the loop does not integrate a stale error.
  const bool hold = cmdHold || frtOn || (pulse && gain != 0.0f) || startPhase || ctrlMode == 3 || opMode == kOpSafe ||
                    measHeld;
  // Safe mode holds the controller, and the first step after leaving it resets the controller to
  // the present reset value.
  const bool reset = resetReq || (st->OpMode2Prev && opMode != kOpSafe);
  PiCtrl_step(enable ? 1 : 0, kp, ki, PiCtrl_awuGain(kp, ki), 1.0f, (rv - ffOfs) * 100.0f / nomD, upper,
              lower, spnt * 100.0f / base, mrd_Samples(delay), st->MeasFilt * 100.0f / base, hold ? 1 : 0, gain,
              reset ? 1 : 0, &st->PiOut, &st->Pi);
  // 23. Output.
  const float out = mrd_PilotOutput(pilotPc, st->PiOut, batPwrNom, ffOfs);
  *out15 = out;
  *out16 = bs != 0 ? 2u : 1u;
  // 24. Previous-step values.
  st->SpntNetPrev = net;
  st->SpntPrevA = st->SpntPrevB = st->SpntPrevC = spnt;
  st->GainPrev = gain;
  st->BelowPrev = below ? 1 : 0;
  st->AbovePrev = above ? 1 : 0;
  st->StepLatchPrev = st->StepLatch;
  st->OvrLatchPrev = st->OvrLatch;
  st->CmdAPrev = cmdA ? 1 : 0;
  st->CmdBPrev = cmdB ? 1 : 0;
  st->GridOpCmdPrev = cmd;
  st->InvAvailBPrev = S->InvAvailB.i();
  st->StartPhasePrev = startPhase ? 1 : 0;
  st->FrtOffPrev1 = st->FrtOffPrev2 = st->FrtOffPrev3 = frtOn ? 0 : 1;
  st->UpperPrev = upperPc;
  // Stored before the -limPc bound, so that a held value is bounded again with the limit then in
  // force.
  st->LowerPrev = lowerRaw;
  st->OutPrev = out;
  // Keeps the ramped limit, not the available power, since the release of the ramp is judged by
  // it.
  st->DisLimPrev = st->LimRl[0];
  st->HoldLimPrev = stbyActive;
  st->AtDisLimPrev = atDisLim ? 1 : 0;
  st->SysStatePrev = sysState ? 1 : 0;
  st->State15Prev = s15 ? 1 : 0;
  st->OpMode2Prev = opMode == kOpSafe ? 1 : 0;
}

}  // namespace korva::mardo
