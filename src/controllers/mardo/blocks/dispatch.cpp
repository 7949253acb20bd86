// Control block Dispatch: the plant's reactive-power command split between the
// PV and battery inverters, each share bounded by what its group can deliver
// and the rest moved to the other group, with a linear transition from the
// present reactive power after a change of the split.
#include "controllers/mardo/blocks/dispatch.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

namespace {

float bound(float x, float lo, float hi) { return x > hi ? hi : (lo > x ? lo : x); }

}  // namespace

void Dispatch_init(DispatchState* st) {
  st->FirstTrack = 1;
  st->FirstMode = 1;
  st->FirstSplit = 1;
  st->FirstPresence = 1;
  st->FirstRef = 1;
}

void Dispatch_step(const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* rtCmd,
                   std::uint8_t stbyActive, float batRtAvailPos, float batRtAvailNeg, float pvRtAvail, float* rtSpnt,
                   DispatchState* st) {
  const float Ts = MardoSampleTime;
  const float q = rtCmd->f();
  const float pvNom = S->PvPwrRtNom.f(), batNom = S->BatPwrRtNom.f();
  // 1. Battery limit ramps after a standby.
  const bool prevStby = st->PrevStby != 0;
  const float in[3] = {prevStby ? 0.0f : batRtAvailPos, prevStby ? 0.0f : batRtAvailNeg, prevStby ? 0.0f : batNom};
  const bool cmp = st->PrevRamp3 >= in[2];
  const bool cmpRose = cmp && !st->PrevCmp;
  if (st->RampActive) {
    if (!prevStby && cmpRose) st->RampActive = 0;
  } else {
    st->RampActive = prevStby ? 1 : 0;
  }
  float rate = kMrdFltMax;
  if (st->RampActive) {
    rate = (S->PwrAtSpntAuxC.valid() ? S->PwrAtSpntAuxC.f() : P->f(kP_SpntRamp_PwrAtRateMax)) * kMrdRateKey;
  }
  for (int j = 0; j < 3; ++j) mrd_RateLimit(st->Ramp[j], in[j], rate * Ts);
  const float r1 = st->Ramp[0], r2 = st->Ramp[1];
  // 2. Split.
  const std::int32_t mode = P->i(kP_Dispatch_PwrRtDispatchMode);
  const float split = P->f(kP_Dispatch_PvBatSpntSplitPc);
  float qpv0, qbat0;
  if (mode == 0) {
    const float s = split / 100.0f;
    qpv0 = s * q;
    qbat0 = (1.0f - s) * q;
  } else {
    float d = std::fabs(pvNom + batNom);
    if (d == 0.0f) d = 1.0f;
    qpv0 = std::fabs(pvNom) * q / d;
    qbat0 = std::fabs(batNom) * q / d;
  }
  // 3. Bounds: what the battery cannot take goes back to PV.
  const float qpvB = bound(qpv0, -pvRtAvail, pvRtAvail);
  const float rest = (qpv0 - qpvB) + qbat0;
  const float tBat = bound(rest, -r2, r1);
  const float tPv = qpvB + (rest - tBat);
  // 4. Transition trigger.
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const std::uint8_t pvPres = (S->PvPresent.i() != 0 && phase != 2) ? 1 : 0;
  const std::uint8_t batPres = (S->BatPresent.i() != 0 && phase != 2) ? 1 : 0;
  if (st->FirstMode) st->PrevMode = mode;
  if (st->FirstSplit) st->PrevSplit = split;
  if (st->FirstPresence) {
    st->PrevPvPresent = pvPres;
    st->PrevBatPresent = batPres;
  }
  const bool trig = phase == 2 || mode != st->PrevMode || (mode == 0 && !(split == st->PrevSplit)) ||
                    pvPres != st->PrevPvPresent || batPres != st->PrevBatPresent;
  // 5. Ramp time (a time of 0 from the first step leaves its reciprocal 0).
  const float pvTm = P->f(kP_Dispatch_PvRampTm), batTm = P->f(kP_Dispatch_BatRampTm);
  const float T = (pvTm > batTm || batTm != batTm) ? pvTm : batTm;
  const float K = mrd_KeptReciprocal(T, st->PrevRampTm, st->InvRampTm);
  // 6, 7. Deviations, start, references.
  const float stepPv = K * std::fabs(pvNom) * Ts, stepBat = K * std::fabs(batNom) * Ts;
  const float pvInv = S->PvPwrRtInv.f(), batInv = S->BatPwrRtInv.f();
  const bool start = trig && std::fabs(tPv - pvInv) > stepPv && std::fabs(tBat - batInv) > stepBat;
  if (start || st->FirstRef) {
    st->RefPv = tPv;
    st->RefBat = tBat;
  }
  // 8. Tracking values.
  if (st->FirstTrack || start) {
    st->TrkPv = pvInv;
    st->TrkBat = batInv;
  } else {
    mrd_RateLimit(st->TrkPv, st->RefPv, stepPv);
    mrd_RateLimit(st->TrkBat, st->RefBat, stepBat);
  }
  // 9, 10. Outputs with the transition offsets, bounded.
  const float opvB = bound(tPv + (st->TrkPv - st->RefPv), -pvRtAvail, pvRtAvail);
  const float obatB = bound(tBat + (st->TrkBat - st->RefBat), -r2, r1);
  // 11. Redistribution of what the bounds cut off, by headroom.
  const float e = (tPv + tBat) - (opvB + obatB);
  float hpv, hbat;
  if (e > 0.0f) {
    hpv = pvRtAvail - opvB;
    hbat = r1 - obatB;
  } else {
    hpv = -pvRtAvail - opvB;
    hbat = -r2 - obatB;
  }
  const float invH = mrd_KeptReciprocal(std::fabs(hpv + hbat), st->PrevHeadroom, st->InvHeadroom);
  rtSpnt[0] = std::fabs(hpv) * e * invH + opvB;
  rtSpnt[1] = std::fabs(hbat) * e * invH + obatB;
  // 12. Previous values.
  st->PrevRamp3 = st->Ramp[2];
  st->PrevCmp = cmp ? 1 : 0;
  st->PrevStby = stbyActive != 0 ? 1 : 0;
  st->PrevMode = mode;
  st->PrevSplit = split;
  st->PrevPvPresent = pvPres;
  st->PrevBatPresent = batPres;
  st->FirstTrack = st->FirstMode = st->FirstSplit = st->FirstPresence = st->FirstRef = 0;
}

}  // namespace korva::mardo
