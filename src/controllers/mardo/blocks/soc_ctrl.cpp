// Control block SocCtrl: charges or discharges the battery at a fixed share of
// the available power when its state of charge leaves the limits (or charges
// it as late as possible to store a target energy by a time of day), and
// chooses the charging source: the PV surplus, the whole PV power or, after a
// long charging request, the generators.
#include "controllers/mardo/blocks/soc_ctrl.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// Each line numbers one chart: SocChartState, TargetChartState and TargetSubState. Zero is never a
// running state of the first two and goes with kOff in the third. SocCtrl_check tests these
// ranges, so a new code must be admitted there too.
constexpr std::uint8_t kLow = 1, kHigh = 2, kNormal = 3;
constexpr std::uint8_t kOn = 1, kOff = 2;
constexpr std::uint8_t kCharging = 1, kNoChargePower = 2, kWaiting = 3;

// The lower bound is applied last and wins if lo is above hi; a NaN v fails both tests and comes
// back unchanged.
inline float clampTo(float v, float lo, float hi) {
  if (v > hi) v = hi;
  if (v < lo) v = lo;
  return v;
}

}  // namespace

void SocGenChr_init(SocCtrlState* st) { st->PvChartActive = st->PvChartState = st->PvConfirmCount = 0; }

void SocCtrl_init(SocCtrlState* st) {
  st->LatchFirst = 1;
  st->SocChartActive = st->SocChartState = st->TargetChartActive = st->TargetChartState = st->TargetSubState = 0;
  SocGenChr_init(st);
}

bool SocCtrl_check(SocCtrlState* st) {
  // A chart not yet entered passes whatever its state holds. The target chart is tested as a pair,
  // because on with sub-state 0 would fall into the waiting branch of SocCtrl_step. One bad chart
  // restarts all three; LatchFirst and the charging-request time are left alone.
  const bool bad =
      (st->SocChartActive && !(st->SocChartState >= 1 && st->SocChartState <= 3)) ||
      (st->TargetChartActive && !((st->TargetChartState == kOff && st->TargetSubState == 0) ||
                                  (st->TargetChartState == kOn && st->TargetSubState >= 1 && st->TargetSubState <= 3))) ||
      (st->PvChartActive && !(st->PvChartState >= 1 && st->PvChartState <= 3));
  if (!bad) return false;
  st->SocChartActive = st->SocChartState = st->TargetChartActive = st->TargetChartState = st->TargetSubState = 0;
  SocGenChr_init(st);
  return true;
}

void SocGenChr_step(float p, const MardoSignals* S, const MardoSignalRecord* spnt, const MardoParameters* P,
                    float* limitedP, float* pvP, std::int32_t* genMode, SocCtrlState* st) {
  // 1, 2. PV word and its validity.
  const MardoSignalRecord& pvRec = S->HybPresent.i() != 0 ? S->PvPwrAtEstLim : S->PvPwrAtMeas;
  const bool pvValid =
      mrd_PvValidChart(st->PvChartActive, st->PvChartState, st->PvConfirmCount, st->PvValid, pvRec.valid());
  // 3, 4. Charging-request time and the generator source.
  const bool charging = p < 0.0f;
  mrd_Timer(st->ChrReqTime, st->ChrReqIncrement, charging, MardoSampleTime);
  const float genTm = P->f(kP_SocCtrl_ChrFromGenTm);
  // A time of 0 means no waiting: the generators are the source as soon as p is negative. With
  // 600, a request time of 599 still leaves the choice to the PV.
  const bool fromGen = genTm != 0.0f ? genTm <= st->ChrReqTime : charging;
  const bool fullPv = P->i(kP_SocCtrl_UseFullPvPwr) != 0;
  // 5. Mode.
  std::int32_t mode = 0;
  // Codes: 4 discharging, 3 charging from the generators, 2 from the whole PV power, 1 from the PV
  // surplus, 0 no request or no source.
  if (p > 0.0f) mode = 4;
  else if (p < 0.0f) mode = fromGen ? 3 : (pvValid ? (fullPv ? 2 : 1) : 0);
  *genMode = mode;
  // 6. PV part.
  *pvP = pvValid ? p : 0.0f;
  // 7, 8. Charging capability and the limited power.
  const float sp = mrd_Max(spnt->f(), 0.0f);
  // Stays 0 without a source, so a charging request is then cut to nothing; 1e8 leaves a
  // generator-fed request practically unlimited.
  float cap = 0.0f;
  if (fromGen) {
    cap = 1e8f;
  } else if (pvValid) {
    // The surplus is what the setpoint leaves over: PV 50000 and setpoint 30000 give 20000, so p =
    // -35000 becomes -20000. Discharging is capped by the setpoint itself, p = 40000 becoming
    // 30000.
    const float v = fullPv ? pvRec.f() : pvRec.f() - sp;
    cap = v > 0.0f ? v : 0.0f;
  }
  *limitedP = p >= 0.0f ? mrd_Min(p, sp) : mrd_Max(p, -cap);
}

