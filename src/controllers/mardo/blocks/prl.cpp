// Control block Prl: full discharge at Prl.FrqOffsets[1] below and full charge
// at Prl.FrqOffsets[2] above the frequency setpoint; inside the dead band the
// droop line reaches in down to a part that the SOC widens (factors KHi, KLo
// moving at 1 per second); over-delivery at unfavourable SOC; after
// Prl.PwrAtMaxTm seconds at full power the delivery stops until the SOC is
// back inside the SOC management's limits.
#include "controllers/mardo/blocks/prl.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

// Each step turns the frequency deviation into a battery power target and moves the ramped output
// towards it. A seven-point characteristic gives the relative power, and a four-state chart
// decides whether it is delivered at all. The chart works on the unfiltered frequency, while the
// characteristic may see it with the filter output removed. The ramp, the dead-band factors and
// the Active flag are not set by Prl_init, so the state has to be zero-filled beforehand.
void Prl_init(PrlState* st) {
  st->FiltY = 0.0f;
  st->Counter = 0;
  st->FiltReset = 1;
  st->ChartStarted = 0;
  st->ChartState = 0;
}

bool Prl_check(PrlState* st) {
  // A chart that has not started is left alone, since its first step sets the state anyway.
  // Without this test a stray value such as 7 would run through the default branch of the switch
  // as exhausted.
  if (!st->ChartStarted || (st->ChartState >= kPrlSaturated && st->ChartState <= kPrlExhausted)) return false;
  st->ChartStarted = 0;
  st->ChartState = 0;
  st->Counter = 0;
  return true;
}

