// Control block PvPwrAtCtrl: the PV twin of the battery controller. The PV
// setpoint passes as a pilot part; a PI correction closes the loop on the
// measured power; the limits come from the available PV power and the hybrid
// inverters' charge capability.
#include "controllers/mardo/blocks/pv_pwr_at_ctrl.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

// Each step converts limits, setpoint and measurement to percent, derives reset and hold
// conditions from changes since the last step, runs the PI controller and adds its correction to
// the pilot part. The edges come from comparing present values with the Prev fields, which are
// therefore written only at the end; writing them earlier would hide the edges. Histories of the
// limits and the output stand in for live values during an FRT. Init sets just the first-run
// flags, the PI state and one filter memory, so it relies on a zero-filled state.
void PvPwrAtCtrl_init(PvPwrAtCtrlState* st) {
  PiCtrl_init(&st->Pi);
  st->FirstTmSpnt = st->FirstFilt = st->FirstUpperHist = st->FirstLowerHist = st->FirstOutHist = 1;
  st->MeasFiltPrev = 0.0f;
}

float PvPwrAtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t opMode,
                       std::int32_t frt, float spnt, float feedback, float pvNom, const MardoConstData* cd,
                       PvPwrAtCtrlState* st, bool measHeld) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const float Nom = P->f(kP_GridService_PwrAtNomPoi);
  const float meas = feedback;
  const float gain = P->f(kP_PvPwrAtCtrl_PilotControlGain);
  const float ffOfs = P->f(kP_PvPwrAtCtrl_FeedForwardOffset);
  const std::int32_t delay = P->i(kP_PvPwrAtCtrl_SpntDelaySamples);
  const float limPc = P->f(kP_PvPwrAtCtrl_PiCtrlLimPc);
  // The substitute 1 only keeps the divisions finite; enable is false when pvNom is zero.
  const float nomD = pvNom == 0.0f ? 1.0f : pvNom;
  const bool frtOn = frt != 0;
  // FRT flags and the pre-FRT histories.
  st->FrtHold1 = (frtOn || !st->FrtOffPrev1) ? 1 : 0;
  st->FrtHold2 = (frtOn || !st->FrtOffPrev2) ? 1 : 0;
  st->FrtHold3 = (frtOn || !st->FrtOffPrev3) ? 1 : 0;
  const std::int32_t pre = P->i(kP_FrtDetection_PreFrtSamples);
  mrd_PreFrtHold(st->UpperHist, st->FirstUpperHist, st->UpperHeld, st->UpperPrev, st->FrtHold1, pre);
  mrd_PreFrtHold(st->LowerHist, st->FirstLowerHist, st->LowerHeld, st->LowerPrev, st->FrtHold2, pre);
  mrd_PreFrtHold(st->OutHist, st->FirstOutHist, st->OutHeld, st->OutPrev, st->FrtHold3, pre);
  // 1, 2. Limits in percent.
  const float lowerRaw = st->FrtHold2 ? st->LowerHeld : -S->HybPwrAtNom.f() * 100.0f / nomD;
  const float lowerPc = mrd_Max(lowerRaw, -limPc);
  const float upperPc = st->FrtHold1 ? st->UpperHeld : S->PvPwrAtAvail.f() * 100.0f / nomD;
  // 3, 4. Pilot and reset value.
  const float pilot = gain > 0.0f ? std::fabs(1.0f - gain) * std::fabs(spnt) : 0.0f;
  // The reset value comes from the held output during an FRT, otherwise from the measured power or
  // from the dispatched percentage.
  float rv;
  if (st->FrtHold3) {
    rv = st->OutHeld;
  } else if (P->i(kP_Dispatch_EnaPvMeasDispatch) != 0) {
    rv = S->PvPwrAtInv.f();
  } else {
    rv = 0.01f * S->PvPwrAtPc.f() * pvNom;
  }
  // The pilot part is taken out so that the PI controller restarts with the correction alone. With
  // gain 1.05 and a setpoint of 10, pilot + spnt is 10.5, so rv = 11 leaves 0.5, or 2.5 percent of
  // a pvNom of 20.
  if (gain > 0.0f) rv = rv - (pilot + spnt);
  const float rvPc = pvNom == 0.0f ? 0.0f : 100.0f * rv / pvNom;
  // 5. Setpoint change.
  const float thrStep = P->f(kP_PvPwrAtCtrl_StepResetThrsldPc) * 0.01f * Nom;
  const float thrOvr = P->f(kP_PvPwrAtCtrl_OvershootResetPc) * 0.01f * Nom;
  const float tl = static_cast<float>(mrd_Samples(delay)) * Ts * 2.0f;
  // The latch time is twice the setpoint delay but at least 2 seconds.
  const float tLatch = tl > 2.0f ? tl : 2.0f;
  const float net = P->i(kP_GridService_EnaLoadCovering) != 0 ? spnt - S->LoadPwrAt.f() : spnt;
  // With load covering a change of the load counts as a setpoint change too. The negated equality
  // makes NaN count as changed.
  const bool changed = !(net == st->SpntNetPrev);
  mrd_Timer(st->TmSpnt, st->TmSpntInc, !changed, Ts);
  if (st->FirstTmSpnt) {
    st->FirstTmSpnt = 0;
    // Starting the timer at its end value lets the first step count as settled.
    st->TmSpnt = tLatch;
  }
  const bool settled = st->TmSpnt >= tLatch;
  // 6. Step trigger and latch (mirrored: a PV setpoint falling below the measurement).
  const bool above = spnt > meas + thrStep;
  const bool below = spnt < meas - thrOvr;
  bool trigger = false;
  if (!st->StartPhasePrev) {
    // This catches a setpoint that drops from above the measurement into its band. With a
    // measurement of 10 and thrStep = 1, a move from 15 to 10.5 triggers, as 10.5 is at most 11
    // and the jump of 4.5 exceeds 1.
    const bool a = changed && st->AbovePrev && spnt <= meas + thrStep && std::fabs(spnt - st->SpntPrevA) > thrStep;
    // The second case fires once, when the setpoint first lies below the measurement by more than
    // thrOvr.
    const bool b = (settled || P->i(kP_SpntRamp_EnaPvCloudRamp) != 0) && below && !st->BelowPrev;
    trigger = a || b;
  }
  mrd_TimedLatch(trigger, st->StepLatch, st->StepLatchRun, st->TmStep, st->TmStepInc, tLatch, Ts);
  // 7, 8, 9. Resets.
  const bool opMode01 = opMode == kOpSlowStop || opMode == kOpOff;
  const bool opRise = opMode01 && !st->OpMode01Prev;
  const bool stepRise = st->StepLatch && !st->StepLatchPrev;
  bool stepReset = st->StartPhasePrev || opRise;
  // A latched step resets the controller only on its rising edge and not during an FRT.
  if (P->i(kP_PvPwrAtCtrl_EnaStepReset) != 0) stepReset = stepReset || (frt == 0 && stepRise);
  const std::int32_t ctrlMode = P->i(kP_GridService_PoiPwrAtCtrlMode);
  // Gain and inverter changes reset for one step, while an FRT or control mode 3 keeps the reset
  // on throughout.
  const bool resetReq = stepReset || S->InvAvailC.i() != st->InvAvailCPrev || !(gain == st->GainPrev) || frtOn ||
                        ctrlMode == 3;
  // 10. Overshoot.
  bool ovr = false;
  if (!st->StartPhasePrev) {
    // The comparison follows the sign of the setpoint, so it asks whether the measured magnitude
    // is too large: with thrOvr = 2, a setpoint of 5 and a measurement of 8 qualify, as do -5 and
    // -8.
    const bool past = spnt <= 0.0f ? spnt > meas + thrOvr : spnt < meas - thrOvr;
    ovr = std::fabs(spnt - st->SpntPrevB) > thrStep || (spnt == st->SpntPrevC && past);
  }
  mrd_TimedLatch(ovr, st->OvrLatch, st->OvrLatchRun, st->TmOvr, st->TmOvrInc, tLatch, Ts);
  const bool ovrRise = st->OvrLatch && !st->OvrLatchPrev;
  const bool pulse = mrd_EdgePulse(ovrRise, st->OvrRiseHist, st->OvrPulse, delay);
  // 11, 12.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool startPhase = phase == kStartPhase;
  const float pilotPc = gain > 0.0f ? (pilot + spnt) * 100.0f / nomD : 0.0f;
  float upper, lower;
  mrd_PilotBand(limPc, upperPc, lowerPc, pilotPc, upper, lower);
  // 13. Measurement filter.
  const float tau = resetReq ? 0.0f : P->f(kP_PvPwrAtCtrl_MeasFilterTm);
  // When the filter does not run, the raw measurement takes its place, so a reset does not work on
  // a lagging value.
  if (!mrd_Filter(meas, tau, Ts, st->MeasFilt, st->MeasFiltPrev, st->FirstFilt, st->FiltActive)) st->MeasFilt = meas;
  // 14, 15. Base and the PI controller.
  float base = P->i(kP_PvPwrAtCtrl_EnaAdapCtrl) != 0 ? pvNom : Nom;
  // Setpoint and measurement share this base, whereas the limits and the reset value are
  // percentages of pvNom.
  if (base == 0.0f) base = 1.0f;
  const float kp = P->f(kP_PvPwrAtCtrl_CtrlKp), ki = P->f(kP_PvPwrAtCtrl_CtrlKi) * Ts;
  const bool enable = pvNom != 0.0f && ena != 0 && (opMode == kOpNormal || opMode == kOpSafe);
  // A measurement held at its last usable value holds the correction.
  const bool hold =
      frtOn || (pulse && gain != 0.0f) || startPhase || ctrlMode == 3 || opMode == kOpSafe || measHeld;
  // Safe mode keeps the controller enabled but held; leaving it resets the controller.
  const bool reset = resetReq || (st->OpMode2Prev && opMode != kOpSafe);
  PiCtrl_step(enable ? 1 : 0, kp, ki, PiCtrl_awuGain(kp, ki), 1.0f, rvPc - ffOfs * 100.0f / nomD, upper,
              lower, spnt * 100.0f / base, mrd_Samples(delay), st->MeasFilt * 100.0f / base, hold ? 1 : 0, gain,
              reset ? 1 : 0, &st->PiOut, &st->Pi);
  // 16. Result and the previous-step values.
  const float out = mrd_PilotOutput(pilotPc, st->PiOut, pvNom, ffOfs);
  st->SpntNetPrev = net;
  st->SpntPrevA = st->SpntPrevB = st->SpntPrevC = spnt;
  st->GainPrev = gain;
  st->AbovePrev = above ? 1 : 0;
  st->BelowPrev = below ? 1 : 0;
  st->StepLatchPrev = st->StepLatch;
  st->OvrLatchPrev = st->OvrLatch;
  st->OpMode01Prev = opMode01 ? 1 : 0;
  st->InvAvailCPrev = S->InvAvailC.i();
  st->StartPhasePrev = startPhase ? 1 : 0;
  // The flag is stored inverted, so that zero means an FRT or no earlier step.
  st->FrtOffPrev1 = st->FrtOffPrev2 = st->FrtOffPrev3 = frtOn ? 0 : 1;
  st->UpperPrev = upperPc;
  // The value before the cut to limPc goes into the history, and the cut is applied again after
  // the hold.
  st->LowerPrev = lowerRaw;
  st->OutPrev = out;
  st->OpMode2Prev = opMode == kOpSafe ? 1 : 0;
  return out;
}

}  // namespace korva::mardo
