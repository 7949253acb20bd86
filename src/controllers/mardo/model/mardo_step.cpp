// The Mardo model step: every control block once, in the model's fixed
// order, with the glue computations between them and the values kept for the
// next step.
#include <cfloat>
#include <cmath>
#include <cstring>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_glue.hpp"
#include "controllers/mardo/model/mardo_model.hpp"

namespace korva::mardo {

namespace {

constexpr float kFltMax = FLT_MAX;  // 3.4028235e38: no limit
constexpr std::uint32_t kCountMax = 0xFFFFFFFFu;

// Stops at the top value instead of wrapping to 0, where a counter left running would look like a
// ramp that has just begun.
void countUp(std::uint32_t& c) {
  if (c != kCountMax) ++c;
}

}  // namespace

// The steady/ramping chart of a setpoint source change: mode 1 follows the
// source at once; a trigger starts mode 2, a ramp at the rate that covers the
// jump in D seconds, which ends after D seconds or once the output is within
// 1.0 of the source. first marks the chart's first step.
float mrd_RampChart(bool first, std::uint8_t& mode, std::uint32_t& count, float& rate, float& held, float& out,
                    float& last, float x, bool trigger, float D, float Ts) {
  // Counting comes before the mode test, so the step that triggers a ramp leaves 0 and the next
  // one sees 1. With D = 2 the limit is 50, and the fiftieth step after the trigger ends the ramp.
  countUp(count);
  if (first) {
    mode = 1;
    rate = kFltMax;
    held = x;
  } else if (mode == 2) {
    if (static_cast<float>(count) < D * 25.0f && std::fabs(last - x) >= 1.0f) {
      if (trigger) {
        mode = 2;
        count = 0;
        // A trigger during a ramp measures the jump from the present output and not from held: at
        // 40 on the way to 100 with D = 5 the new rate is 12 per second.
        rate = D > 0.0f ? std::fabs(x - last) / D : kFltMax;
      } else {
        held = x;
      }
    } else {
      mode = 1;
      // With no limit, the rate-limit call below closes the rest of the gap in this same step, so
      // a ramp ended by its time can finish with a jump.
      rate = kFltMax;
      held = x;
    }
  } else {
    if (trigger) {
      mode = 2;
      count = 0;
      // held still has the source value of the step before, because the steady branch refreshes it
      // only when no trigger comes. A source going from 100 to 600 with D = 5 gives 100 per
      // second; a D of 0 or less gives no limit.
      rate = D > 0.0f ? std::fabs(x - held) / D : kFltMax;
    } else {
      held = x;
    }
  }
  mrd_RateLimit(out, x, rate * Ts);
  last = out;
  return out;
}

// Transition ramp on the chosen source value x; D the ramp time in seconds.
float mrd_TransRamp(MardoTransRamp& r, float x, bool trigger, float D, float Ts) {
  const bool first = r.First != 0;
  r.First = 0;
  return mrd_RampChart(first, r.Mode, r.Count, r.Rate, r.Held, r.Out, r.Last, x, trigger, D, Ts);
}

// Ramp of a schedule change on the input record's value.
float mrd_SchedRamp(MardoSchedRamp& r, float in, bool same, bool active, float rampTm, float Ts) {
  // While same is false the input is ignored and Held, the last output, becomes the target, which
  // freezes the ramp where it stands.
  const float x = same ? in : r.Held;
  const float d = x - r.PrevIn;
  float rate;
  if (!active) {
    rate = kFltMax;
  } else if (r.ActivePrev) {
    rate = r.Rate;
  } else if (!(std::fabs(d) > 0.0f)) {
    // The negated comparison sends a NaN difference here too. When active rises without a jump,
    // the rate of the inactive step before, no limit, is kept.
    rate = r.Rate;
  } else {
    // A target moving from 200 to 500 with rampTm = 60 gives 5 per second; the branch for
    // ActivePrev then keeps that rate until active falls.
    rate = rampTm > 0.0f ? std::fabs(d / rampTm) : kFltMax;
  }
  float y = r.Out;
  mrd_RateLimit(y, x, rate * Ts);
  r.ActivePrev = active ? 1 : 0;
  r.Held = y;
  r.PrevIn = x;
  r.Rate = rate;
  r.Out = y;
  return y;
}

// Hold of a reactive capability over a fault ride-through; returns the value
// handed to the reactive blocks.
float mrd_RtHold(MardoRtHold& h, float live, std::int32_t frt, std::int32_t n) {
  if (h.Latch) {
    // Two steps in a row without ride-through are needed to release the latch, so the hold
    // outlasts the event by one step.
    if (frt == 0 && h.NotFrtPrev) h.Latch = 0;
  } else if (frt != 0) {
    h.Latch = 1;
  }
  if (h.First) {
    h.First = 0;
    // LastLive is still 0 from Mardo_initialize here, so the history starts as zeros and not as
    // the live value.
    for (float& v : h.Hist) v = h.LastLive;
  }
  float held, out;
  if (h.Latch) {
    // Saved comes from the last unlatched step and was itself read from the history. With n = 3
    // and the latch set in step 10, it is the output of step 5.
    held = h.Saved;
    out = h.Saved;
  } else {
    // The history holds the outputs older than LastLive: index 19 is two steps back, so 20 - n
    // reads n + 1 steps back. n must not exceed 20; zero or a negative n takes LastLive.
    held = n > 0 ? h.Hist[20 - n] : h.LastLive;
    out = live;
  }
  const float prevLive = h.LastLive;
  h.Saved = held;
  h.LastLive = out;
  std::memmove(h.Hist, h.Hist + 1, sizeof(float) * 19);
  h.Hist[19] = prevLive;
  h.NotFrtPrev = frt == 0 ? 1 : 0;
  return out;
}

void Mardo_initialize(const MardoModelRecord* model, MardoOutputs* out) {
  MardoWork* w = model->Work;
  // What is not set further down starts from zero, among it the timers and previous-step values,
  // so the First flags have to be set after this clearing.
  std::memset(static_cast<void*>(w), 0, sizeof(MardoWork));
  std::memset(static_cast<void*>(out), 0, sizeof(MardoOutputs));
  model->TriggerState[0] = model->TriggerState[1] = model->TriggerState[2] = 3;
  MardoStepState& k = w->Keep;
  for (MardoTransRamp& r : k.TransRamp) r.First = 1;
  k.SchedFirst = 1;
  for (MardoRtHold& h : k.RtHold) h.First = 1;
  k.BatHistFirst = 1;

  EgyMngmt_init(&w->EgyMngmt);
  IslandManager_init(&w->IslandManager);
  FrtDetection_init(&w->FrtDetection);
  StateGate_init(&w->StateGate);
  FrqPoi_init(&w->FrqPoi);
  Efr_init(&w->Efr);
  Ffr_init(&w->Ffr);
  GenMinLoad_init(&w->GenMinLoad);
  ResPwrMngmt_init(&w->ResPwrMngmt);
  GenTransRamp_init(&w->GenTransRamp);
  GridFip_init(&w->GridFip);
  for (MardoTransRamp& r : k.TransRamp) {
    r.Mode = 0;
    r.Count = 0;
    r.Rate = r.Held = r.Out = r.Last = 0.0f;
  }
  PoiSpntLim_init(&w->PoiSpntLim);
  Apr_init(&w->Apr);
  FrqDroop_init(&w->FrqDroop);
  Prl_init(&w->Prl);
  FCASCont_init(&w->FCASCont);
  PwrAtSpntRamp_init(&w->PwrAtSpntRamp);
  DS3_init(&w->DS3);
  PoiPwrAtSpnt_init(&w->PoiPwrAtSpnt);
  FrqRespPrio_init(&w->FrqRespPrio);
  SyncRamp_init(&w->SyncRamp);
  EgyShift_init(&w->EgyShift);
  SocCtrl_init(&w->SocCtrl);
  EgyShiftLim_init(&w->EgyShiftLim);
  PvRrc_init(&w->PvRrc);
  SocMgmt_init(&w->SocMgmt);
  PvPwrAtSpnt_init(&w->PvPwrAtSpnt);
  k.SchedCount = 0;
  k.SchedMode = 0;
  k.PrevSchedWordA = 0;
  for (MardoSchedRamp& r : k.SchedRamp) r.Held = kFltMax;
  EgyShiftSched_init(&w->EgyShiftSched, model->TriggerState);
  PvPwrAtCtrl_init(&w->PvPwrAtCtrl);
  FixCosPhi_init(&w->FixCosPhi);
  CosPhiP_init(&w->CosPhiP);
  VtgPwrRtDroop_init(&w->VtgPwrRtDroop);
  PwrAtPwrRtCurve_init(&w->PwrAtPwrRtCurve);
  PwrRtSpnt_init(&w->PwrRtSpnt);
  InvStby_init(&w->InvStby);
  PwrRtCtrl_init(&w->PwrRtCtrl);
  VtgCtrl_init(&w->VtgCtrl);
  Dispatch_init(&w->Dispatch);
  BatPwrAtCtrl_init(&w->BatPwrAtCtrl);
  FrqCtrl_init(&w->FrqCtrl);
  StopRamp_init(&w->StopRamp);
  EgyShiftSoc_init(&w->EgyShiftSoc);
}

void Mardo_terminate() {}

// Needs Mardo_initialize to have run and MardoParamPtr and MardoSignalsPtr to be set. Results of
// this step go to w.Step, and what the next step needs goes to w.Keep. A block that depends on a
// later one gets the previous step's value from there, so moving a call changes which step its
// inputs belong to.
void Mardo_step(const MardoModelRecord* model, MardoOutputs* out) {
  MardoWork& w = *model->Work;
  MardoStepPlaces& s = w.Step;
  MardoStepState& k = w.Keep;
  const MardoParameters* P = MardoParamPtr;
  const MardoSignals* S = MardoSignalsPtr;
  const MardoConstData* cd = &kMardoConstData;
  const float Ts = MardoSampleTime;
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  PwrRtOutputs& pr = s.PwrRtOut;

  // 1. Mode selection and function enables.
  PwrRt_step(1, 1, 1, P, S, &pr, cd, &w.PwrRt);
  // 2. The reserve-power record of the previous step.
  s.IslandResPwrIn = k.PrevResPwr12;
  // 3. Energy management; its word holds the enable on entry.
  s.EgyMode = pr.EgyMngmtEna;
  EgyMngmt_step(pr.EgyMngmtEna, S, P, &s.EgyMode, &s.Egy5, &s.Egy6, &w.EgyMngmt);
  // 4. Island manager: plant state and sub-state.
  IslandManager_step(1, 1, S, &s.IslandResPwrIn, &s.EgyMode, &s.Egy5, &s.Egy6, P, &s.PlantState, &s.PlantSubState,
                     &s.Island11, &s.SyncCondGood, cd, &w.IslandManager);
  const MardoSignalRecord* PS = &s.PlantState;
  const MardoSignalRecord* PSS = &s.PlantSubState;
  // 5, 6. Fault ride-through detection and the state gate.
  FrtDetection_step(PS, PSS, P, pr.FrtDetectionEna, S, &s.Frt, cd, &w.FrtDetection);
  s.StateGateHold = StateGate_step(PS, PSS, &s.Frt, &S->CtrlStartPhase, &w.StateGate);
  // 7. Hold record; exactly one frequency service must be selected.
  s.StateGateHoldRec = mrd_RecordI(kStatusValid, kKindNone, s.StateGateHold);
  {
    // The enables are added as counts: Efr and Prl both at 1 give 2 and raise the error. Having no
    // service selected is also an error, which makes the service power record not valid in step
    // 29. SrlEna is not part of the count.
    const std::int32_t n = pr.EfrEna + pr.FfrEna + pr.PrlEna + pr.FCASContEna + pr.DS3Ena;
    s.FrqRespSelErr = (n == 0 || n > 1) ? 1 : 0;
  }
  // 8, 9. POI frequency.
  s.FrqPoiCorr = FrqPoiComp_step(S, P, &w.FrqPoiComp);
  s.FrqPoiMeas = FrqPoi_step(P, s.FrqPoiCorr, &s.StateGateHoldRec, cd, &w.FrqPoi);
  const float socPc = S->BatSocPc.f();
  // 10, 11. Enhanced and fast frequency response.
  Efr_step(P, S, pr.EfrEna, PS, socPc, s.FrqPoiMeas, &s.EfrPwr, &s.EfrSocMgmtInDb, &s.EfrRestoreSoc, &w.Efr);
  Ffr_step(P, S, pr.FfrEna, PS, s.FrqPoiMeas, socPc, &s.FfrRestoreSoc, &k.Ffr2, &s.FfrPwr, &w.Ffr);
  // 12. The contingency-service table and its enable.
  for (int j = 0; j < 10; ++j) s.FcasTable[j] = P->f(kP_FCASCont_PwrAtDataPc + j);
  s.FcasEna = (pr.FCASContEna != 0 &&
               (P->i(kP_FCASCont_EnaDelayedLower) != 0 || P->i(kP_FCASCont_EnaDelayedRaise) != 0 ||
                P->i(kP_FCASCont_EnaFastLower) != 0 || P->i(kP_FCASCont_EnaFastRaise) != 0 ||
                P->i(kP_FCASCont_EnaSlowLower) != 0 || P->i(kP_FCASCont_EnaSlowRaise) != 0))
                  ? 1.0f
                  : 0.0f;
  // 13. Reserve band.
  Srl_step(pr.SrlEna, P, PS, S, &s.Srl5, &s.Srl6, &s.Srl7, &s.Srl8, &s.Srl9, &w.Srl);
  // 14. Service totals and reserve powers.
  if (PS->i() != 3) {
    s.FrqRespTotUp = 0.0f;
    s.FrqRespTotLo = 0.0f;
  } else {
    const float e1 = static_cast<float>(pr.EfrEna), e2 = static_cast<float>(pr.FfrEna);
    const float e3 = static_cast<float>(pr.PrlEna), e5 = static_cast<float>(pr.DS3Ena);
    float mx = s.FcasTable[0], mn = s.FcasTable[0];
    for (int j = 1; j < 10; ++j) {
      if (s.FcasTable[j] > mx) mx = s.FcasTable[j];
      if (s.FcasTable[j] < mn) mn = s.FcasTable[j];
    }
    // Each enable multiplies its own term, so a service that is off adds nothing; Srl8 comes in
    // without a factor. With Pn = 2000 and a table maximum of 30 the contingency term is 0.3 *
    // 2000 = 600.
    s.FrqRespTotUp = 0.01f * P->f(kP_Efr_PwrAtDisMaxPc) * Pn * e1 + 0.01f * P->f(kP_Ffr_PwrAtDisMaxPc) * Pn * e2 +
                     std::fabs(0.01f * mx) * Pn * s.FcasEna + std::fabs(S->BatPwrAtNomSrl.f()) * e3 + s.Srl8.f() +
                     1000.0f * P->f(kP_DS3_MaxUnderFrqResp) * e5;
    s.FrqRespTotLo = 0.01f * P->f(kP_Efr_PwrAtChrMaxPc) * Pn * e1 + 0.01f * P->f(kP_Ffr_PwrAtChrMaxPc) * Pn * e2 +
                     std::fabs(0.01f * mn) * Pn * s.FcasEna + std::fabs(S->BatPwrAtNomPrl.f()) * e3 + s.Srl9.f() +
                     1000.0f * P->f(kP_DS3_MaxOverFrqResp) * e5;
  }
  if (P->i(kP_GridService_EnaPrioBatFrqResp) != 0) {
    const float dis = S->BatPwrAtDisAvail.f() + S->HybPwrAtDisAvail.f();
    const float chr = S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f();
    // The reserve is no more than the battery and hybrid units have available together: a total of
    // 500 with 300 available reserves 300.
    s.FrqRespResUp = dis < s.FrqRespTotUp ? dis : s.FrqRespTotUp;
    s.FrqRespResLo = s.FrqRespTotLo < chr ? s.FrqRespTotLo : chr;
  } else {
    s.FrqRespResUp = 0.0f;
    s.FrqRespResLo = 0.0f;
  }
  const float resUp = s.FrqRespResUp, resLo = s.FrqRespResLo;
  // 15 to 18. Generator minimum load, reserve power management, generator
  // transition, grid feed-in limitation.
  GenMinLoad_step(PS, PSS, S, P, &s.GenRefUnderLoad, &s.GenMinLoadRec, &w.GenMinLoad);
  ResPwrMngmt_step(pr.ResPwrMngmtEna, PS, PSS, S, P, &s.ResGenSpnt, &s.ResPwrSpnt, &s.Res8, &s.Res9, &s.ResFlag10,
                   &s.ResFlag11, &s.Res12, &w.ResPwrMngmt);
  GenTransRamp_step(&s.GenMinLoadRec, &s.ResGenSpnt, S, P, &s.GenTransRec, &w.GenTransRamp);
  GridFip_step(pr.GridFipEna, 1, PS, S, P, &s.FipSpnt, &w.GridFip);
  // Trigger of the source transition ramps: a rising grid-connected state,
  // neutral sub-state in grid connection, or sub-state 16.
  const std::int32_t plantState = PS->i();
  const std::int32_t subState = PSS->i();
  const bool G = plantState == 3;
  const bool M = G && subState == 0;
  const bool H = subState == 16;
  {
    const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
    if (phase == 2 || phase == 3) {
      // No trigger is given in phases 2 and 3, but the edge flags are still stored at the end of
      // the step. A state reached during them therefore does not start a ramp once the phase moves
      // on.
      s.Trigger = 0;
    } else {
      // Each condition counts just in the step where it turns true. In plant state 3, a sub-state
      // going from 5 to 0 raises M while G stays as it was, and that alone triggers.
      s.Trigger = ((G && !k.EdgeG) || (M && !k.EdgeM) || (H && !k.EdgeH)) ? 1 : 0;
    }
  }
  const float rampTmSync = P->f(kP_Sync_RampTmSync);
  const bool subSync = subState == 17 || subState == 16;
  // 19. Feed-in source and its transition ramp.
  {
    const MardoSignalRecord& src = s.FipSpnt.valid() ? s.FipSpnt : s.GenTransRec;
    float x = src.f();
    // Sub-states 16 and 17 pull the source to 0. Outside the start phases, entering 16 also raises
    // the trigger, so the fall takes the ramp time; 17 by itself raises none.
    if (subSync) x = 0.0f;
    const float y = mrd_TransRamp(k.TransRamp[0], x, s.Trigger != 0, rampTmSync, Ts);
    // The value comes from the ramp but the status from the chosen source, so a source that is not
    // valid stays marked so although the ramp goes on producing numbers.
    s.GridFipRampRec = mrd_RecordF(src.status, kKindFloat, y);
  }
  // 20, 21. Peak shaving, its source and transition ramp.
  GridPeakShave_step(1, pr.GridPeakShaveEna, PS, S, P, &s.PeakSpnt, &w.GridPeakShave);
  {
    MardoSignalRecord r = s.ResPwrSpnt;
    const float a = s.ResPwrSpnt.f(), b = s.GenTransRec.f();
    r.set_f(a < b ? a : b);
    const MardoSignalRecord& src = s.PeakSpnt.valid() ? s.PeakSpnt : r;
    float x = src.f();
    if (subSync) x = 0.0f;
    const float y = mrd_TransRamp(k.TransRamp[1], x, s.Trigger != 0, rampTmSync, Ts);
    s.PeakShaveRampRec = mrd_RecordF(src.status, kKindFloat, y);
  }
  // 22 to 26. POI limits, PV power reserve, frequency droop, frequency
  // reserve, contingency services.
  PoiSpntLim_step(1, &s.GridFipRampRec, &s.PeakShaveRampRec, S, P, PS, &s.StateGateHoldRec, &s.PslOut8,
                  &s.PoiSpntLimRecB, s.PairA, s.Psl11, s.PairB, cd, &w.PoiSpntLim);
  Apr_step(pr.AprEna, P, S, &s.StateGateHoldRec, &s.PslOut8, &s.AprPwrMpp, &s.AprResActive, &s.AprPwrAtSpntRec, cd,
           &w.Apr);
  FrqDroop_step(pr.FrqDroopEna, PS, &s.Frt, P, S, resUp, resLo, s.AprPwrMpp, s.AprResActive, s.FrqPoiMeas,
                &s.AprPwrAtSpntRec, &s.PoiSpntLimRecB, s.PairA[0], &s.FrqDroopActive, &s.FrqDroopUnderFrq,
                &s.FrqDroopRecovRamp, &s.FrqDroopSpntA, &s.FrqDroopSpntB, &s.FrqDroopCurveOk, cd, &w.FrqDroop);
  const std::uint16_t active = s.FrqDroopActive;
  const std::uint16_t recov = s.FrqDroopRecovRamp;
  Prl_step(P, S, pr.PrlEna, PS, s.FrqPoiMeas, socPc, active, &s.StateGateHoldRec, &s.Prl9, &s.Prl10, &s.Prl11, cd,
           &w.Prl);
  FCASCont_step(P, S, pr.FCASContEna, PS, s.FrqPoiMeas, &s.FcasPwr, &w.FCASCont);
  // 27. Active-power setpoint ramp.
  {
    // The battery limits of this step are formed only in step 41, so the ramp, like DS3_step
    // below, works with those of the previous step.
    const float r = PwrAtSpntRamp_step(P, PS, S, recov, active, k.PrevBatDisLim, k.PrevBatChrLim,
                                       &s.StateGateHoldRec, cd, &w.PwrAtSpntRamp);
    s.PwrAtSpntRampRec = mrd_RecordF(kStatusValid, kKindFloat, r);
  }
  // 28. DS3 frequency response.
  DS3_step(P, S, pr.DS3Ena, PS, s.FrqPoiMeas, &s.PwrAtSpntRampRec, &k.PrevSyncA, &k.PrevSyncB, k.PrevPv16, k.PrevPv17,
           k.PrevBatDisLim, k.PrevBatChrLim, active, &s.Ds3Pwr, &s.Ds3Out15, &w.DS3);
  // 29. Service power and availability.
  {
    float v = 0.0f;
    // The error word doubles as the record's status, 0 for valid and 1 for not valid. With an
    // error the value also stays 0, so no sum of competing services gets through.
    if (s.FrqRespSelErr != 1) v = s.EfrPwr.f() + s.FfrPwr.f() + s.Prl9.f() + s.FcasPwr.f() + s.Ds3Pwr.f();
    s.FrqRespPwrRec = mrd_RecordF(static_cast<std::uint32_t>(s.FrqRespSelErr), kKindFloat, v);
    bool A;
    if (s.FcasEna == 0.0f && pr.EfrEna == 0 && pr.FfrEna == 0 && pr.PrlEna == 0 && pr.DS3Ena == 0) {
      A = false;
    } else {
      A = s.FrqRespTotUp > S->BatPwrAtDisAvail.f() || s.FrqRespTotLo > S->BatPwrAtChrAvail.f();
    }
    // The timer adds the increment stored by the previous step, so the step where A turns true
    // counts 0 and the following one Ts. A single step without A sets both back to 0.
    k.TimerA = A ? k.TimerA + k.TimerAInc : 0.0f;
    k.TimerAInc = A ? Ts : 0.0f;
    const bool B = S->PlantOpMode.i() == 4;
    k.TimerB = B ? k.TimerB + k.TimerBInc : 0.0f;
    k.TimerBInc = B ? Ts : 0.0f;
    // The record turns to 0 once a total has exceeded the available battery power for 10 s,
    // operating mode 4 has lasted 60 s and plant state 3 holds; it returns to 1 as soon as one of
    // them ends.
    const bool FC = k.TimerA >= 10.0f && k.TimerB >= 60.0f && plantState == 3;
    s.FrqRespAvailRec = mrd_RecordI(kStatusValid, kKindInt, FC ? 0 : 1);
  }
  // 30 to 33. POI setpoint path, frequency-response priority, power share,
  // synchronisation ramp.
  PoiPwrAtSpnt_step(recov, active, P, S, PS, &s.FrqDroopSpntA, &s.FrqDroopSpntB, &s.StateGateHoldRec, &s.Frt,
                    &s.PoiSpntUp, &s.PoiSpntLo, cd, &w.PoiPwrAtSpnt);
  // The calls down to SyncRamp_step form a chain: PoiSpntUp and PoiSpntLo lead to Prio9 and
  // Prio10, these to Share10 and Share11, and these to SyncA and SyncB, which many later blocks
  // read.
  FrqRespPrio_step(P, S, &s.PoiSpntUp, &s.PoiSpntLo, active, recov, &s.FrqRespPwrRec, s.PairA[0], &s.Prio9, &s.Prio10,
                   &w.FrqRespPrio);
  PwrShare_step(resUp, resLo, &s.Prio9, &s.Prio10, active, s.FrqDroopUnderFrq, S, &s.Share8, &s.Share9, &s.Share10,
                &s.Share11);
  SyncRamp_step(PSS, P, S, &s.Share10, &s.Share11, &s.SyncA, &s.SyncB, &w.SyncRamp);
  // 34 to 37. Energy shift, SOC control and limits, PV ramp-rate control.
  EgyShift_step(pr.PvRrcEna, pr.EgyShiftEna, S, &s.SyncA, P, resUp, resLo, &s.Shift8, &s.Shift9, &s.Shift10,
                &s.Shift11, &w.EgyShift);
  // SocIo11 is passed by address and then handed on to EgyShiftLim_step. It has to be loaded in
  // every step, or the block would be given what the last step left in it.
  s.SocIo11 = pr.SocCtrlEna;
  SocCtrl_step(pr.SocCtrlEna, pr.PvRrcEna, PS, S, P, &s.SyncA, resUp, resLo, &s.Soc9, &s.Soc10, &s.SocIo11, &s.SocIo12,
               &w.SocCtrl);
  EgyShiftLim_step(P, S, &s.Shift8, &s.Shift10, &s.Shift11, &s.Soc9, &s.SocIo11, &s.SocIo12, PS, &s.ShiftLim10,
                   &w.EgyShiftLim);
  PvRrc_step(pr.PvRrcEna, S, P, resUp, resLo, &s.PwrAtSpntRampRec, active, &s.ShiftLim10, k.PrevSched14, PS, &s.Rrc11,
             &w.PvRrc);
  // 38, 39. SOC management with the requests of the frequency responses.
  {
    const std::uint8_t restore = (s.EfrRestoreSoc != 0 || s.FfrRestoreSoc != 0) ? 1 : 0;
    const std::uint8_t inDb = (s.EfrSocMgmtInDb != 0 || k.Ffr2.FfrSocMgmtReq != 0) ? 1 : 0;
    SocMgmt_step(P, pr.SocMgmtEna, PS, S, restore, inDb, &s.SocMgmt7, &w.SocMgmt);
  }
  // 40. The setpoint bundle.
  {
    // The records that the block does not assign below hold zero words (the
    // outputs fill them in their own copy).
    MardoSignalRecord* b = s.Bundle.rec;
    // These fourteen and the entries assigned below cover 0 to 37 without overlap. The bundle
    // stays in the work area between steps, so a record taken out of one list must go into the
    // other, or it keeps an old value.
    static constexpr int kUnassigned[14] = {0, 1, 2, 5, 8, 14, 15, 16, 17, 18, 20, 21, 23, 29};
    for (const int r : kUnassigned) b[r] = MardoSignalRecord{};
    b[3] = s.Shift9;
    b[4] = s.Shift8;
    b[6] = s.ShiftLim10;
    b[7] = s.PwrAtSpntRampRec;
    b[9] = mrd_RecordI(kStatusValid, kKindInt, pr.ResPwrMngmtEna);
    b[10] = mrd_RecordF(kStatusValid, kKindNone, s.FrqPoiMeas);
    b[11] = s.FrqRespPwrRec;
    b[12] = s.FrqRespAvailRec;
    b[13] = s.Frt;
    b[19] = s.Prl9;
    std::int32_t code;
    const float a11 = s.Psl11[0], a12 = s.PairB[0], sync = s.SyncA.f();
    // With a11 = 800, a12 = 500 and sync = 600 the code is 303 at once; with a11 = 500 instead, Pn
    // decides, and a Pn of 1000 gives 2119. PairB is read here before Dispatch_step receives the
    // same array.
    if (a11 > a12 && !(a12 > sync)) {
      code = 303;
    } else {
      code = Pn > sync ? 2119 : 303;
    }
    b[22] = mrd_RecordI(kStatusValid, kKindNone, code);
    b[24] = s.Prl11;
    b[25] = s.Srl9;
    b[26] = s.Prl10;
    b[27] = s.Srl8;
    b[28] = pr.ModeRec;
    b[30] = s.Rrc11;
    b[31] = s.StateGateHoldRec;
    b[32] = s.Soc10;
    b[33] = s.Soc9;
    b[34] = s.SocMgmt7;
    b[35] = s.Srl7;
    b[36] = s.Srl5;
    b[37] = s.Srl6;
  }
  // 41. PV active-power setpoint and battery split.
  PvPwrAtSpnt_step(1000000.0f, P, S, &s.SyncA, &s.SyncB, s.Share9, s.Share8, &s.Frt, resUp, resLo, &s.Bundle, &s.Pv12,
                   &s.Pv13, &s.PvSchedIn, &s.BatSchedIn, &s.Pv16, &s.Pv17, &k.PvByte18, &k.PvByte19, &s.BatDisLim,
                   &s.BatChrLim, &s.Pv22, cd, &w.PvPwrAtSpnt);
  // 42. Schedule change detection and the battery schedule ramp.
  {
    countUp(k.SchedCount);
    const std::int32_t wordA = S->SchedWordA.i();
    const float rampTm = P->f(kP_Schedule_RampTm);
    if (k.SchedFirst) {
      k.SchedFirst = 0;
      // The first step adopts the schedule word as it stands, so a word that is already set does
      // not count as a change.
      k.SchedMode = 1;
      s.SchedActive = 0;
    } else if (k.SchedMode == 2) {
      s.SchedActive = 1;
      // With rampTm = 60 the limit is 1500: the step of the change has count 0 and is active, and
      // activity ends at count 1500. Further word changes in between do not restart the count.
      if (static_cast<float>(k.SchedCount) >= rampTm * 25.0f) {
        k.SchedMode = 1;
        s.SchedActive = 0;
      }
    } else {
      s.SchedActive = 0;
      if (wordA != k.PrevSchedWordA) {
        k.SchedMode = 2;
        k.SchedCount = 0;
        s.SchedActive = 1;
      }
    }
    // One comparison serves the battery, PV and reactive schedule ramps, so they freeze and follow
    // together.
    s.SchedSame = S->SchedWordB.i() == wordA ? 1 : 0;
    k.PrevSchedWordA = wordA;
    const float y = mrd_SchedRamp(k.SchedRamp[0], s.BatSchedIn.f(), s.SchedSame != 0, s.SchedActive != 0, rampTm, Ts);
    s.SchedRampBatRec = mrd_RecordF(kStatusValid, kKindFloat, y);
  }
  // 43. Energy-shift scheduler.
  EgyShiftSched_step(S, P, &s.SyncA, &s.SyncB, k.PrevPvSpnt, k.PrevBatSpnt, s.BatDisLim, s.BatChrLim, s.Frt.i(),
                     &s.Bundle, &s.SchedRampBatRec, pr.PvRrcEna, s.PairA, &s.Sched14, cd, &w.EgyShiftSched,
                     model->TriggerState);
  // 44, 45. PV schedule ramp and the PV active-power controller.
  const std::int32_t ctrlMode = P->i(kP_GridService_PoiPwrAtCtrlMode);
  const float loadShare = static_cast<float>(P->i(kP_GridService_EnaLoadCovering)) * S->LoadPwrAt.f();
  // A loop whose feedback is formed from a meter that the wrapper holds
  // (its record not valid) holds its correction.
  const bool loadHeld = P->i(kP_GridService_EnaLoadCovering) != 0 && !S->LoadPwrAt.valid();
  // Where this is true, the PV and battery setpoint records take PairA instead of the controllers'
  // outputs. Both controllers are still called in every step.
  const bool schedUnits = ctrlMode == 3 && (plantState == 3 || plantState == 1);
  {
    const float y = mrd_SchedRamp(k.SchedRamp[1], s.PvSchedIn.f(), s.SchedSame != 0, s.SchedActive != 0,
                              P->f(kP_Schedule_RampTm), Ts);
    s.SchedRampPvRec = mrd_RecordF(kStatusValid, kKindFloat, y);
    const std::int32_t mode = P->i(kP_PvPwrAtCtrl_SysStateMode);
    const bool on = mrd_SysStateAdmits(mode, plantState);
    s.PvCtrlEna = on ? P->i(kP_PvPwrAtCtrl_Ena) : 0;
    // Control mode 3 shares the feedback of mode 1, which is built from the POI or generator meter
    // and the load share; the other modes regulate on the PV meter itself.
    const std::int32_t m = ctrlMode == 3 ? 1 : ctrlMode;
    bool pvHeld;
    if (plantState == 3) {
      s.PvFeedback = m != 1 ? S->PvPwrAtMeas.f() : S->PoiPwrAt.f() + loadShare;
      // The hold flag has to cover the same meters as the feedback above it, otherwise the loop
      // would go on correcting from a held reading.
      pvHeld = m != 1 ? !S->PvPwrAtMeas.valid() : !S->PoiPwrAt.valid() || loadHeld;
    } else if (plantState == 1) {
      // Generator power enters with its sign reversed: 400 from the generators and a load share of
      // 1000 give a feedback of 600, the part of the load they do not cover.
      s.PvFeedback = m == 1 ? -S->GenPwrAtMeas.f() + loadShare : S->PvPwrAtMeas.f();
      pvHeld = m == 1 ? !S->GenPwrAtMeas.valid() || loadHeld : !S->PvPwrAtMeas.valid();
    } else {
      s.PvFeedback = S->PvPwrAtMeas.f();
      pvHeld = !S->PvPwrAtMeas.valid();
    }
    s.PvCtrlOut = PvPwrAtCtrl_step(P, S, s.PvCtrlEna, S->PlantOpMode.i(), s.Frt.i(), s.SchedRampPvRec.f(),
                                   s.PvFeedback, S->PvPwrAtNom.f(), cd, &w.PvPwrAtCtrl, pvHeld);
    s.PvSpntRec = mrd_RecordF(kStatusValid, kKindFloat, schedUnits ? s.PairA[0] : s.PvCtrlOut);
  }
  // 46 to 49. Reactive setpoint functions.
  FixCosPhi_step(pr.FixCosPhiFlag, pr.VtgCtrlModeFlag, PS, S, P, s.StateGateHold, &s.Fix7, &s.CosPhiMeas, cd,
                 &w.FixCosPhi);
  CosPhiP_step(P, S, pr.CosPhiPFlag, pr.VtgCtrlModeFlag, PS, s.StateGateHold, &s.CosP7, cd, &w.CosPhiP);
  VtgPwrRtDroop_step(P, pr.VtgDroopFlag, PS, S, s.StateGateHold, &s.Droop6, &s.VtgRef, cd, &w.VtgPwrRtDroop);
  PwrAtPwrRtCurve_step(P, pr.PwrAtCurveFlag, pr.VtgCtrlModeFlag, PS, S, s.StateGateHold, &s.Curve7, cd,
                       &w.PwrAtPwrRtCurve);
  // 50. POI reactive setpoint, with the external setpoint admitted by the mode.
  {
    const std::int32_t mode = pr.ModeRec.i();
    // In these modes an external setpoint that is not valid turns into a valid 0. Outside them the
    // record itself is marked not valid, so PwrRtSpnt_step can tell the two cases apart.
    if ((mode == 303 || mode == 1070 || mode == 1072) && plantState == 3) {
      s.ExtRtRec = mrd_RecordF(kStatusValid, kKindFloat, S->PwrRtSpntExt.valid() ? S->PwrRtSpntExt.f() : 0.0f);
    } else {
      s.ExtRtRec = mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
    }
  }
  PwrRtSpnt_step(pr.VtgCtrlModeFlag, pr.PwrRtPwrAtLimFlag, pr.VtgLimFlag, PS, S, P, s.StateGateHold, active, &s.Fix7,
                 &s.ExtRtRec, &s.CosP7, &s.Droop6, &s.Curve7, &pr.ModeRec, s.Frt.i(), &s.Curve7, &s.Rts17, &s.Rts18,
                 &s.Rts19, &s.Rts20, cd, &w.PwrRtSpnt);
  // 51. Reactive schedule ramp, capability holds, reactive feedback and nominal.
  bool rtHeld = false;
  {
    const float y = mrd_SchedRamp(k.SchedRamp[2], s.Curve7.f(), s.SchedSame != 0, s.SchedActive != 0,
                              P->f(kP_Schedule_RampTm), Ts);
    s.SchedRampRtRec = mrd_RecordF(kStatusValid, kKindFloat, y);
    std::int32_t n = P->i(kP_FrtDetection_PreFrtSamples);
    // mrd_RtHold reads index 20 - n of a history of 20, and a larger count would reach before its
    // start.
    if (n > 20) n = 20;
    const std::int32_t frt = s.Frt.i();
    s.HeldBatRtAvailPos = mrd_RtHold(k.RtHold[0], S->BatPwrRtAvailPos.f(), frt, n);
    s.HeldBatRtAvailNeg = mrd_RtHold(k.RtHold[1], S->BatPwrRtAvailNeg.f(), frt, n);
    s.HeldPvRtAvail = mrd_RtHold(k.RtHold[2], S->PvPwrRtAvail.f(), frt, n);
    float x;
    // This case has to be tested before the general one for plant state 1, which would take the
    // generators' meter instead of the one at the POI.
    if (plantState == 1 && subSync && P->i(kP_Sync_SyncHybSysSect) == 1) {
      x = S->PoiPwrRt.f();
    } else if (plantState == 2) {
      x = 0.0f;
    } else if (plantState == 3) {
      x = S->PoiPwrRt.f();
    } else if (plantState == 1) {
      x = -S->GenPwrRtMeas.f();
    } else {
      x = 0.0f;
    }
    s.RtFeedback = P->i(kP_GridService_EnaLoadCovering) != 0 ? S->LoadPwrRt.f() + x : x;
    // Mirrors the choice of x: only the meter that was read can hold the loop, and where x is a
    // plain 0 none does.
    const bool xHeld = (plantState == 3 || (plantState == 1 && subSync && P->i(kP_Sync_SyncHybSysSect) == 1))
                           ? !S->PoiPwrRt.valid()
                           : (plantState == 1 && !S->GenPwrRtMeas.valid());
    rtHeld = xHeld || (P->i(kP_GridService_EnaLoadCovering) != 0 && !S->LoadPwrRt.valid());
  }
  const bool q4 = (pr.FixCosPhiFlag != 0 || pr.VtgCtrlModeFlag != 0 || pr.VtgDroopFlag != 0 || pr.CosPhiPFlag != 0) &&
                  pr.RpmEna != 0;
  // Differs from q4 by the voltage limit flag alone, which therefore counts for the records of
  // step 57 but not for the capacity chosen below.
  const bool q5 = (pr.FixCosPhiFlag != 0 || pr.VtgCtrlModeFlag != 0 || pr.VtgDroopFlag != 0 || pr.CosPhiPFlag != 0 ||
                   pr.VtgLimFlag != 0) &&
                  pr.RpmEna != 0;
  const float split = P->f(kP_Dispatch_PvBatSpntSplitPc);
  s.RtNom = mrd_RtCapacity(P, S, q4);
  // 52 to 56. Inverter standby, reactive and voltage controllers, dispatch,
  // reactive power management.
  InvStby_step(S, P, PS, s.SchedRampBatRec.f(), s.SchedRampRtRec.f(), k.PrevBatSpnt, &s.StbyOut7, &s.StbyActive,
               &w.InvStby);
  const std::int32_t opMode = S->PlantOpMode.i();
  // The two reactive controllers depend on each other. This one runs first and gets Vtg21 of the
  // previous step, while VtgCtrl_step gets RtCtrl21 of this step.
  PwrRtCtrl_step(P, S, pr.VtgCtrlModeFlag, opMode, s.Frt.i(), s.SchedRampRtRec.f(), s.RtFeedback, s.RtNom, &k.PrevVtg21,
                 s.Rts19, s.Rts20, s.StbyActive, s.SchedRampBatRec.f(), PS, PSS, s.HeldPvRtAvail, s.HeldBatRtAvailPos,
                 s.HeldBatRtAvailNeg, &s.RtCtrl19, &s.RtCtrl20, &s.RtCtrl21, &s.RtCtrl22, cd, &w.PwrRtCtrl, rtHeld);
  // Works with RtCtrl20 and the standby flag of the previous step, whereas PwrRtCtrl_step above
  // gets this step's flag.
  VtgCtrl_step(pr.VtgCtrlEna, pr.VtgCtrlModeFlag, pr.VtgDroopFlag, pr.CosPhiPFlag, pr.FixCosPhiFlag, pr.RpmEna, PS, PSS,
               S, s.Frt.i(), P, &k.PrevRtCtrl20, s.Rts19, s.Rts20, k.PrevStbyActive, &s.StateGateHoldRec, &s.RtCtrl21,
               s.HeldPvRtAvail, s.HeldBatRtAvailPos, s.HeldBatRtAvailNeg, &s.Vtg21, &s.Vtg22, &s.Vtg23, &s.Vtg24, cd,
               &w.VtgCtrl);
  s.DispatchCmd = (plantState != 3 || pr.VtgCtrlModeFlag == 0) ? s.RtCtrl20 : s.Vtg22;
  Dispatch_step(S, P, &s.DispatchCmd, s.StbyActive, s.HeldBatRtAvailPos, s.HeldBatRtAvailNeg, s.HeldPvRtAvail, s.PairB,
                &w.Dispatch);
  Rpm_step(pr.RpmEna, PS, S, P, &s.RpmWarn, &s.Rpm6, &s.Rpm7, cd, &w.Rpm);
  // 57. Reactive setpoint records for the stop ramps; battery controller inputs.
  bool batHeld = false;
  {
    float v;
    // With a function in q5 chosen and a split of 100, PairB[0] goes through even though Rpm is
    // on. At a split of 0 the same holds for PairB[1] below; with Rpm off both values come from
    // PairB.
    if (q5 && split == 100.0f) {
      v = s.PairB[0];
    } else {
      v = pr.RpmEna > 0 ? s.Rpm6.f() : s.PairB[0];
    }
    s.RtRecA = mrd_RecordF(kStatusValid, kKindFloat, v);
    v = ((q5 && split == 0.0f) || pr.RpmEna <= 0) ? s.PairB[1] : s.Rpm7.f();
    s.RtRecB = mrd_RecordF(kStatusValid, kKindFloat, v);
    s.HybOnly = (S->HybPresent.i() != 0 && S->BatPresent.i() == 0) ? 1 : 0;
    const bool islandSync = plantState == 1 && subSync && P->i(kP_Sync_SyncHybSysSect) == 1;
    const float B = plantState == 1 ? -S->GenPwrAtMeas.f() : S->PoiPwrAt.f();
    const bool bHeld = plantState == 1 ? !S->GenPwrAtMeas.valid() : !S->PoiPwrAt.valid();
    // Tested ahead of the control mode, so a plant with hybrid units but no battery is regulated
    // on the POI in whatever mode.
    if (islandSync || s.HybOnly) {
      s.BatMeas = loadShare + S->PoiPwrAt.f();
      batHeld = loadHeld || !S->PoiPwrAt.valid();
    } else if (plantState != 1 && plantState != 3) {
      s.BatMeas = S->BatPwrAtMeas.f();
      batHeld = !S->BatPwrAtMeas.valid();
    } else if (ctrlMode == 4) {
      const float pv = S->PvPwrAtMeas.f();
      // A negative PV reading counts as 0, so it cannot raise the feedback: before the load share,
      // B = 700 gives 200 with PV at 500 and stays 700 with PV at -20.
      const float V = pv >= 0.0f ? pv : 0.0f;
      s.BatMeas = loadShare + B - V;
      batHeld = loadHeld || bHeld || !S->PvPwrAtMeas.valid();
    } else if (ctrlMode == 2) {
      s.BatMeas = loadShare + B;
      batHeld = loadHeld || bHeld;
    } else {
      s.BatMeas = S->BatPwrAtMeas.f();
      batHeld = !S->BatPwrAtMeas.valid();
    }
  }
  // 58 to 60. Battery controller, its setpoint record, frequency controller.
  BatPwrAtCtrl_step(P, S, opMode, s.Frt.i(), s.SchedRampBatRec.f(), s.BatMeas, S->BatPwrAtNom.f() + S->HybPwrAtNom.f(),
                    &k.PrevFrqCtrl9, s.HybOnly, s.StbyActive, s.BatDisLim, s.BatChrLim, PS, PSS, &s.Bat15, &s.Bat16,
                    cd, &w.BatPwrAtCtrl, batHeld);
  s.BatSpntRec = mrd_RecordF(kStatusValid, kKindFloat, schedUnits ? s.PairA[1] : s.Bat15);
  // Runs after the battery controller, which therefore got Fc9 of the previous step; in turn this
  // block takes PrevBatSpnt and not the record just formed.
  FrqCtrl_step(pr.FrqCtrlEna, PS, PSS, S, s.Frt.i(), P, k.PrevBatSpnt, &s.StateGateHoldRec, &s.Fc9, cd, &w.FrqCtrl);
  // 61 to 64. Stop ramps, final rate limits, dynamic inverter management,
  // energy-shift SOC.
  StopRamp_step(PSS, PS, &s.Res8, &s.PvSpntRec, &s.RtRecA, &s.BatSpntRec, &s.RtRecB, &s.Fc9, &s.Vtg21, &s.Res9, 1, 1, S,
                P, &s.Sr15, &s.Sr16, &s.Sr17, &s.Sr18, &s.Sr19, &s.Sr20, &s.Sr21, &s.Sr22, &s.Sr23, &s.Sr24, &s.Sr25,
                &s.Sr26, &s.Sr27, &w.StopRamp);
  SpntRampRate_step(PS, &s.StateGateHoldRec, &s.Sr22, &s.Sr23, &s.Sr24, &s.Sr25, S, active, P, &s.Srr10, &s.Srr11,
                    &s.Srr12, &s.Srr13, &w.SpntRampRate);
  DynInvMngmt_step(pr.DynInvMngmtEna, PS, S, P, &s.Dyn5, &w.DynInvMngmt);
  EgyShiftSoc_step(pr.EgyShiftEna, S, P, &s.Ess4, &s.Ess5, &w.EgyShiftSoc);
  // 65. Percent values and the output block.
  {
    float b = S->BatPwrAtNom.f();
    // A nominal power of 0 would have no finite reciprocal, so 1 takes its place.
    if (b == 0.0f) b = 1.0f;
    const float rb = mrd_KeptReciprocal(b, k.RecipBatBasis, k.RecipBat);
    const float present = s.SchedRampBatRec.f();
    if (k.BatHistFirst) {
      k.BatHistFirst = 0;
      for (float& v : k.BatHist) v = present;
    }
    std::int32_t n = P->i(kP_BatPwrAtCtrl_SpntDelaySmpInertia);
    if (n > 10) n = 10;
    // Entry 0 is the previous step's setpoint, because the history is shifted at the end of the
    // step; n = 3 reads entry 2, three steps back. The cap at 10 keeps the index within the
    // history.
    const float delayed = n > 0 ? k.BatHist[n - 1] : present;
    // A setpoint of 600 against 500 measured, on a nominal power of 1000, gives 10 percent.
    out->Rec[18] = mrd_RecordF(kStatusValid, kKindFloat, (delayed - S->PoiPwrAt.f()) * rb * 100.0f);
    const float rv = mrd_KeptReciprocal(P->f(kP_Meas_VtgNom), k.RecipVtgBasis, k.RecipVtg);
    out->Rec[19] = mrd_RecordF(kStatusValid, kKindFloat, S->PoiVtg.f() * rv * 100.0f);
  }
  out->Rec[0] = s.Sr20;
  out->Rec[1] = s.Sr21;
  out->Rec[2] = s.Srr10;
  // Srr12 goes to entry 3 and Srr11 to entry 4, and Sr18 and Sr17 are crossed in the same way
  // below. Readers that go by position depend on this order.
  out->Rec[3] = s.Srr12;
  out->Rec[4] = s.Srr11;
  out->Rec[5] = s.Srr13;
  out->Rec[6] = s.Pv12;
  out->Rec[7] = s.Sr26;
  out->Rec[8] = s.Vtg23;
  out->Rec[9] = s.Sr27;
  out->Rec[10] = s.Dyn5;
  out->Rec[11] = s.PlantState;
  out->Rec[12] = s.PlantSubState;
  out->Rec[13] = s.Egy5;
  out->Rec[14] = s.Res12;
  out->Rec[15] = s.Ess4;
  out->Rec[16] = s.Ess5;
  out->Rec[17] = s.Pv13;
  out->Flt[0] = s.Sr15;
  out->Flt[1] = s.Sr16;
  out->Flt[2] = s.Sr18;
  out->Flt[3] = s.Sr17;
  out->Flt[4] = s.Sr19;
  {
    // Battery discharge and charge limits of two steps before, bounded by the
    // synchronisation outputs and the available battery power.
    const float syncA = s.SyncA.f(), syncB = s.SyncB.f();
    const float posA = syncA > 0.0f ? syncA : 0.0f;
    const float dis = S->BatPwrAtDisAvail.f();
    const float y = dis < posA ? dis : posA;
    // The smallest of the three bounds applies: 800 from two steps back, 500 from SyncA and 600
    // available give 500. A negative SyncA counts as 0.
    out->Flt[5] = k.Prev2BatDisLim < y ? k.Prev2BatDisLim : y;
    const float negB = syncB < 0.0f ? syncB : 0.0f;
    const float z = k.Prev2BatChrLim > negB ? k.Prev2BatChrLim : negB;
    const float chr = -S->BatPwrAtChrAvail.f();
    // Charge limits are negative, so the largest value is the tightest: -700 from two steps back,
    // -400 from SyncB and 300 available give -300. The available power comes as a positive number
    // and is negated first.
    out->Flt[6] = chr > z ? chr : z;
  }
  out->Flt[7] = s.Rts17;
  out->Flt[8] = s.Rts18;
  out->Byte[0] = s.RpmWarn;
  out->Byte[1] = s.GenRefUnderLoad;
  out->Byte[2] = s.ResFlag10;
  out->Byte[3] = s.ResFlag11;
  out->Word[0] = s.EgyMode;
  out->Word[1] = s.SyncCondGood;
  out->Bundle = s.Bundle;
  MardoSignalRecord* ob = out->Bundle.rec;
  // For entries 0, 1, 5 and 15 to 18 only the value word is written, and status and kind stay as
  // copied; the records assigned whole further down bring their own.
  ob[0].value = s.Bat16;
  ob[1].set_i(s.RtCtrl22);
  ob[5].set_f(s.Pv22);
  ob[15].set_f(s.CosPhiMeas);
  ob[16].set_f(S->PoiPwrRt.f());
  ob[17].set_f(s.VtgRef);
  ob[18].set_i(s.Sched14);
  ob[2] = s.SchedRampBatRec;
  ob[8] = mrd_RecordI(kStatusValid, kKindInt, s.FrqDroopActive);
  ob[14] = s.Vtg22;
  ob[20] = s.SyncA;
  ob[21] = s.SyncB;
  ob[23] = s.SchedRampPvRec;
  ob[29] = s.SchedRampRtRec;
  // 66. Generator ramp-rate monitoring.
  GenRpp_step(pr.GenRppEna, PS, PSS, S, P, cd, &w.GenRpp);
  // 67. Values for the next step.
  k.PrevResPwr12 = s.Res12;
  k.PrevSyncA = s.SyncA;
  k.PrevSyncB = s.SyncB;
  k.PrevVtg21 = s.Vtg21;
  k.PrevFrqCtrl9 = s.Fc9;
  k.PrevPv16 = s.Pv16;
  k.PrevPv17 = s.Pv17;
  // The older pair is filled before the newer one is overwritten; in the other order both would
  // hold this step's limits, and the output limits would lose a step of delay.
  k.Prev2BatDisLim = k.PrevBatDisLim;
  k.Prev2BatChrLim = k.PrevBatChrLim;
  k.PrevBatDisLim = s.BatDisLim;
  k.PrevBatChrLim = s.BatChrLim;
  k.EdgeG = G ? 1 : 0;
  k.EdgeM = M ? 1 : 0;
  k.EdgeH = H ? 1 : 0;
  // 68, 69. Updates after all blocks.
  PoiSpntLim_update(active, &w.PoiSpntLim);
  // BatSchedIn comes from step 41, long after FrqDroop_step has run, so the droop can take in this
  // step's value only afterwards.
  FrqDroop_update(S, &s.BatSchedIn, &w.FrqDroop);
  // 70. Setpoints and reactive command for the next step.
  k.PrevPvSpnt = s.PvSpntRec.f();
  // The scheduler, the standby block and the frequency controller have read the old value by now;
  // saving it earlier would hand them this step's setpoint.
  k.PrevBatSpnt = s.BatSpntRec.f();
  k.PrevSched14 = s.Sched14;
  k.PrevRtCtrl20 = s.RtCtrl20;
  k.PrevStbyActive = s.StbyActive;
  // 71. Inverter standby update.
  InvStby_update(s.RtCtrl19, s.Vtg24, &w.InvStby);
  // 72. Battery setpoint history and the step count.
  std::memmove(k.BatHist + 1, k.BatHist, sizeof(float) * 9);
  // Stored after the shift, so the oldest of the ten entries drops out and the previous setpoint
  // moves to entry 1 before it is overwritten here.
  k.BatHist[0] = s.SchedRampBatRec.f();
  k.StepCount.set(k.StepCount.get() + 1);
}

}  // namespace korva::mardo
