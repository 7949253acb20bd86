// Control block ResPwrMngmt: the generator setpoint is a negative power at
// the plant's connection (the load the generators carry). The flags and
// outputs are written on every step and never read back.
#include "controllers/mardo/blocks/res_pwr_mngmt.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// Debounce of a raw flag: it passes after `delay` seconds unchanged when set,
// after `release` seconds when clear (0: one step after the change).
std::uint8_t resDebounce(bool f, std::uint8_t& raw, std::uint8_t& deb, float& tm, float& dt, float delay,
                         float release, float Ts) {
  const bool changed = f != (raw != 0);
  mrd_Timer(tm, dt, !changed, Ts);
  // The wait is chosen by the new flag value, so setting and clearing can have different delays.
  const float hold = f ? delay : release;
  const bool pass = (hold != 0.0f && tm >= hold) || (hold == 0.0f && !changed);
  // raw is read before it takes the new value, so a change can come out in the next step at the
  // earliest.
  const std::uint8_t out = pass ? raw : deb;
  if (changed) raw = f ? 1 : 0;
  deb = out;
  return out;
}

// A ramp time of zero or less means no rate limit, so the output jumps. A difference of -300 over
// 60 seconds gives 5 per second.
float resRampRate(float diff, float TR) { return TR <= 0.0f ? kMrdFltMax : std::fabs(diff) / TR; }

}  // namespace

// Resets only the chart. With Started at 0 the next step enters idle with an unlimited rate, so
// stale ramp data is not used.
void ResPwrMngmt_init(ResPwrMngmtState* st) {
  st->Timer = 0;
  st->Started = 0;
  st->RampState = 0;
}

// A chart that has not started is accepted whatever its RampState, since the first step sets it.
bool ResPwrMngmt_check(ResPwrMngmtState* st) {
  if (!st->Started || st->RampState == kResPwrIdle || st->RampState == kResPwrRamping) return false;
  ResPwrMngmt_init(st);
  return true;
}

void ResPwrMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState,
                      const MardoSignals* S, const MardoParameters* P, MardoSignalRecord* genSpnt,
                      MardoSignalRecord* resPwrSpnt, MardoSignalRecord* out8, MardoSignalRecord* out9,
                      std::uint8_t* flag10, std::uint8_t* flag11, MardoSignalRecord* out12, ResPwrMngmtState* st) {
  const float Ts = MardoSampleTime;
  const float Gn = S->GenPwrAtNom.f();
  const float genMin = S->GenPwrAtMin.f();
  const std::int32_t code = plantSubState->i();
  const std::int32_t PS = plantState->i();
  const bool unload = code == kSubHandOver || code == kSubInvLead;
  const float loadReq = P->f(kP_ResPwrMngmt_LoadPwrAtResReq);
  const float thrsld = P->f(kP_ResPwrMngmt_GenResPwrThrsld);
  const float unloadSpnt = P->f(kP_IslandManager_GenPwrAtUnloadSpnt);
  const float pvSafeKey = P->f(kP_ResPwrMngmt_PvPwrAtSafeModeMin);
  // 1, 2. Required reserve.
  const float simul = loadReq * P->f(kP_ResPwrMngmt_SimultaneousPc) / 100.0f;
  const float pv = S->PvPwrAtMeas.f() - S->PvPwrAtOfs.f();
  const float batFrac = P->f(kP_ResPwrMngmt_BatPwrAtResMaxPc) / 100.0f;
  const float batNom = S->BatPwrAtNomRes.f();
  const float batRes = batFrac * batNom;
  // PV that could be lost, less what the battery can take over, plus the expected load step. PV
  // 300, battery 100 and load 100 need 300; the calculation mode then sets a floor.
  float req = pv - batRes + simul;
  switch (P->i(kP_ResPwrMngmt_MinDsrCalcMode)) {
    case 0: req = mrd_Max(req, loadReq); break;
    case 1: req = mrd_Max(req, 1.0f); break;
    case 2: req = mrd_Max(req, 0.0f); break;
    default: break;
  }
  const float genThr = (100.0f - thrsld) / 100.0f * Gn;
  // With a threshold of 80 and Gn = 1000, genThr is 200. A smaller requirement is raised to 250,
  // that is 5 percent of Gn above it.
  if (genThr > req && P->i(kP_ResPwrMngmt_EnaParamCheck) != 0) req = genThr + 0.05f * Gn;
  // 3. Load step.
  const float maxLoad = mrd_Max(mrd_Max(simul + pv, loadReq), 0.0f);
  // 4. Effective power-management mode.
  const std::int32_t pmMode = P->i(kP_ResPwrMngmt_PwrMngmtMode);
  // Without generator capacity in this plant state the mode counts as 0, which leaves both
  // thresholds at zero and blocks the reserve-high flag.
  const std::int32_t mode = (1.0f > Gn && pmMode != 0 && ena == 1 && PS == kPlantGen) ? 0 : pmMode;
  // 5. Thresholds of plant state 1.
  float b = 0.0f, t = 0.0f;
  if (PS == kPlantGen) {
    const float botPc = P->f(kP_ResPwrMngmt_GenTrshldBotPc) / 100.0f;
    const float topPc = P->f(kP_ResPwrMngmt_GenTrshldTopPc) / 100.0f;
    switch (mode) {
      case 1: b = botPc * (Gn - genMin), t = topPc * Gn; break;
      case 2: b = botPc * Gn, t = topPc * Gn; break;
      case 3:
        b = Gn - genMin - P->f(kP_ResPwrMngmt_GenTrshldBotAbs);
        t = Gn - P->f(kP_ResPwrMngmt_GenTrshldTopAbs);
        break;
      default: break;
    }
  }
  // 6. Target and the hinder flag.
  float x;
  float pvMin;
  std::int32_t h = 0;
  const MardoSignalRecord& load = S->LoadPwrAt;
  if (PS == kPlantInv) {
    x = 0.0f;
    pvMin = pvSafeKey > 0.0f ? pvSafeKey : 0.0f;
  } else if (PS == kPlantGen) {
    if (unload) {
      x = -unloadSpnt;
    } else if (P->i(kP_ResPwrMngmt_EnaHinderGenStr) != 0 &&
               S->BatSocPc.f() > P->f(kP_ResPwrMngmt_SocEnaHinderGenStr) && S->InvAvailB.i() != 0 &&
               batRes > req + load.f() - Gn - S->PvPwrAtOfs.f()) {
      // Loads the generators further, but leaves req plus 2 percent of Gn free: Gn = 1000, req =
      // 250 and a threshold of 85 give the smaller of 730 and 850, so -730.
      x = -mrd_Min(Gn - (0.02f * Gn + req), Gn * P->f(kP_ResPwrMngmt_HinderGenStrThrsld) / 100.0f);
      h = 1;
    } else {
      x = -thrsld / 100.0f * Gn;
    }
    pvMin = load.valid() ? mrd_Max(x, pvSafeKey) : pvSafeKey;
  } else {
    // Other plant states keep the last target, so passing through them does not move the setpoint.
    x = st->TargetKeepCopy;
    pvMin = pvSafeKey;
  }
  // 7. Ramp start and time.
  const bool start = (h != st->HinderPrev && !(st->GenNomPrevA > Gn)) || (code == kSubHandOver && !st->Code4Prev) ||
                     Gn > st->GenNomPrevB;
  const float TR = code == kSubHandOver ? P->f(kP_IslandManager_TransTm) : P->f(kP_GenMinLoad_RampTmGenPwrAtNom);
  // 8. Ramp chart and limiter.
  mrd_CountUp(st->Timer);
  if (!st->Started) {
    st->Started = 1;
    st->RampState = kResPwrIdle;
    st->Rate = kMrdFltMax;
    st->TargetPrev = x;
  } else if (st->RampState == kResPwrIdle) {
    if (start) {
      st->RampState = kResPwrRamping;
      st->Timer = 0;
      // The rate is fixed at the start so that the whole change takes TR: -600 to -800 in 20
      // seconds gives 10 per second. TargetPrev must still hold the old target here.
      st->Rate = resRampRate(x - st->TargetPrev, TR);
    } else {
      st->TargetPrev = x;
    }
  } else if (mrd_CountReached(st->Timer, TR) || std::fabs(st->LimOut - x) < 1.0f) {
    st->RampState = kResPwrIdle;
    st->Rate = kMrdFltMax;
    st->TargetPrev = x;
  } else if (start) {
    st->Timer = 0;
    // A restart measures from the present output, because the earlier ramp may be only partly
    // done.
    st->Rate = resRampRate(x - st->LimOut, TR);
  } else {
    st->TargetPrev = x;
  }
  mrd_RateLimit(st->LimState, x, st->Rate * Ts);
  st->LimOut = st->LimState;
  const float r = st->LimOut;
  // 9 to 12. Raw reserve flags and their debounce.
  bool batLow = false;
  // Low when the battery reserve, less a margin of 5 percent and the present battery power, cannot
  // cover the largest load step. With 375 usable and 200 in use, 175 is left, which is low against
  // a step of 200.
  if (PS == kPlantInv) batLow = (batFrac - 0.05f) * batNom - S->BatPwrAtMeas.f() <= maxLoad;
  else if (PS == kPlantGen) batLow = (batFrac - 0.05f) * batNom - (load.f() - S->PvPwrAtMeas.f()) <= maxLoad;
  const float genMeas = S->GenPwrAtMeas.f();
  // Gn is widened by the dead band first: 1000 with 2 percent gives 1020, and at 800 measured the
  // remaining 220 is below a requirement of 250.
  const bool resLow =
      PS == kPlantGen && (1.0f + P->f(kP_ResPwrMngmt_SysDbResLow) / 100.0f) * Gn - genMeas < req && !unload;
  const bool resHigh = PS == kPlantGen &&
                       req < (1.0f - P->f(kP_ResPwrMngmt_SysDbResHigh) / 100.0f) * (Gn - genMin) - genMeas &&
                       mode != 0;
  const float tmLow = P->f(kP_ResPwrMngmt_SysTmResLow);
  const std::uint8_t resLowDeb =
      resDebounce(resLow, st->ResLowRaw, st->ResLowDeb, st->ResLowTm, st->ResLowDt, tmLow, 0.0f, Ts);
  const std::uint8_t resHighDeb = resDebounce(resHigh, st->ResHighRaw, st->ResHighDeb, st->ResHighTm, st->ResHighDt,
                                              P->f(kP_ResPwrMngmt_SysTmResHigh), 2.0f, Ts);
  // Uses the same set delay as the reserve-low flag, but clears only after 5 seconds.
  const std::uint8_t batLowDeb =
      resDebounce(batLow, st->BatLowRaw, st->BatLowDeb, st->BatLowTm, st->BatLowDt, tmLow, 5.0f, Ts);
  // 13. Generator setpoint.
  float g = 0.0f;
  if (PS == kPlantGen) {
    if (unload) {
      g = -unloadSpnt;
    } else {
      // Setpoints are negative, so the maximum picks the smaller generator load. With Gn = 1000, b
      // = 500 and r = -800 the result is -550.
      g = mrd_Max(-(0.05f * Gn + b), r);
      // A low reserve moves the bound to the top threshold: t = 900 lets r = -800 through. The
      // reserve-high line comes last and overrides this one.
      if (resLowDeb) g = mrd_Max(r, -t);
      if (resHighDeb) g = mrd_Max(r, 0.0f);
    }
  }
  // 14. Overload.
  *flag10 = (PS == kPlantGen && Gn > 1.0f && (thrsld + 5.0f) * Gn / 100.0f < genMeas) ? 1 : 0;
  *flag11 = resLowDeb;
  // 15, 16. Statuses and outputs.
  std::uint32_t stGen = kStatusInactive, stRamp = kStatusInactive;
  // The values are written in every case; the status alone tells a reader whether to use them.
  if (ena != 0) {
    if (PS == kPlantGen && Gn > 1.0f) {
      stRamp = kStatusValid;
      stGen = (unload || pmMode != 0) ? kStatusValid : kStatusInactive;
    } else if (PS == kPlantInv) {
      stGen = stRamp = kStatusValid;
    }
  }
  *genSpnt = mrd_RecordF(stGen, kKindFloat, g);
  *resPwrSpnt = mrd_RecordF(stRamp, kKindFloat, r);
  *out8 = mrd_RecordF(kStatusValid, kKindFloat, req);
  *out9 = mrd_RecordF(kStatusValid, kKindFloat, pvMin);
  *out12 = mrd_RecordI(kStatusValid, kKindInt, batLowDeb);
  // Only these two states compute a target of their own, so only they refresh the value the others
  // fall back on.
  if (PS == kPlantGen || PS == kPlantInv) {
    st->TargetKeep = x;
    st->TargetKeepCopy = x;
  }
  // Written after the start test, which needs the values of the previous step to see a change.
  st->HinderPrev = h;
  st->GenNomPrevA = Gn;
  st->GenNomPrevB = Gn;
  st->Code4Prev = code == kSubHandOver ? 1 : 0;
}

}  // namespace korva::mardo
