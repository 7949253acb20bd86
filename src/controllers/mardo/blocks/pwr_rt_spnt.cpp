// Control block PwrRtSpnt: the POI reactive-power setpoint and its limits, and
// the reactive setpoint ramp and filter that shapes it.
#include "controllers/mardo/blocks/pwr_rt_spnt.hpp"

#include <cmath>

namespace korva::mardo {

// Adds five reactive-power requests, bounds the sum and sends it through a ramp or a filter to the
// output record. PwrRtSpnt_step expects one call per sample time: it works out the limits, two of
// them through PwrRtVtgLim_step and PwrRtPwrAtLim_step, clamps the sum and hands it to
// PwrRtRamp_step. The ramp stage also tracks the present reactive power, so that a reset restarts
// the setpoint from where the plant is. Filters, latches and edge memories live in the caller's
// state, which must be zero-filled and then initialised before the first step.
void PwrRtVtgLim_init(MrdFilterState* st) { mrd_FilterInit(*st); }

// Each limit is a straight line through two points of voltage and reactive power, read at the
// filtered POI voltage. With upper points (110, -40) and (105, 0) the slope is -8, so 107 gives
// -40 + 8 * 3 = -16 before the clamp.
void PwrRtVtgLim_step(std::int32_t ena, const MardoParameters* P, const MardoSignals* S, std::int32_t hold, float* out,
                      const MardoConstData*, MrdFilterState* st) {
  const float Vn = P->f(kP_PwrRtVtgLim_VtgNom);
  const float Nq = P->f(kP_GridService_PwrRtNomPoi);
  const float Uu1 = Vn + Vn * 0.01f * P->f(kP_PwrRtVtgLim_VtgOffsetsUpLim);
  const float Uu2 = Vn + Vn * 0.01f * P->f(kP_PwrRtVtgLim_VtgOffsetsUpLim + 1);
  const float Ul1 = Vn + Vn * 0.01f * P->f(kP_PwrRtVtgLim_VtgOffsetsLoLim);
  const float Ul2 = Vn + Vn * 0.01f * P->f(kP_PwrRtVtgLim_VtgOffsetsLoLim + 1);
  const float QU1 = 0.01f * P->f(kP_PwrRtVtgLim_PwrRtDataPcUpLim) * Nq;
  const float QU2 = 0.01f * P->f(kP_PwrRtVtgLim_PwrRtDataPcUpLim + 1) * Nq;
  const float QL1 = 0.01f * P->f(kP_PwrRtVtgLim_PwrRtDataPcLoLim) * Nq;
  const float QL2 = 0.01f * P->f(kP_PwrRtVtgLim_PwrRtDataPcLoLim + 1) * Nq;
  // The filter runs even while the limit is disabled, so its state is up to date when ena is set
  // again.
  const float V = mrd_FilterRun(*st, S->PoiVtg.f(), P->f(kP_PwrRtVtgLim_VtgFilterTm), hold != 0, MardoSampleTime);
  float dL = Ul1 - Ul2, dU = Uu1 - Uu2;
  // Two equal voltages would divide by zero; the tiny substitute makes the line an almost vertical
  // step there.
  if (dL == 0.0f) dL = -1e-6f;
  if (dU == 0.0f) dU = -1e-6f;
  const float lineL = QL1 + (QL1 - QL2) / dL * (V - Ul1);
  const float lineU = QU1 + (QU1 - QU2) / dU * (V - Uu1);
  if (ena != 0) {
    // Both lines are held to the same range, QU1 to QL2, so extrapolation beyond the configured
    // voltages cannot leave it.
    out[0] = lineU > QL2 ? QL2 : (lineU < QU1 ? QU1 : lineU);
    out[1] = lineL > QL2 ? QL2 : (lineL < QU1 ? QU1 : lineL);
  } else {
    // Extreme values drop out of the minimum and maximum chains in PwrRtSpnt_step.
    out[0] = kMrdFltMax;
    out[1] = -kMrdFltMax;
  }
}

void PwrRtPwrAtLim_init(MrdFilterState* st) { mrd_FilterInit(*st); }

// Reads both limits from curves over the filtered active power: the POI measurement while reactive
// control is on, otherwise the sum of the inverter powers.
void PwrRtPwrAtLim_step(const MardoParameters* P, std::int32_t vtgCtrlMode, std::int32_t ena,
                        const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold, float* up,
                        float* lo, const MardoConstData*, MrdFilterState* st) {
  const std::int32_t ps = plantState->i();
  const float p0 = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps) ? S->PoiPwrAt.f() : S->PvPwrAtInv.f() + S->BatPwrAtInv.f();
  const float p = mrd_FilterRun(*st, p0, P->f(kP_PwrAtPwrRtCurve_PwrAtFilterTm), hold != 0, MardoSampleTime);
  // Tested only after the filter has run, so the filtered power stays current through plant state
  // 2 and while disabled.
  if (ena == 0 || ps == 2) {
    *up = kMrdFltMax;
    *lo = -kMrdFltMax;
    return;
  }
  const float Nq = P->f(kP_GridService_PwrRtNomPoi);
  // One percent of the nominal active power, the scale for the curve's percent axis. The curve
  // result is a percentage too: with Nq = 500, a value of 40 becomes 200.
  const float sx = 0.01f * P->f(kP_GridService_PwrAtNomPoi);
  *lo = 0.01f * Nq * mrd_Curve10(P, kP_PwrRtPwrAtLim_PwrAtLimLoPc, kP_PwrRtPwrAtLim_PwrRtLimLoPc, sx, 0.0f, p);
  *up = 0.01f * Nq * mrd_Curve10(P, kP_PwrRtPwrAtLim_PwrAtLimHiPc, kP_PwrRtPwrAtLim_PwrRtLimHiPc, sx, 0.0f, p);
}

