// Control block FrqCtrl: a PI controller on the filtered POI frequency in
// percent of the nominal frequency, giving a power in percent of the
// grid-forming battery power; it follows the grid frequency while the island
// synchronises and restarts from the pre-fault power after a fault.
#include "controllers/mardo/blocks/frq_ctrl.hpp"

#include <cmath>
#include <cstring>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

// HistFill makes the next step fill the whole power history with the present PwrOut, so the
// pre-fault lookup has no stale entries after a restart.
void FrqCtrl_init(FrqCtrlState* st) {
  st->FiltState = 0.0f;
  st->FiltReset = 1;
  st->HistFill = 1;
  PiCtrl_init(&st->Pi);
}

void FrqCtrl_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState,
                  const MardoSignals* S, std::int32_t frt, const MardoParameters* P, float batSpntPrev,
                  const MardoSignalRecord* holdRec, MardoSignalRecord* out9, const MardoConstData* cd,
                  FrqCtrlState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const float fN = static_cast<float>(P->rec[kP_Meas_FacNom].u());
  const std::int32_t code = plantSubState->i();
  // 1, 2.
  const float fSpnt = S->FrqSpntExt.valid() ? S->FrqSpntExt.f() : P->f(kP_FrqCtrl_FrqSpnt);
  const float scale = P->f(kP_Dispatch_GriFormWSptScal);
  // The inverse is recomputed when the parameter differs from the cached one; written as a negated
  // equality, the test also holds for NaN. A scale of -2 gives 0.5.
  if (!(scale == st->ScaleCached)) {
    const float a = std::fabs(scale);
    st->ScaleInv = 1.0f / (a == 0.0f ? 1e-15f : a);
  }
  // 3. FRT hold.
  if (!st->FrtHold) {
    st->FrtHold = frt != 0 ? 1 : 0;
  } else if (frt == 0 && st->NoFrtPrev) {
    st->FrtHold = 0;
  }
  // 4, 5. Feed-forward power.
  if (st->HistFill) {
    for (float& v : st->PwrHist) v = st->PwrOut;
  }
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const float gfNom = S->BatPwrAtNomGf.f();
  float ff, h;
  if (st->FrtHold) {
    // FfHold was stored at the end of the previous step, so it carries the history value from
    // before the fault. Writing it back through h keeps it frozen for the whole hold.
    ff = h = st->FfHold;
  } else {
    std::int32_t n = P->i(kP_FrtDetection_PreFrtSamples);
    if (n > 20) n = 20;
    // n = 0 takes the latest output, n = 1 the one a step older, and n = 20 the oldest entry. The
    // cap at 20 keeps the index from going negative.
    h = n <= 0 ? st->PwrOut : st->PwrHist[20 - n];
    ff = 0.0f;
    if (P->i(kP_GridService_EnaLoadCovering) == 0 && S->BatPresent.i() == S->InvAvailA.i()) {
      if (phase == kStartPhase) {
        ff = (S->BatPwrAtInv.f() - (S->PoiFrq.f() - fN) * gfNom * P->f(kP_Dispatch_GriFormDrpHz)) * st->ScaleInv;
      } else {
        ff = batSpntPrev;
      }
    }
  }
  // 6, 7.
  const float gf = gfNom == 0.0f ? 0.0f : 1.0f;
  // Without grid-forming power the divisor becomes 1, which avoids a division by zero; gf = 0 then
  // disables the controller and forces the output to 0.
  const float den = gfNom + (gfNom == 0.0f ? 1.0f : 0.0f);
  const float ffPct = ff * 100.0f / den;
  const bool active = ena == 1 && plantState->i() == kPlantInv && code != kSubBlackStrBuild && code != kSubBlackStrRamp;
  // 8. Frequency setpoint per unit.
  float sp;
  if (code == kSubIslandLostOver || code == kSubIslandLost) {
    sp = (P->f(kP_FrqCtrl_FrqOfsGenSync) + fSpnt) / fN;
  } else if (code == kSubSyncGrid) {
    const float og = P->f(kP_FrqCtrl_FrqOfsGridSync);
    float o = og;
    if (P->i(kP_Sync_SyncCtrlMode) == 1) {
      const float bp[2] = {-90.0f, 90.0f};
      // The input from -90 to 90 maps to a falling offset, clipped at the ends: with og = 0.05 an
      // input of 0 gives 0, 45 gives -0.05, and 90 or more gives -0.1.
      const float tab[2] = {2.0f * std::fabs(og), -2.0f * std::fabs(og)};
      float fr = 0.0f;
      const std::uint32_t i = mrd_LookupIdxClip(S->FrqCtrlIn.f(), bp, 1, &fr);
      o = mrd_Interp1D(i, fr, tab);
    }
    sp = (o + S->IslInA.f()) / fN;
  } else {
    sp = fSpnt / fN;
  }
  // 9. Frequency filter.
  const float tau = holdRec->i() != 0 ? 0.0f : P->f(kP_FrqCtrl_FrqFilterTm);
  float fm = S->PoiFrq.f();
  if (mrd_Filter(fm, tau, Ts, st->FiltOut, st->FiltState, st->FiltReset, st->FiltEnabled)) fm = st->FiltOut;
  // 10. Limits.
  const float L = 100.0f * P->f(kP_FrqCtrl_IntLimAwu);
  // The limits are the tighter of 100 % and L: a parameter of 0.8 gives -80 to 80, while 1.2 stays
  // at -100 to 100.
  float upper = 100.0f < L ? 100.0f : L;
  float lower = -100.0f > -L ? -100.0f : -L;
  if (L == 0.0f) upper = lower = 0.0f;
  // 11. PI.
  const std::int32_t opMode = S->PlantOpMode.i();
  const float kp = P->f(kP_FrqCtrl_PropGain), ki = P->f(kP_FrqCtrl_IntGain) * Ts;
  const float kb = PiCtrl_awuGain(kp, ki);
  const float g1 = gf + (gf == 0.0f ? 1.0f : 0.0f);
  const bool enable = gf == 1.0f && active && (opMode == kOpNormal || opMode == kOpSafe);
  const bool track = phase == kStartPhase || frt != 0 || S->PoiFrq.status == kStatusInactive || opMode == kOpSafe;
  // These flags come from the previous step, so the reset follows the start phase or fault by one
  // step and is still set in the first step after it ends. For opMode it acts on leaving kOpSafe.
  const bool reset = st->StartPhasePrev || st->FrtPrev != 0 || (st->StandbyPrev && opMode != kOpSafe);
  PiCtrl_step(enable ? 1 : 0, kp, ki, kb, 1.0f, ffPct, upper, lower, sp * 100.0f / g1, 0, fm / fN * 100.0f / g1,
              track ? 1 : 0, 0.0f, reset ? 1 : 0, &st->PiOut, &st->Pi);
  // 12, 13. Output.
  const float prevOut = st->PwrOut;
  float p = st->PiOut * gf / 100.0f;
  p = p > gf ? gf : (p < -gf ? -gf : p);
  st->PwrOut = p * gfNom;
  *out9 = mrd_RecordF(kStatusValid, kKindFloat, st->PwrOut);
  // 14. End of step.
  st->ScaleCached = scale;
  st->FfHold = h;
  st->NoFrtPrev = frt == 0 ? 1 : 0;
  st->HistFill = 0;
  std::memmove(st->PwrHist, st->PwrHist + 1, sizeof(float) * 19);
  st->PwrHist[19] = prevOut;
  st->StartPhasePrev = phase == kStartPhase ? 1 : 0;
  st->FrtPrev = frt;
  st->StandbyPrev = opMode == kOpSafe ? 1 : 0;
}

}  // namespace korva::mardo
