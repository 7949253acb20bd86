// Control block FCASCont: the fast service runs from the event for
// FCASCont.FastDelTm, the slow and delayed services from their activation
// delay to their end time after the event; each ends early when the
// frequency recovers past its recovery offset.
#include "controllers/mardo/blocks/fcas_cont.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_lookup.hpp"

namespace korva::mardo {

namespace {

// An active service (lower 1, raise 2) ends after its span or on the
// recovery of its direction.
void fcasActive(std::uint8_t& phase, std::uint32_t cnt, std::uint8_t& done, float span, bool belowRecHi,
                bool aboveRecLo) {
  if (phase != kFcasLower && phase != kFcasRaise) return;
  if (mrd_CountReached(cnt, span) || (phase == kFcasLower ? belowRecHi : aboveRecLo)) {
    phase = kFcasDone;
    done = 1;
  }
}

// A pending service (lower 4, raise 5 and any value outside 1 to 4) waits for
// its activation time, then runs as an active one.
void fcasDelayed(std::uint8_t& phase, std::uint32_t& cnt, std::uint8_t& done, std::uint8_t& active, float actTm,
                 float span, bool belowRecHi, bool aboveRecLo) {
  if (phase == kFcasDone) return;
  if (phase == kFcasLower || phase == kFcasRaise) {
    fcasActive(phase, cnt, done, span, belowRecHi, aboveRecLo);
    return;
  }
  const bool lower = phase == kFcasLowerPending;
  if (mrd_CountReached(cnt, actTm)) {
    phase = lower ? kFcasLower : kFcasRaise;
    cnt = 0;
    active = 1;
  } else if (lower ? belowRecHi : aboveRecLo) {
    phase = kFcasDone;
    done = 1;
  }
}

// The start of one service at an event: its raise key on a low frequency, its
// lower key on a high one, else done at once.
void fcasStart(bool low, bool raiseKey, bool lowerKey, std::uint8_t raisePhase, std::uint8_t lowerPhase,
               std::uint8_t& phase, std::uint32_t& cnt, std::uint8_t& done) {
  if (low && raiseKey) {
    phase = raisePhase;
    cnt = 0;
  } else if (!low && lowerKey) {
    phase = lowerPhase;
    cnt = 0;
  } else {
    phase = kFcasDone;
    done = 1;
  }
}

void fcasArm(FCASContState* st) {
  st->EnState = kFcasArmed;
  st->Active = 0;
  st->FastDone = 0;
  st->SlowDone = 0;
  st->DelayedDone = 0;
}

}  // namespace

void FCASCont_init(FCASContState* st) {
  st->CntFast = 0;
  st->CntSlow = 0;
  st->CntDelayed = 0;
  st->ChartStarted = 0;
  st->OuterState = 0;
  st->EnState = 0;
  st->FastPhase = 0;
  st->SlowPhase = 0;
  st->DelayedPhase = 0;
}

bool FCASCont_check(FCASContState* st) {
  if (!st->ChartStarted) return false;
  const bool ok = st->OuterState == kFcasDisabled ||
                  (st->OuterState == kFcasEnabled &&
                   (st->EnState == kFcasArmed ||
                    (st->EnState == kFcasEvent && st->FastPhase >= kFcasLower && st->FastPhase <= kFcasDone &&
                     st->SlowPhase >= kFcasLower && st->SlowPhase <= kFcasRaisePending &&
                     st->DelayedPhase >= kFcasLower && st->DelayedPhase <= kFcasRaisePending)));
  if (ok) return false;
  FCASCont_init(st);
  return true;
}

void FCASCont_chartExit(FCASContState* /*st*/) {}

void FCASCont_sequence(bool belowRecHi, bool aboveRecLo, float slowSpan, float delayedSpan, const MardoParameters* P,
                       FCASContState* st) {
  const bool allDone = st->FastDone && st->SlowDone && st->DelayedDone;
  if (allDone && belowRecHi && aboveRecLo) {
    FCASCont_chartExit(st);
    fcasArm(st);
    return;
  }
  if (allDone) st->Active = 0;
  fcasActive(st->FastPhase, st->CntFast, st->FastDone, P->f(kP_FCASCont_FastDelTm), belowRecHi, aboveRecLo);
  fcasDelayed(st->SlowPhase, st->CntSlow, st->SlowDone, st->Active, P->f(kP_FCASCont_SlowActTm), slowSpan,
              belowRecHi, aboveRecLo);
  fcasDelayed(st->DelayedPhase, st->CntDelayed, st->DelayedDone, st->Active, P->f(kP_FCASCont_DelayedActTm),
              delayedSpan, belowRecHi, aboveRecLo);
}

void FCASCont_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena,
                   const MardoSignalRecord* plantState, float frq, MardoSignalRecord* fcasPwrAt, FCASContState* st) {
  const float f = frq;
  // 1. Frequency setpoint.
  const float fSet = mrd_FrqSetpoint(S, static_cast<float>(P->i(kP_Meas_FacNom)));
  // 2. Offsets, trailing unused entries pushed beyond the largest.
  float O[10];
  for (int j = 0; j < 10; ++j) O[j] = P->f(kP_FCASCont_FrqOffsets + j);
  mrd_TrailingBreakpoints(O, 10);
  // 3. Dead band of the innermost offsets.
  float dbLo = -100.0f, dbHi = 100.0f;
  bool haveLo = false, haveHi = false;
  for (int j = 0; j < 10; ++j) {
    if (O[j] < 0.0f && (!haveLo || O[j] > dbLo)) dbLo = O[j], haveLo = true;
    if (O[j] > 0.0f && (!haveHi || O[j] < dbHi)) dbHi = O[j], haveHi = true;
  }
  // 4. Flags.
  const bool above = f > fSet;
  const bool belowRecHi = f < fSet + P->f(kP_FCASCont_FrqRecoverOffsets + 1);
  const bool aboveRecLo = f > fSet + P->f(kP_FCASCont_FrqRecoverOffsets);
  const bool sysOk = plantState->i() == kPlantGrid;
  // 5. Counters.
  mrd_CountUp(st->CntFast);
  mrd_CountUp(st->CntSlow);
  mrd_CountUp(st->CntDelayed);
  // 6. Chart.
  if (!st->ChartStarted) {
    st->ChartStarted = 1;
    st->OuterState = kFcasDisabled;
    st->Active = 0;
  } else if (st->OuterState == kFcasEnabled) {
    if (ena == 0) {
      FCASCont_chartExit(st);
      st->EnState = 0;
      st->OuterState = kFcasDisabled;
      st->Active = 0;
    } else if (st->EnState == kFcasEvent) {
      FCASCont_sequence(belowRecHi, aboveRecLo, P->f(kP_FCASCont_SlowDelTm) - P->f(kP_FCASCont_SlowActTm),
                        P->f(kP_FCASCont_DelayedDelTm) - P->f(kP_FCASCont_DelayedActTm), P, st);
    } else {
      const double fd = f, fs = fSet;
      if (fs + dbLo > fd || fd > fs + dbHi) {
        const bool low = !above;
        st->EnState = kFcasEvent;
        fcasStart(low, P->i(kP_FCASCont_EnaFastRaise) != 0, P->i(kP_FCASCont_EnaFastLower) != 0, kFcasRaise,
                  kFcasLower, st->FastPhase, st->CntFast, st->FastDone);
        if (st->FastPhase != kFcasDone) st->Active = 1;
        fcasStart(low, P->i(kP_FCASCont_EnaSlowRaise) != 0, P->i(kP_FCASCont_EnaSlowLower) != 0, kFcasRaisePending,
                  kFcasLowerPending, st->SlowPhase, st->CntSlow, st->SlowDone);
        fcasStart(low, P->i(kP_FCASCont_EnaDelayedRaise) != 0, P->i(kP_FCASCont_EnaDelayedLower) != 0,
                  kFcasRaisePending, kFcasLowerPending, st->DelayedPhase, st->CntDelayed, st->DelayedDone);
      }
    }
  } else if (ena != 0) {
    st->OuterState = kFcasEnabled;
    fcasArm(st);
  }
  // 7. Output along the characteristic.
  const bool on = sysOk && st->Active != 0;
  float v = 0.0f;
  if (on) {
    float C[10];
    float Y[10];
    for (int j = 0; j < 10; ++j) {
      C[j] = fSet + O[j];
      Y[j] = P->f(kP_FCASCont_PwrAtDataPc + j);
    }
    float fr;
    const std::uint32_t i = mrd_LookupIdxExtrap(f, C, 9, &fr);
    const float p = mrd_Interp1D(i, fr, Y);
    v = P->f(kP_GridService_PwrAtNomPoi) * p * 0.01f;
  }
  *fcasPwrAt = mrd_RecordF(on ? kStatusValid : kStatusInactive, kKindFloat, v);
}

}  // namespace korva::mardo