// Only what differs from zero is set here; the latches and previous values rely on the zero fill.
// FirstRun makes the first step fill the whole history with one value.
void PwrRtRamp_init(PwrRtRampState* st) {
  st->FirstRun = 1;
  mrd_FilterInit(st->Filter);
}

float PwrRtRamp_step(std::int32_t vtgCtrlMode, const MardoParameters* P, const MardoSignals* S, float y,
                     const MardoSignalRecord* plantState, std::int32_t hold, const MardoSignalRecord* modeRec,
                     std::int32_t frt, const MardoConstData*, PwrRtRampState* st) {
  const float Ts = MardoSampleTime;
  const std::int32_t ps = plantState->i();
  const int o = mrd_PwrRtSetOffset(P);
  const bool ctrlOn = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps);
  // 1. FRT latch.
  if (st->FrtLatch) {
    // The latch sets at once but releases only after two consecutive steps with frt at zero, so a
    // one-step gap does not end it.
    if (frt == 0 && st->PrevFrtZero) st->FrtLatch = 0;
  } else {
    st->FrtLatch = frt != 0 ? 1 : 0;
  }
  // 2. Pre-FRT value.
  const float x0 = st->PrevTrack;
  if (st->FirstRun) {
    for (float& h : st->TrackHist) h = x0;
  }
  float pre;
  // The latch is updated before this point, so the step that first sees the fault already uses the
  // value held from the step before, not a sample taken during the fault.
  if (st->FrtLatch) {
    pre = st->HeldPreFrt;
  } else {
    std::int32_t n = P->i(kP_FrtDetection_PreFrtSamples);
    n = n < 0 ? 0 : (n > 20 ? 20 : n);
    // x0 is the tracking value of the last step and TrackHist[19] the one before it, so n = 1
    // reads index 19 and n = 20 reads index 0. The clamp of n keeps the index inside the array.
    pre = n == 0 ? x0 : st->TrackHist[20 - n];
  }
  // 3. Tracking value.
  const float Qu = S->PvPwrRtInv.f() + S->BatPwrRtInv.f();
  const float Pu = S->PvPwrAtInv.f() + S->BatPwrAtInv.f();
  const float gain = P->f(kP_PwrRtCtrl_PilotControlGain + o);
  float offset = 0.0f;
  if (!ctrlOn) {
    offset = P->f(kP_PwrRtCtrl_FeedForwardOffset + o);
    // With a gain other than 1, the deviation is charged on the apparent power: 30 active and 40
    // reactive give 50, and a gain of 0.9 adds 5 to the offset.
    if (gain > 0.0f) offset += std::sqrt(Pu * Pu + Qu * Qu) * std::fabs(1.0f - gain);
  }
  float track =
      Qu - offset - static_cast<float>(P->i(kP_GridService_EnaLoadCovering)) * S->LoadPwrRt.f();
  // During the latch the held value also enters the history through PrevTrack, so fault
  // measurements never reach it.
  if (st->FrtLatch) {
    track = pre;
  } else if (ctrlOn) {
    track = ps == 3 ? S->PoiPwrRt.f() : (ps == 1 ? -S->GenPwrRtMeas.f() : 0.0f);
  }
  // 4 to 6. Ramp states, leaving state 2 or voltage control, reset.
  const bool rampOk = mrd_ShapeGate(P->i(kP_SpntRamp_PwrRtMode), ps);
  // Stays true for a single step, because both conditions compare with the step before.
  const bool leave = ((st->PrevState2 && ps != 2) || (st->PrevVcFlag != 0 && vtgCtrlMode == 0)) && rampOk;
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const std::int32_t opMode = S->PlantOpMode.i();
  const std::uint32_t invC = S->InvAvailC.u(), invB = S->InvAvailB.u();
  // Events after which the old ramp position no longer fits the plant, such as more inverters
  // becoming available or control switching on or off. The negated equality also makes a NaN gain
  // reset.
  const bool reset = (leave && !st->PrevLeave) || phase == 2 || (opMode == 4 && !st->PrevOpMode4) ||
                     invC > st->PrevInvAvailC || invB > st->PrevInvAvailB ||
                     (ctrlOn ? 1u : 0u) != st->PrevCtrlOn || !(gain == st->PrevGain) || hold != 0;
  // On a reset the ramp and filter take the tracked value without delay, and later steps move from
  // there to y. From a tracked 10 to a request of 50 at a rate limit rl of 5 per second takes 8
  // seconds.
  const float u = reset ? track : y;
  // 7, 8. Start and reference.
  const bool start = st->PrevStartPhase2 || phase == 3;
  float qnomU = S->PvPwrRtNom.f() + S->BatPwrRtNom.f();
  // A nominal power of zero is replaced by the last non-zero one, so the reference R does not
  // collapse when the units drop out.
  if (qnomU == 0.0f) qnomU = st->PrevQnomUnits;
  float genNom = S->GenPwrAtNom.f();
  if (genNom == 0.0f) genNom = st->PrevGenPwrAtNom;
  const float R = ps == 3 ? P->f(kP_GridService_PwrRtNomPoi) : (ps == 1 ? genNom : qnomU);
  // 9, 10. Near and the mode-change latch.
  const bool near = 0.005f * R >= std::fabs(y - st->RateOut) || start;
  const double mode = static_cast<double>(modeRec->u());
  if (st->ChangeLatch) {
    // Release needs an unchanged mode code as well as arrival, so a second mode change on the way
    // keeps the switch-over filter time and rate in force.
    if (mode == static_cast<double>(st->PrevModeCode) && near) st->ChangeLatch = 0;
  } else {
    st->ChangeLatch = mode != static_cast<double>(st->PrevModeCode) ? 1 : 0;
  }
  // 11. Filter.
  float tf;
  if (reset || start) {
    tf = 0.0f;
  } else {
    tf = st->ChangeLatch ? P->f(kP_PwrRt_PwrRtSpntFilterTmSwitch) : P->f(kP_SpntRamp_PwrRtSpntFilterTm);
  }
  // Without permission to shape, the filter time is zero whatever was chosen above.
  if (!rampOk) tf = 0.0f;
  const bool fOn = mrd_Filter(u, tf, Ts, st->Filter.Out, st->Filter.Mem, st->Filter.Reset, st->Filter.On);
  // 12. Rate.
  float rm;
  if (st->ChangeLatch) {
    // A mode change takes precedence over the rate received by signal, which in turn takes
    // precedence over the parameter.
    rm = P->f(kP_PwrRt_PwrRtRateMaxSwitch);
  } else if (S->PwrRtSpntAuxD.valid()) {
    rm = S->PwrRtSpntAuxD.f();
  } else {
    rm = P->f(kP_SpntRamp_PwrRtRateMax);
  }
  rm *= kMrdRateKey;
  // 13. Slow stop.
  const bool opRise = opMode == 4 && !st->PrevOpMode4;
  // Entering operating mode 4 sets the latch, and it holds until the setpoint is reached. The same
  // edge triggers a reset, so the slow stop starts from the tracked value.
  st->SlowStopLatch = (st->SlowStopLatch ? (opRise || !near) : opRise) ? 1 : 0;
  const bool slowStop = st->SlowStopLatch && !rampOk;
  const float slowStopInv =
      mrd_KeptReciprocal(P->f(kP_SpntRamp_PwrRtSlowStopRampTm), st->PrevSlowStopTm, st->SlowStopInv);
  // 14. Rate limit.
  float rl;
  // A start without a reset lets RateOut jump straight to y; a reset lets it jump to the tracked
  // value.
  if (start || reset) {
    rl = kMrdFltMax;
  } else if (rampOk) {
    rl = rm;
  } else if (slowStop) {
    // Sized to cross the full reference in the slow-stop time: R = 1000 and 10 seconds give 100
    // per second.
    rl = R * slowStopInv;
  } else {
    rl = kMrdFltMax;
  }
  mrd_RateLimit(st->RateOut, u, rl * Ts);
  // 15. Result.
  float r;
  // Ramp and filter are alternatives fed with the same u, not a chain. With a non-zero filter time
  // RateOut still runs, because the test for arrival needs it.
  if (slowStop || P->f(kP_SpntRamp_PwrRtSpntFilterTm) == 0.0f) {
    r = st->RateOut;
  } else {
    r = fOn ? st->Filter.Out : u;
  }
  // 16. Update.
  st->HeldPreFrt = pre;
  st->PrevFrtZero = frt == 0 ? 1 : 0;
  st->PrevTrack = track;
  st->FirstRun = 0;
  for (int j = 0; j < 19; ++j) st->TrackHist[j] = st->TrackHist[j + 1];
  // Stores x0, not the new track, which keeps the history one step behind PrevTrack.
  st->TrackHist[19] = x0;
  st->PrevState2 = ps == 2 ? 1 : 0;
  st->PrevVcFlag = static_cast<std::uint32_t>(vtgCtrlMode);
  st->PrevLeave = leave ? 1 : 0;
  st->PrevOpMode4 = opMode == 4 ? 1 : 0;
  st->PrevInvAvailC = invC;
  st->PrevInvAvailB = invB;
  st->PrevCtrlOn = ctrlOn ? 1u : 0u;
  st->PrevGain = gain;
  st->PrevStartPhase2 = phase == 2 ? 1 : 0;
  st->PrevModeCode = modeRec->u();
  st->PrevQnomUnits = qnomU;
  st->PrevGenPwrAtNom = genNom;
  return r;
}

