// Control block SyncRamp: with load covering the load power is added to both
// setpoints; the start of sub-state 16 with a separately synchronised hybrid
// section ramps the addition over Sync.RampTmSync.
#include "controllers/mardo/blocks/sync_ramp.hpp"

#include "controllers/mardo/model/mardo_codes.hpp"
#include "controllers/mardo/model/mardo_glue.hpp"

namespace korva::mardo {

void SyncRamp_init(SyncRampState* st) {
  st->Timer = 0;
  st->Started = 0;
  st->RampState = 0;
}

// A block that has not stepped yet passes, because its zero RampState is no fault while Started is
// 0. The restart clears Started as well, so the next step tells the chart that it is the first
// one.
bool SyncRamp_check(SyncRampState* st) {
  if (!st->Started || st->RampState == 1 || st->RampState == 2) return false;
  SyncRamp_init(st);
  return true;
}

void SyncRamp_step(const MardoSignalRecord* plantSubState, const MardoParameters* P, const MardoSignals* S,
                   const MardoSignalRecord* inA, const MardoSignalRecord* inB, MardoSignalRecord* outA,
                   MardoSignalRecord* outB, SyncRampState* st) {
  const std::int32_t code = plantSubState->i();
  const bool c16 = code == kSubSepReduce;
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  const bool hyb = P->i(kP_Sync_SyncHybSysSect) == 1;
  bool start = false;
  // Code16Prev follows the code on every step, even when the start phase blocks the ramp. An entry
  // during kStartPhase or kStartHold is therefore not made up for later: the code must leave
  // kSubSepReduce and enter it again.
  if (phase != kStartPhase && phase != kStartHold && c16 && !st->Code16Prev) start = hyb;
  float x = 0.0f;
  if (P->i(kP_GridService_EnaLoadCovering) != 0) {
    // With load covering off x stays 0, yet the chart below still runs and keeps its state
    // current.
    x = ((code == kSubSepReduce || code == kSubSepOpen) && hyb) ? S->LoadPwrAtAvg.f() : S->LoadPwrAt.f();
  }
  const bool first = st->Started == 0;
  st->Started = 1;
  const float y = mrd_RampChart(first, st->RampState, st->Timer, st->Rate, st->TargetPrev, st->LimState, st->Out, x,
                                start, P->f(kP_Sync_RampTmSync), MardoSampleTime);
  *outA = *inA;
  outA->set_f(inA->f() + y);
  *outB = *inB;
  outB->set_f(inB->f() + y);
  st->Code16Prev = c16 ? 1 : 0;
}

}  // namespace korva::mardo
