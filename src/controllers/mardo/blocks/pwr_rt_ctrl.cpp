// Control block PwrRtCtrl: the reactive setpoint passes as a pilot part (or
// is switched to a reactive limit), a PI correction in percent of the
// dispatched inverters' reactive capacity closes the loop on the controlled
// reactive power. Around it: holds after setpoint steps, overshoots and
// command changes, a hold over a fault ride-through, output limits that ramp
// to 0 in standby and bumpless start values for grid-forming operation.
#include "controllers/mardo/blocks/pwr_rt_ctrl.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void PwrRtCtrl_init(PwrRtCtrlState* st) {
  st->Frt.First = st->FirstTmCmd = 1;
  mrd_FilterInit(st->Filt);
  st->ChartInit = st->Chart = 0;
  PiCtrl_init(&st->Pi);
}

bool PwrRtCtrl_check(PwrRtCtrlState* st) {
  if (!st->ChartInit || (st->Chart >= 1 && st->Chart <= 3)) return false;
  st->ChartInit = st->Chart = 0;
  return true;
}

void PwrRtCtrl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t vtgCtrlMode, std::int32_t opMode,
                    std::int32_t frt, float spnt, float feedback, float nom, const MardoSignalRecord* vtgCtrlPrev,
                    float lim10, float lim11, std::uint8_t stbyActive, float batSpnt,
                    const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState, float pvRtAvail,
                    float batRtAvailPos, float batRtAvailNeg, std::uint8_t* out19, MardoSignalRecord* out20,
                    MardoSignalRecord* out21, std::int32_t* out22, const MardoConstData* cd, PwrRtCtrlState* st,
                    bool measHeld) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const std::int32_t ps = plantState->i();
  const std::int32_t sub = plantSubState->i();
  const std::int32_t cmd = P->i(kP_Dispatch_GridOpCmdQTS);
  const float nomAt = P->f(kP_GridService_PwrAtNomPoi);
  const float nomRt = P->f(kP_GridService_PwrRtNomPoi);
  const float Qm = feedback, Qup = lim10, Qlo = lim11;
  // 1. Parameter set: the switched keys of the chosen set, the rest of set 1.
  const int o = mrd_PwrRtSetOffset(P);
  const bool dyn = P->i(kP_PwrRtCtrl_EnaDynSpntSwitch + o) != 0;
  const float ovs = P->f(kP_PwrRtCtrl_OvershootResetPc + o);
  const float kpil = P->f(kP_PwrRtCtrl_PilotControlGain + o);
  const std::int32_t nd = P->i(kP_PwrRtCtrl_SpntDelaySamples + o);
  const float stepThr = P->f(kP_PwrRtCtrl_StepResetThrsldPc + o);
  const float kpil1 = P->f(kP_PwrRtCtrl_PilotControlGain);
  const std::int32_t nd1 = P->i(kP_PwrRtCtrl_SpntDelaySamples);
  const float ffOfs = P->f(kP_PwrRtCtrl_FeedForwardOffset);
  // 2. Dynamic switch of the setpoint to a reactive limit.
  const float hys = 0.01f * P->f(kP_PwrRtCtrl_DynSpntSwitchHysPc) * nomRt;
  const bool Dyn = dyn && kpil == 0.0f;
  float Qs = spnt;
  if (!st->ChartInit) {
    st->ChartInit = 1;
    st->Chart = 2;
  } else if (st->Chart == 1) {
    if (Qup > spnt || !Dyn) st->Chart = 2;
    else Qs = Qup;
  } else if (st->Chart == 3) {
    if (spnt > Qlo || !Dyn) st->Chart = 2;
    else Qs = Qlo;
  } else if (Qm > Qup + hys && spnt > Qup && Dyn) {
    st->Chart = 1;
    Qs = Qup;
  } else if (Qlo - hys > Qm && Qlo > spnt && Dyn) {
    st->Chart = 3;
    Qs = Qlo;
  }
  if (!Dyn) Qs = spnt;
  // 3. Pilot magnitude.
  float Qpil = 0.0f;
  if (kpil > 0.0f) {
    const float Pp = S->PvPresent.i() != 0 ? S->PoiPwrAt.f() : batSpnt;
    Qpil = std::sqrt(Pp * Pp + Qs * Qs) * std::fabs(1.0f - kpil);
  }
  // 5. FRT hold and the value held over it.
  const bool frtOn = frt != 0;
  float held;
  const bool hold = mrd_RtFrtHold(st->Frt, frtOn, st->OutPrev, P->i(kP_FrtDetection_PreFrtSamples), held);
  // 6. Grid-forming conditions and the command change.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool cgf = ps == kPlantGen || (ps == kPlantGrid && cmd == kCmdGridForming);
  const bool chg = mrd_RtCmdChange(st->Cmd, ps, sub, cmd, phase);
  // 7. Start value of the integrator.
  const bool batAvail = S->BatPresent.i() == S->InvAvailA.i();
  const bool sub15 = sub == kSubSepPrepare;
  float Qb;
  if (hold) {
    Qb = held;
  } else if (batAvail && cgf && !st->CgfPrev) {
    Qb = vtgCtrlPrev->f();
  } else if ((batAvail && cgf) || (cmd == kCmdGridForming && chg) || (sub15 && !st->Sub15Prev)) {
    Qb = mrd_GridFormRt(P, S, st->VArScalPrev, st->InvVArScal);
  } else {
    Qb = S->PvPwrRtInv.f() + S->BatPwrRtInv.f();
  }
  if (kpil > 0.0f) Qb = Qb - (Qpil + Qs);
  // 8. Enable chart.
  const bool on = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps);
  // 9. Output limits, ramped to 0 in standby.
  *out19 = mrd_StbyRampsRun(st->Lim, P, S, stbyActive != 0, st->OutPrev, batRtAvailPos, batRtAvailNeg, Ts) ? 1 : 0;
  const float nom0 = nom == 0.0f ? 1.0f : nom;
  const float Lu = 100.0f * (st->Lim.Ramp[0] + pvRtAvail) / nom0;
  const float Ll = -100.0f * (st->Lim.Ramp[1] + pvRtAvail) / nom0;
  // 10. PI limits around the pilot part.
  const float lim = P->f(kP_PwrRtCtrl_PiCtrlLimPc);
  const float pilotPc = kpil1 > 0.0f ? 100.0f * (Qpil + Qs) / nom0 : 0.0f;
  float upper, lower;
  mrd_PilotBand(lim, Lu, mrd_Max(Ll, -lim), pilotPc, upper, lower);
  // 11. Measurement filter, off on a parameter change.
  const bool rst1 = st->StartPhasePrev || S->InvAvailC.i() != st->InvAvailCPrev ||
                    S->InvAvailB.i() != st->InvAvailBPrev || !(kpil == st->GainPrev) || chg || frtOn;
  const float Qf = mrd_FilterRun(st->Filt, Qm, rst1 ? 0.0f : P->f(kP_PwrRtCtrl_MeasFilterTm), false, Ts);
  // 12. Command-change timer.
  if (st->FirstTmCmd) {  // settled from the start unless the first step is a change
    st->FirstTmCmd = 0;
    st->TmCmd = 2.0f;
  }
  mrd_Timer(st->TmCmd, st->TmCmdInc, !chg, Ts);
  const bool settled = st->TmCmd >= 2.0f;
  // 13. Setpoint step and overshoot.
  bool step = false;
  if (!st->StartPhasePrev) {
    const float A = 0.01f * ovs * nomAt;
    const bool over = Qs > 0.0f ? Qm - A > Qs : Qs > A + Qm;
    step = std::fabs(Qs - st->SpntPrevA) > 0.01f * stepThr * nomAt || (Qs == st->SpntPrevB && over);
  }
  // 14. Step hold and its delayed copy.
  const float tmin2 = 2.0f * static_cast<float>(nd) * Ts;
  const float tmin = tmin2 > 2.0f ? tmin2 : 2.0f;
  const std::uint8_t latchPrev = st->StepLatch;
  mrd_Timer(st->TmStep, st->TmStepInc, latchPrev != 0, Ts);
  const bool expired = st->TmStep >= tmin;
  st->StepLatch = (latchPrev ? (step || !expired) : step) ? 1 : 0;
  const bool rise = st->StepLatch && !latchPrev;
  const bool delayed = mrd_EdgePulse(rise, st->StepRiseHist, st->DelayedHold, nd);
  // 15. The PI controller in percent.
  const float base = P->i(kP_PwrRtCtrl_EnaAdapCtrl) != 0 ? nom : nomRt;
  const float base0 = base == 0.0f ? 1.0f : base;
  const float kp = P->f(kP_PwrRtCtrl_CtrlKp), ki = P->f(kP_PwrRtCtrl_CtrlKi) * Ts;
  const bool enable = nom != 0.0f && on && (opMode == kOpNormal || opMode == kOpSafe);
  const float start = 100.0f * Qb / (nom + (nom == 0.0f ? kMrdFltMax : 0.0f)) - 100.0f * ffOfs / nom0;
  // A feedback held at its last usable value holds the correction.
  const bool piHold =
      !settled || frtOn || (delayed && kpil != 0.0f) || phase == kStartPhase || opMode == kOpSafe || measHeld;
  const bool reset = rst1 || (st->OpMode2Prev && opMode != kOpSafe);
  PiCtrl_step(enable ? 1 : 0, kp, ki, PiCtrl_awuGain(kp, ki), 1.0f, start, upper, lower, 100.0f * Qs / base0,
              mrd_Samples(nd1), 100.0f * Qf / base0, piHold ? 1 : 0, kpil1, reset ? 1 : 0, &st->PiOut, &st->Pi);
  // 16. Command and outputs.
  const float out = mrd_PilotOutput(pilotPc, st->PiOut, nom, ffOfs);
  *out20 = mrd_RecordF(kStatusValid, kKindFloat, out);
  *out21 = mrd_RecordI(kStatusValid, kKindInt, on ? 1 : 0);
  *out22 = o != 0 ? 2 : 1;
  // Previous-step values.
  st->OutPrev = out;
  st->CgfPrev = cgf ? 1 : 0;
  st->Sub15Prev = sub15 ? 1 : 0;
  st->StartPhasePrev = phase == kStartPhase ? 1 : 0;
  st->OpMode2Prev = opMode == kOpSafe ? 1 : 0;
  st->InvAvailCPrev = S->InvAvailC.i();
  st->InvAvailBPrev = S->InvAvailB.i();
  st->GainPrev = kpil;
  st->SpntPrevA = st->SpntPrevB = Qs;
}

}  // namespace korva::mardo