void PwrRtSpnt_init(PwrRtSpntState* st) {
  mrd_FilterInit(st->PoiPwrAtFilter);
  PwrRtVtgLim_init(&st->PwrRtVtgLim_Filter);
  PwrRtPwrAtLim_init(&st->PwrRtPwrAtLim_Filter);
  PwrRtRamp_init(&st->PwrRtRamp);
}

void PwrRtSpnt_step(std::int32_t vtgCtrlMode, std::int32_t enaPwrAtLim, std::int32_t enaVtgLim,
                    const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P,
                    std::int32_t hold, std::uint16_t droopActive, const MardoSignalRecord* fixCosPhi,
                    const MardoSignalRecord* extSpnt, const MardoSignalRecord* cosPhiP,
                    const MardoSignalRecord* vtgDroop, const MardoSignalRecord* pwrAtCurve,
                    const MardoSignalRecord* modeRec, std::int32_t frt, MardoSignalRecord* out16, float* out17,
                    float* out18, float* out19, float* out20, const MardoConstData* cd, PwrRtSpntState* st) {
  const std::int32_t ps = plantState->i();
  const float Nq = P->f(kP_GridService_PwrRtNomPoi);
  // 1. The sum is formed before the setpoint record (which may share input 13's place) is written.
  const float qsum = fixCosPhi->f() + extSpnt->f() + cosPhiP->f() + vtgDroop->f() + pwrAtCurve->f();
  // 2, 3.
  const int o = mrd_PwrRtSetOffset(P);
  // With the dynamic switch enabled and no pilot gain, the sum goes on unbounded in step 12; the
  // reported limits are unaffected.
  const bool noLimits = P->i(kP_PwrRtCtrl_EnaDynSpntSwitch + o) != 0 && P->f(kP_PwrRtCtrl_PilotControlGain + o) == 0.0f;
  const float qmaxExt = S->PoiPwrRtLimUp.valid() ? S->PoiPwrRtLimUp.f() : 1e7f;
  // 4. POI active power.
  const float pf = mrd_FilterRun(st->PoiPwrAtFilter, S->PoiPwrAt.f(), P->f(kP_GridService_PwrAtPoiFilterTm), hold != 0,
                                 MardoSampleTime);
  // 5. Power-factor limit.
  float qmaxCos = 1e6f, qminCos = -1e6f;
  const float cmin = P->f(kP_GridService_CosPhiMinPoi);
  // A minimum power factor of zero turns this limit off and leaves the wide defaults.
  if (!(cmin == 0.0f)) {
    float q = mrd_PfReactive(cmin, pf);
    if ((cmin < 0.0f) != (pf < 0.0f)) q = -q;
    qmaxCos = q;
    qminCos = -q;
  }
  // 6. Voltage-dependent limit.
  float qu[2];
  PwrRtVtgLim_step(enaVtgLim, P, S, hold, qu, cd, &st->PwrRtVtgLim_Filter);
  // 7. Apparent-power limit.
  const float sa = S->PoiPwrApLim.valid() ? std::fabs(S->PoiPwrApLim.f()) : 1e7f;
  const float s = mrd_Min(P->f(kP_GridService_PwrApNomPoi), sa);
  float d = s * s - pf * pf;
  // Active power above the apparent limit leaves no reactive room and would make the root invalid.
  // For s = 100, p = 60 gives 80, while p = 120 gives 0.
  if (d <= 0.0f) d = 0.0f;
  const float qav = std::sqrt(d);
  float qmaxS, qminS;
  std::int32_t prio = P->i(kP_GridService_PwrApPrioMode);
  // Mode 3 chooses by the droop flag of the previous step: active power first while the droop was
  // active, otherwise reactive power first.
  if (prio == 3) prio = st->PrevDroopActive != 0 ? 1 : 2;
  if (prio == 1) {
    qmaxS = qav;
    qminS = -qav;
  } else if (prio == 2) {
    // Reactive priority grants the whole apparent power, without deducting the active part.
    qmaxS = s;
    qminS = -s;
  } else {
    qmaxS = 1e6f;
    qminS = -1e6f;
  }
  const bool loadCov = P->i(kP_GridService_EnaLoadCovering) != 0;
  if (ps == 3) {
    if (loadCov) {
      qmaxS += S->LoadPwrRt.f();
      qminS += S->LoadPwrRt.f();
    }
  } else {
    qmaxS = 1e6f;
    qminS = -1e6f;
  }
  // 8. Active-power-dependent limit.
  float qmaxP, qminP;
  PwrRtPwrAtLim_step(P, vtgCtrlMode, enaPwrAtLim, plantState, S, hold, &qmaxP, &qminP, cd, &st->PwrRtPwrAtLim_Filter);
  // 9, 10. Upper and lower limits.
  float u = mrd_Min(qmaxCos, qmaxExt);
  u = mrd_Min(u, Nq);
  u = mrd_Min(u, qu[0]);
  u = mrd_Min(qmaxS, u);
  const float qmax = mrd_Min(qmaxP, u);
  const float qminExt = S->PoiPwrRtLimLo.valid() ? S->PoiPwrRtLimLo.f() : -1e7f;
  // Keeps the external lower limit from exceeding the external upper one: 30 against 20 becomes
  // 20.
  const float e = mrd_Min(qminExt, qmaxExt);
  float l = mrd_Max(qminCos, e);
  l = mrd_Max(l, -Nq);
  l = mrd_Max(l, qu[1]);
  l = mrd_Max(qminS, l);
  const float qmin = mrd_Max(qminP, l);
  // 11. Controller limits.
  float qmaxC = 1e6f, qminC = -1e6f;
  // The limits gathered above bind only in plant state 3; elsewhere the wide defaults apply.
  if (ps == 3) {
    qmaxC = qmax > Nq ? Nq : (qmax < -Nq ? -Nq : qmax);
    qminC = qmin > Nq ? Nq : (qmin < -Nq ? -Nq : qmin);
  }
  // 12. Bound the sum (a NaN sum passes).
  const float hi = noLimits ? kMrdFltMax : qmaxC;
  const float lo = noLimits ? -kMrdFltMax : qminC;
  const float y = qsum > hi ? hi : (lo > qsum ? lo : qsum);
  // 13. Ramp.
  const float r = PwrRtRamp_step(vtgCtrlMode, P, S, y, plantState, hold, modeRec, frt, cd, &st->PwrRtRamp);
  // 14. Outputs.
  const float pvAv = S->PvPwrRtAvail.f();
  *out17 = mrd_Min(S->BatPwrRtAvailPos.f() + pvAv, qmaxC);
  *out18 = mrd_Max(-S->BatPwrRtAvailNeg.f() - pvAv, qminC);
  float qsp = r;
  // Under load covering, the load's reactive power shifts the setpoint and both reported limits
  // alike, so their distances stay the same.
  if (loadCov) {
    const float ql = S->LoadPwrRt.f();
    *out19 = ql + qmaxC;
    *out20 = ql + qminC;
    qsp = ql + r;
  } else {
    *out19 = qmaxC;
    *out20 = qminC;
  }
  *out16 = mrd_RecordF(kStatusValid, kKindFloat, qsp);
  // Stored after use, which gives priority mode 3 its one-step delay.
  st->PrevDroopActive = droopActive;
  st->Requested = qsum;
  st->Bounded = y;
}

}  // namespace korva::mardo
