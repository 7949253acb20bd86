// Control block StopRamp: the plant operating mode gives each channel its
// value (the setpoint, an external value, a value frozen when the safe mode
// began, or zero); after a mode change each channel ramps to its new value in
// the mode's ramp time, otherwise it follows at once.
#include "controllers/mardo/blocks/stop_ramp.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// Indexed like in[] of StopRamp_step; the marked channels take the reactive base and ramp time.
constexpr bool kReactive[7] = {false, false, true, false, true, false, true};

// Writes the held value as well as returning it, so it must run each step to stay current.
float lastValid(const MardoSignalRecord* r, float& held) {
  if (r->valid()) held = r->f();
  return held;
}

}  // namespace

// The First flags make the first step take over its own mode and targets as the previous ones, so
// that starting is no mode change. Rate holds a default until a mode change computes it.
void StopRamp_init(StopRampState* st) {
  st->FirstOpModeMem = st->FirstOpModeEff = 1;
  for (std::uint8_t& f : st->FirstTarget) f = 1;
  for (float& r : st->Rate) r = 100000.0f;
}

// HeldIn is one array with fixed parts: 0 to 6 last valid inputs, 7 to 11 the frozen channels 2 to
// 6, 12 to 16 the external values, 17 resPwr9.
void StopRamp_step(const MardoSignalRecord* plantSubState, const MardoSignalRecord* plantState,
                   const MardoSignalRecord* resPwr8, const MardoSignalRecord* pvSpnt, const MardoSignalRecord* rtSpntA,
                   const MardoSignalRecord* batSpnt, const MardoSignalRecord* rtSpntB, const MardoSignalRecord* frqCtrl,
                   const MardoSignalRecord* vtgCtrl, const MardoSignalRecord* resPwr9, std::int32_t enaA,
                   std::int32_t enaB, const MardoSignals* S, const MardoParameters* P, float* out15, float* out16,
                   float* out17, float* out18, float* out19, MardoSignalRecord* out20, MardoSignalRecord* out21,
                   MardoSignalRecord* out22, MardoSignalRecord* out23, MardoSignalRecord* out24,
                   MardoSignalRecord* out25, MardoSignalRecord* out26, MardoSignalRecord* out27, StopRampState* st) {
  const float Ts = MardoSampleTime;
  const MardoSignalRecord* in[7] = {resPwr8, pvSpnt, rtSpntA, batSpnt, rtSpntB, frqCtrl, vtgCtrl};
  const std::int32_t opMode = S->PlantOpMode.i();
  const std::int32_t ps = plantState->i(), sub = plantSubState->i();
  // 1. Effective mode.
  if (st->FirstOpModeMem) {
    st->FirstOpModeMem = 0;
    st->OpModeMem = opMode;
  }
  std::int32_t mode = opMode;
  // Normal mode with neither PV nor battery present keeps the effective mode of the previous step.
  if (opMode == kOpNormal && S->PvPresent.i() == 0 && S->BatPresent.i() == 0) mode = st->OpModeMem;
  // 2. Inputs: last valid values; channels 2 to 6 frozen while in mode 2.
  float inp[7];
  for (int c = 0; c < 7; ++c) inp[c] = lastValid(in[c], st->HeldIn[c]);
  // Copied in each step outside safe mode, so on entry the values of the last step before it
  // remain. This tests the raw mode, not the effective one.
  if (opMode != kOpSafe) {
    for (int c = 2; c < 7; ++c) st->HeldIn[5 + c] = inp[c];
  }
  const float* frozen = st->HeldIn + 5;  // frozen[c] for c = 2 .. 6
  const MardoSignalRecord* ext[5] = {&S->StopRampInA, &S->StopRampInB, &S->StopRampInC, &S->StopRampInD,
                                     &S->StopRampInE};
  float ex[5];
  for (int j = 0; j < 5; ++j) ex[j] = lastValid(ext[j], st->HeldIn[12 + j]);
  lastValid(resPwr9, st->HeldIn[17]);
  // 3, 4. Safe-mode load condition and the mode change.
  const bool safeLoad = ps == kPlantGrid && opMode == kOpSafe && P->i(kP_GridService_EnaLoadCovering) != 0 &&
                        S->LoadPwrAt.status == kStatusInactive;
  if (st->FirstOpModeEff) {
    st->FirstOpModeEff = 0;
    st->OpModeEffPrev = mode;
    st->SafeLoadPrev = safeLoad ? 1 : 0;
  }
  // The load condition counts as a mode change because it switches channel 3 between its setpoint
  // and 0, which should ramp too.
  const bool modeChanged = mode != st->OpModeEffPrev || safeLoad != (st->SafeLoadPrev != 0);
  // 5. Targets by mode.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool startPhase = phase == kStartPhase;
  float tg[7];
  // The start phase passes the setpoints through whatever the mode.
  if (startPhase || mode == kOpNormal) {
    for (int c = 0; c < 7; ++c) tg[c] = inp[c];
  } else if (mode == kOpExternal) {
    // The external values are not in channel order: A, C, E, B, D feed channels 0 to 4. Channels 5
    // and 6 have none and keep their own inputs.
    tg[0] = ex[0];
    tg[1] = ex[2];
    tg[2] = ex[4];
    tg[3] = ex[1];
    tg[4] = ex[3];
    tg[5] = inp[5];
    tg[6] = inp[6];
  } else if (mode == kOpSafe && ps == kPlantGrid) {
    const float pvMin = P->f(kP_ResPwrMngmt_PvPwrAtSafeModeMin);
    tg[0] = inp[0];
    // A NaN parameter means no cap; otherwise the smaller value is taken, 50000 with a cap of
    // 30000 giving 30000.
    tg[1] = pvMin != pvMin ? inp[1] : (inp[1] < pvMin ? inp[1] : pvMin);
    // Channels 2 to 4 read the records directly here, not the last valid values.
    tg[2] = in[2]->f();
    tg[3] = safeLoad ? 0.0f : in[3]->f();
    tg[4] = in[4]->f();
    tg[5] = frozen[5];
    tg[6] = frozen[6];
  } else if (mode == kOpSafe) {
    tg[0] = inp[0];
    tg[1] = resPwr9->f();
    for (int c = 2; c < 7; ++c) tg[c] = frozen[c];
  } else if (mode == kOpSlowStop || mode == kOpOff) {
    tg[0] = in[0]->f();
    for (int c = 1; c < 7; ++c) tg[c] = 0.0f;
  } else {
    for (float& t : tg) t = 0.0f;
  }
  // 6. Actual PV power.
  const float pvAct = P->i(kP_Dispatch_EnaPvMeasDispatch) != 0 ? S->PvPwrAtInv.f()
                                                                : S->PvPwrAtPc.f() * 0.01f * S->PvPwrAtNom.f();
  // 7. Ramp rates of a mode change.
  float pvBat = S->PvPwrAtNom.f() + S->BatPwrAtNom.f();
  // A zero sum would make the ramp rate 0, so the last nonzero one stands in.
  if (pvBat == 0.0f) pvBat = st->PvBatNomPrev;
  float pvBatRt = S->PvPwrRtNom.f() + S->BatPwrRtNom.f();
  if (pvBatRt == 0.0f) pvBatRt = st->PvBatRtNomPrev;
  float genNom = S->GenPwrAtNom.f();
  if (genNom == 0.0f) genNom = st->GenNomPrev;
  // Rates are computed only in the step of the change and stay fixed for the ramp that follows.
  if (modeChanged) {
    float tA, tR;
    // Covers the start phase and the step that leaves it; 0.001 s makes the change practically
    // immediate.
    if ((phase == kStartDone && st->StartPhasePrev) || startPhase) {
      tA = tR = 0.001f;
    } else if (mode == kOpNormal || mode == kOpOff) {
      tA = tR = 0.001f;
    } else if (mode == kOpExternal) {
      tA = tR = 1.0f;
    } else if (mode == kOpSafe) {
      tA = P->f(kP_SpntRamp_PwrAtSafetyRampTm);
      tR = P->f(kP_SpntRamp_PwrRtSafetyRampTm);
      // The negation also catches NaN. A time of exactly 1 is replaced as well, while 1.5 is kept.
      if (!(tA > 1.0f)) tA = 10.0f;
      if (!(tR > 1.0f)) tR = 10.0f;
    } else if (mode == kOpSlowStop) {
      tA = P->f(kP_SpntRamp_PwrAtSlowStopRampTm);
      tR = P->f(kP_SpntRamp_PwrRtSlowStopRampTm);
      if (!(tA > 1.0f)) tA = 20.0f;
      if (!(tR > 1.0f)) tR = 20.0f;
    } else {
      tA = tR = 10.0f;
    }
    float bA, bR;
    if (ps == kPlantGrid) {
      // With enaB at 0 both bases, and so the rates, are 0 in the grid state.
      bA = enaB != 0 ? P->f(kP_GridService_PwrAtNomPoi) : 0.0f;
      bR = enaB != 0 ? P->f(kP_GridService_PwrRtNomPoi) : 0.0f;
    } else if (ps == kPlantGen) {
      bA = bR = genNom;
    } else {
      bA = pvBat;
      bR = pvBatRt;
    }
    // The ramp time is that of a full nominal step: 500000 in 10 s gives 50000 per second, so a
    // change of half that size takes 5 s.
    for (int c = 0; c < 7; ++c) st->Rate[c] = kReactive[c] ? bR / tR : bA / tA;
  }
  // 8. Targets of a mode-change step: the previous ones (channel 1: the actual PV power).
  static constexpr int kSlot[7] = {0, -1, 1, 2, 3, 4, 5};
  // Channel 1 has no slot, since its ramp starts from the actual PV power instead of a previous
  // target.
  for (int c = 0; c < 7; ++c) {
    const int j = kSlot[c];
    if (j >= 0 && st->FirstTarget[j]) {
      st->FirstTarget[j] = 0;
      st->TargetPrev[j] = tg[c];
    }
  }
  if (modeChanged) {
    // The old targets stand for one more step because ramping begins only in the next one, through
    // ModeChangedPrev. Without this a channel at unlimited rate would jump to the new value before
    // its ramp starts.
    for (int c = 0; c < 7; ++c) tg[c] = kSlot[c] >= 0 ? st->TargetPrev[kSlot[c]] : pvAct;
  }
  // 9, 10. Ramping flags and the limiters.
  MardoSignalRecord* outs[7] = {out21, out22, out23, out24, out25, out26, out27};
  for (int c = 0; c < 7; ++c) {
    if (!st->Ramping[c]) {
      st->Ramping[c] = st->ModeChangedPrev;
    } else {
      // A ramp ends when the last output equals the present target exactly, so a target that keeps
      // moving is still followed at the limited rate.
      st->Ramping[c] = (st->ModeChangedPrev || !(st->OutPrev[c] == tg[c])) ? 1 : 0;
    }
    const float rate = st->Ramping[c] ? st->Rate[c] : kMrdFltMax;
    mrd_RateLimit(st->RampOut[c], tg[c], rate * Ts);
    st->OutPrev[c] = st->RampOut[c];
    *outs[c] = mrd_RecordF(kStatusValid, kKindFloat, st->RampOut[c]);
  }
  // 11. Run flag.
  const bool stop = ((opMode == kOpNormal || opMode == kOpExternal) &&
                     ((ps == kPlantInv && sub != kSubIslandLostOver) || sub == kSubInvLead)) ||
                    (enaA != 0 && sub >= kSubVtgPresent && sub <= kSubBlackStrBuild);
  *out20 = mrd_RecordI(kStatusValid, kKindInt, stop ? 0 : 1);
  *out15 = st->HeldIn[0];
  *out16 = st->HeldIn[1];
  *out17 = st->HeldIn[2];
  *out18 = st->HeldIn[3];
  *out19 = st->HeldIn[4];
  // 12. Previous-step values.
  st->OpModeMem = mode;
  // The effective mode is stored, so a raw change hidden by the fallback above starts no ramp.
  st->OpModeEffPrev = mode;
  st->PvBatNomPrev = pvBat;
  st->PvBatRtNomPrev = pvBatRt;
  st->GenNomPrev = genNom;
  st->StartPhasePrev = startPhase ? 1 : 0;
  st->SafeLoadPrev = safeLoad ? 1 : 0;
  // Read by the ramping flags in the next step; setting it before the channel loop would start the
  // ramp one step early.
  st->ModeChangedPrev = modeChanged ? 1 : 0;
  for (int c = 0; c < 7; ++c) {
    // Taken after the replacement above, so with changes in successive steps the target from
    // before the first one is kept.
    if (kSlot[c] >= 0) st->TargetPrev[kSlot[c]] = tg[c];
  }
}

}  // namespace korva::mardo