void Prl_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, const MardoSignalRecord* plantState,
              float frq, float socPc, std::uint16_t droopActive, const MardoSignalRecord* holdRec,
              MardoSignalRecord* out9, MardoSignalRecord* out10, MardoSignalRecord* out11,
              const MardoConstData* /*cd*/, PrlState* st) {
  const float dt = MardoSampleTime;
  const float f = frq;
  const float off1 = P->f(kP_Prl_FrqOffsets);
  const float off2 = P->f(kP_Prl_FrqOffsets + 1);
  const float dbLo = P->f(kP_Prl_FrqDbLo);
  const float dbHi = P->f(kP_Prl_FrqDbHi);
  const float socLo = P->f(kP_SocMgmt_SocLimLoPc);
  const float socHi = P->f(kP_SocMgmt_SocLimHiPc);
  const float facNom = static_cast<float>(P->i(kP_Meas_FacNom));
  // 1. Frequency setpoint.
  const float fSet = mrd_FrqSetpoint(S, facNom);
  // 2. The filter whose output is taken out of the frequency.
  {
    float T = holdRec->i() != 0 ? 0.0f : P->f(kP_Prl_FrqDbFiltTm);
    if (T > 0.0f) {
      // Switching the filter on again restarts it from the present frequency and not from an old
      // memory.
      if (!st->FiltOn) {
        st->FiltReset = 1;
        st->FiltY = 0.0f;
        st->FiltOn = 1;
      }
      if (T < 1e-9f) T = 1e-9f;
      // This is the exact step response over one sample: with T equal to dt, a is about 0.63.
      const float a = 1.0f - std::exp(-dt / T);
      const float x0 = st->FiltReset ? f : st->FiltY;
      st->FiltOut = x0 + a * (f - x0);
      st->FiltReset = 0;
      st->FiltY = st->FiltOut;
    } else {
      st->FiltOn = 0;
    }
  }
  // 3. Dead-band factors.
  const float hiT = socPc > socHi ? mrd_Max(0.01f * P->f(kP_Prl_PwrAtDisDbPc), 0.2f) : 0.2f;
  // The factor never has a target below 0.2. A parameter of 60 gives 0.6 while the SOC is beyond
  // its limit.
  const float loT = socPc < socLo ? mrd_Max(0.01f * P->f(kP_Prl_PwrAtChrDbPc), 0.2f) : 0.2f;
  mrd_RateLimit(st->KHi, hiT, dt);
  mrd_RateLimit(st->KLo, loT, dt);
  // 4. Characteristic, offsets relative to the setpoint.
  float X[7];
  float Y[7];
  if (P->i(kP_Prl_FrqDbMode) != 2) {
    // Only the divisor is replaced when an offset is zero; the breakpoint keeps the zero.
    const float d1 = off1 == 0.0f ? 1.0f : off1;
    const float d2 = off2 == 0.0f ? 1.0f : off2;
    const float x[7] = {off1, dbLo, (1.0f - st->KHi) * dbLo, 0.0f, (1.0f - st->KLo) * dbHi, dbHi, off2};
    // At the dead-band edges the curve meets the straight line from zero to full power. With off1
    // = -0.2 and dbLo = -0.01 the value there is 0.05, and KHi = 0.6 starts the rise at -0.004.
    const float y[7] = {1.0f, dbLo / d1, 0.0f, 0.0f, 0.0f, -dbHi / d2, -1.0f};
    for (int j = 0; j < 7; ++j) X[j] = x[j], Y[j] = y[j];
  } else {
    const float x[7] = {off1, dbLo, -1.17549435e-38f, 0.0f, 1.17549435e-38f, dbHi, off2};
    // In mode 2 the curve stays at zero up to both edges and climbs from there, so the power does
    // not jump at an edge.
    const float y[7] = {1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, -1.0f};
    for (int j = 0; j < 7; ++j) X[j] = x[j], Y[j] = y[j];
  }
  // 5, 6. Conditions and chart.
  const bool sat = f <= fSet + off1 || f >= fSet + off2;
  const bool ok = plantState->i() == kPlantGrid && ena != 0;
  mrd_CountUp(st->Counter);
  // The first call only enters the off state. With ok true the second call reaches normal, and the
  // third is the earliest that can set Active.
  if (!st->ChartStarted) {
    st->ChartStarted = 1;
    st->ChartState = kPrlOff;
  } else {
    switch (st->ChartState) {
      case kPrlSaturated:
        if (!sat) {
          st->ChartState = kPrlNormal;
        } else if (!ok) {
          // While ok is false the time check is skipped, but the counter runs on; activeOut masks
          // the flag meanwhile.
          st->Active = 1;
        } else if (mrd_CountReached(st->Counter, P->f(kP_Prl_PwrAtMaxTm))) {
          // Clearing SocOk here forces at least one step in the exhausted state to judge the SOC
          // before delivery can resume.
          st->SocOk = 0;
          st->ChartState = kPrlExhausted;
        } else {
          st->Active = 1;
        }
        break;
      case kPrlNormal:
        if (sat) {
          st->ChartState = kPrlSaturated;
          // The time at full power is counted from this entry, so each new saturation starts again
          // at zero.
          st->Counter = 0;
        } else if (!ok) {
          st->ChartState = kPrlOff;
        } else {
          st->Active = 1;
        }
        break;
      case kPrlOff:
        if (ok)
          st->ChartState = kPrlNormal;
        else
          st->Active = 0;
        break;
      default:  // exhausted
        if (ok && st->SocOk) {
          st->SocOk = 0;
          st->ChartState = kPrlNormal;
        } else {
          const float h = 0.5f * P->f(kP_SocMgmt_HysPc);
          st->Active = 0;
          // The SOC must lie strictly inside the limits by half the hysteresis: limits of 20 and
          // 80 with a hysteresis of 4 require more than 22 and less than 78. The result is used in
          // the next step.
          st->SocOk = (socLo + h < socPc && socPc < socHi - h) ? 1 : 0;
        }
        break;
    }
  }
  // Testing ok again withdraws delivery in the same step, before the chart has moved to off.
  const bool activeOut = ok && st->Active != 0;
  // 7. Capabilities and limits.
  const bool ext = P->i(kP_Prl_EnaExtSpnt) != 0 && sat;
  // With the external setpoint enabled, both capabilities drop to zero as soon as the frequency
  // reaches a full-power offset.
  const float capDis = ext ? 0.0f : S->BatPwrAtNomSrl.f();
  const float capChr = ext ? 0.0f : S->BatPwrAtNomPrl.f();
  const float disAv = S->BatPwrAtDisAvail.f();
  const float chrAv = S->BatPwrAtChrAvail.f();
  const float limDis = (disAv != disAv) ? capDis : (disAv < capDis ? disAv : capDis);
  const float limChr = (capChr != capChr) ? chrAv : (capChr < chrAv ? capChr : chrAv);
  // 8. Target.
  float p;
  if (P->i(kP_FrqDroop_EnaPrioFrqResp) == 0 && droopActive != 0) {
    // Taking the last ramp output as target freezes the delivery while the droop has priority.
    p = st->PrevOut;
  } else if (!activeOut) {
    p = 0.0f;
  } else if (fSet - 0.001f <= f && f <= fSet + 0.001f) {
    p = 0.0f;
  } else {
    // Subtracting the filter output leaves only the fast part, placed around the nominal
    // frequency: 49.9 with a filter output of 49.95 and a nominal of 50 gives 49.95.
    const float fIn = P->f(kP_Prl_FrqDbFiltTm) > 0.0f ? f - (st->FiltOn ? st->FiltOut : f) + facNom : f;
    float bp[7];
    for (int j = 0; j < 7; ++j) bp[j] = X[j] + fSet;
    float fr;
    const std::uint32_t i = mrd_LookupIdxClip(fIn, bp, 6, &fr);
    float y = mrd_Interp1D(i, fr, Y);
    if (y > 1.0f) y = 1.0f;
    else if (y < -1.0f) y = -1.0f;
    const bool disch = y >= 0.0f;
    const bool limAv = P->i(kP_Prl_EnaLimBatAvail) != 0;
    // The sign of y selects the side; zero counts as discharge.
    const float C = disch ? (limAv ? limDis : capDis) : (limAv ? limChr : capChr);
    float F = 100.0f;
    // The raised factor applies only outside the dead band, and only in the direction that brings
    // the SOC back.
    if (f < fSet - std::fabs(dbLo) || f > fSet + std::fabs(dbHi)) {
      if (disch && socPc > socHi)
        F = 100.0f + std::fabs(P->f(kP_Prl_MaxOverDelPc));
      else if (!disch && socPc < socLo)
        F = 100.0f + std::fabs(P->f(kP_Prl_MaxUnderDelPc));
    }
    // F is in percent: F = 120, y = 0.5 and C = 10 give 6.
    p = 0.01f * F * y * C;
  }
  // 9. Gradient limit.
  mrd_RateLimit2(st->Ramp, p, P->f(kP_Prl_PwrAtGraMaxPos) * dt, P->f(kP_Prl_PwrAtGraMaxNeg) * dt);
  // 10. Outputs.
  const std::uint32_t status = activeOut ? kStatusValid : kStatusInactive;
  *out9 = mrd_RecordF(status, kKindFloat, st->Ramp);
  *out10 = mrd_RecordF(status, kKindFloat, limDis);
  *out11 = mrd_RecordF(status, kKindFloat, limChr);
  st->PrevOut = st->Ramp;
}

}  // namespace korva::mardo