void SocCtrl_step(std::int32_t ena, std::int32_t rrcEna, const MardoSignalRecord* plantState,
                  const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* syncA, float resUp,
                  float resLo, MardoSignalRecord* out9, MardoSignalRecord* out10, std::int32_t* io11,
                  std::int32_t* io12, SocCtrlState* st) {
  // 1. Time of day, exact modulo 2^32.
  const std::uint32_t tod = mrd_MulShrU32(3600u << 20, S->TimeHour.u(), 20) +
                            mrd_MulShrU32(60u << 26, S->TimeMinute.u(), 26) + S->TimeSecond.u();
  // Seconds since midnight: 13:30:15 gives 46800 + 1800 + 15 = 48615. A float holds a day's 86400
  // seconds exactly.
  const float todF = static_cast<float>(tod);
  // 2. Target chart.
  const float chrAvail = S->BatPwrAtChrAvail.f();
  const float stored = S->BatEgyDisAvail.f() * 1000.0f;
  const float chrPc = P->f(kP_SocCtrl_PwrAtChrMaxPc);
  const float chrFull = chrPc / 100.0f * chrAvail;
  const float target = P->f(kP_SocCtrl_TargetDisEgy), targetTm = P->f(kP_SocCtrl_TargetDisEgyTm);
  const auto recompute = [&] {
    // Seconds of charging still needed, from energy in power-hours. Target 10000, stored 4000 and
    // 50 percent of 20000 give 6000 * 3600 / (10000 * 0.96) = 2250; the 0.96 lengthens the
    // estimate by about 4 percent.
    st->ChrTimeNeeded = (target - stored) * 3600.0f / (chrPc / 100.0f * chrAvail * 0.96f);
  };
  const bool grid = plantState->i() == 3;
  // The chart makes one transition per step: off, on without charge power, waiting, charging.
  // Charging can therefore begin in the fourth step at the earliest.
  if (!st->TargetChartActive) {
    st->TargetChartActive = 1;
    st->TargetChartState = kOff;
    st->TargetChrPwr = 0.0f;
  } else if (st->TargetChartState == kOff) {
    if (grid) {
      st->TargetChartState = kOn;
      st->TargetSubState = kNoChargePower;
      st->TargetChrPwr = 0.0f;
    }
  } else if (!grid) {
    st->TargetChartState = kOff;
    st->TargetSubState = 0;
    st->TargetChrPwr = 0.0f;
  } else if (st->TargetSubState == kCharging) {
    // Charging runs on past the buffered start time up to targetTm itself, or until the energy is
    // reached. Until then the power is renewed each step from the present available power.
    if (todF > targetTm || stored >= target) {
      st->TargetChrPwr = 0.0f;
      st->TargetSubState = kWaiting;
      recompute();
    } else {
      st->TargetChrPwr = -chrFull;
    }
  } else if (st->TargetSubState == kNoChargePower) {
    if (chrAvail != 0.0f) {
      st->TargetSubState = kWaiting;
      recompute();
    }
  } else if (chrAvail == 0.0f) {
    // Leaving here when no power is available keeps the recompute in the waiting branch from
    // dividing by a zero chrAvail.
    st->TargetSubState = kNoChargePower;
  } else {
    const float start = targetTm - P->f(kP_SocCtrl_TargetDisEgyTmBuff);
    // Uses the time computed in an earlier step. With targetTm 21600, a buffer of 1800 and 2250 s
    // needed, start is 19800 and charging begins once the time of day passes 17550; from 19800 on
    // it is no longer begun.
    if (todF + st->ChrTimeNeeded > start && start > todF && target > stored) {
      st->TargetSubState = kCharging;
      st->TargetChrPwr = -chrFull;
    } else {
      recompute();
    }
  }
  // 3. Limit chart.
  const float socRaw = S->BatSocPc.f();
  const float soc = socRaw > 100.0f ? 100.0f : (socRaw < 0.0f ? 0.0f : socRaw);
  const float hi = P->f(kP_SocCtrl_SocLimHiPc), lo = P->f(kP_SocCtrl_SocLimLoPc), hys = P->f(kP_SocCtrl_HysPc);
  // A limit state is entered half the hysteresis outside the limit and left at the limit itself:
  // with hi 90 and hys 4, high begins above 92 and ends at 90.
  const float H = hys / 2.0f;
  if (!st->SocChartActive) {
    st->SocChartActive = 1;
    st->SocChartState = kNormal;
  } else if (st->SocChartState == kLow) {
    if (soc >= lo) st->SocChartState = kNormal;
  } else if (st->SocChartState == kHigh) {
    if (soc <= hi) st->SocChartState = kNormal;
  } else if (soc > hi + H) {
    st->SocChartState = kHigh;
  } else if (soc < lo - H) {
    st->SocChartState = kLow;
  }
  const int dir = st->SocChartState == kLow ? -1 : (st->SocChartState == kHigh ? 1 : 0);
  // 4, 5. Bases and the requested power.
  const float disAv = S->BatPwrAtDisAvail.f() + S->HybPwrAtDisAvail.f();
  const float chrAv = S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f();
  // The negated test also takes a NaN sum as reserved. With a reserve the percentages refer to the
  // nominal power instead of the available one.
  const bool reserved = !(resUp + resLo <= 0.0f);
  const float disBase = reserved ? P->f(kP_GridService_PwrAtNomPoi) : disAv;
  const float chrBase = reserved ? P->f(kP_GridService_PwrAtNomPoi) : chrAv;
  float p;
  // With the target function enabled the limit chart has no say, even while TargetChrPwr is 0.
  // Negative p charges, so dir carries the sign of the request.
  if (P->i(kP_SocCtrl_EnaTargetDisEgy) != 0) p = st->TargetChrPwr;
  else if (dir < 0) p = -(chrPc * 0.01f * chrBase);
  else if (dir > 0) p = P->f(kP_SocCtrl_PwrAtDisMaxPc) * 0.01f * disBase;
  else p = 0.0f;
  // 6. Charging source.
  float limitedP, pvP;
  std::int32_t genMode;
  // Called also when the block ends up inactive, so the request timer and the PV chart keep
  // running.
  SocGenChr_step(p, S, syncA, P, &limitedP, &pvP, &genMode, st);
  // 7. Power limits.
  float disLim = disAv, chrLim = chrAv;
  // The reserves are held back only well inside the limits: with lo 20, hi 90 and hys 4, from 24
  // to 86 percent. Nearer a limit the whole available power may be used to get away from it.
  if (!(socRaw > hi - hys || socRaw < hys + lo)) {
    const bool rrc = rrcEna != 0;
    disLim = disAv - resUp - (rrc ? P->f(kP_PvRrc_PwrAtDisMax) : 0.0f);
    chrLim = chrAv - resLo - (rrc ? P->f(kP_PvRrc_PwrAtChrMax) : 0.0f);
    // Written as a negation so that a NaN becomes 0 as well as a negative rest.
    if (!(disLim > 0.0f)) disLim = 0.0f;
    if (!(chrLim > 0.0f)) chrLim = 0.0f;
  }
  // 8, 9. Effective mode and active.
  const std::int32_t eff = mrd_EffectiveMode(st->LatchedMode, st->LatchFirst, S->PlantOpMode.i(),
                                             S->PvPresent.i(), S->BatPresent.i());
  const bool loadOff =
      S->LoadPwrAt.status == kStatusInactive && eff == 2 && P->i(kP_GridService_EnaLoadCovering) != 0;
  const bool active = ena != 0 && !loadOff &&
                      !mrd_ShiftModeBlocked(eff, st->PrevStartPhase, st->PrevModeIs1, st->PrevModeIs0,
                                            S->BatPresent.i());
  // 10. Outputs.
  const std::uint32_t status = active ? kStatusValid : kStatusInactive;
  *out9 = mrd_RecordF(status, kKindFloat, clampTo(active ? limitedP : 0.0f, -chrLim, disLim));
  *out10 = mrd_RecordF(status, kKindFloat, -clampTo(active ? pvP : 0.0f, -chrLim, disLim));
  *io11 = active ? 1 : 0;
  *io12 = active ? genMode : 0;
  // 11. Previous-step values.
  st->PrevStartPhase = static_cast<std::int16_t>(S->CtrlStartPhase.i()) == 2 ? 1 : 0;
  // Stored only after the activity decision, which needs the values of the previous step.
  st->PrevModeIs1 = eff == 1 ? 1 : 0;
  st->PrevModeIs0 = eff == 0 ? 1 : 0;
}

}  // namespace korva::mardo
