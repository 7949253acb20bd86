// Control block GenMinLoad: the minimum load is GenMinLoad.PwrAtMinPc of the
// generators' nominal power (the unload setpoint while the island is handed
// over to the inverters, 0 in plant state 2), times 1 + GenMinLoad.SpntOfsPc
// / 100; a jump of it (a new nominal power or the start of a hand-over)
// ramps over GenMinLoad.RampTmGenPwrAtNom (IslandManager.TransTm during the
// hand-over) seconds. The record carries the negated ramped value.
#include "controllers/mardo/blocks/gen_min_load.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void GenMinLoad_init(GenMinLoadState* st) {
  st->Timer = 0;
  st->Started = 0;
  st->RampState = 0;
}

bool GenMinLoad_check(GenMinLoadState* st) {
  if (!st->Started || st->RampState == kGenRampIdle || st->RampState == kGenRampOn) return false;
  GenMinLoad_init(st);
  return true;
}

void GenMinLoad_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState,
                     const MardoSignals* S, const MardoParameters* P, std::uint8_t* genRefUnderLoad,
                     MardoSignalRecord* genMinLoadRec, GenMinLoadState* st) {
  const float Ts = MardoSampleTime;
  // 1, 2. Hand-over and start of a jump.
  const std::int32_t ps = plantState->i();
  const std::int32_t sub = plantSubState->i();
  const bool isGen = ps == kPlantGen;
  const bool handOver = isGen && (sub == kSubHandOver || sub == kSubInvLead);
  const float nom = S->GenPwrAtNom.f();
  const bool changed = !(nom == st->GenNomPrev);
  const bool start = (st->HandOverPrev == 0 && handOver) || changed;
  // 3. Target.
  const float minPc = P->f(kP_GenMinLoad_PwrAtMinPc);
  const float pmin = nom * minPc / 100.0f;
  const float k = 1.0f + P->f(kP_GenMinLoad_SpntOfsPc) / 100.0f;
  float x;
  if (handOver)
    x = k * P->f(kP_IslandManager_GenPwrAtUnloadSpnt);
  else
    x = ps == kPlantInv ? 0.0f : k * pmin;
  // 4. Under-load conditions and their timers (the timed forms reach no output).
  const float tol = 1.0f - P->f(kP_GenMinLoad_DbTolPc) / 100.0f;
  const bool underLoad = isGen && !handOver && tol * pmin > S->GenPwrAtMeas.f();
  const bool refLow = isGen && !handOver && tol * S->GenRefB.f() * minPc / 100.0f > S->GenRefA.f();
  mrd_Timer(st->UnderLoadTm, st->UnderLoadDt, underLoad, Ts);
  mrd_Timer(st->RefLowTm, st->RefLowDt, refLow, Ts);
  *genRefUnderLoad = refLow ? 1 : 0;
  // 5. Ramp time and step counter.
  const float TR = handOver ? P->f(kP_IslandManager_TransTm) : P->f(kP_GenMinLoad_RampTmGenPwrAtNom);
  mrd_CountUp(st->Timer);
  const auto rateOf = [TR](float jump) { return TR > 0.0f ? std::fabs(jump) / TR : kMrdFltMax; };
  // 6. Ramp chart.
  if (!st->Started) {
    st->Started = 1;
    st->RampState = kGenRampIdle;
    st->Rate = kMrdFltMax;
    st->TargetPrev = x;
  } else if (st->RampState == kGenRampIdle) {
    if (start) {
      st->RampState = kGenRampOn;
      st->Timer = 0;
      st->Rate = rateOf(x - st->TargetPrev);
    } else {
      st->TargetPrev = x;
    }
  } else {
    if (!mrd_CountReached(st->Timer, TR) && std::fabs(st->LimOut - x) >= 1.0f) {
      if (start) {
        st->Timer = 0;
        st->Rate = rateOf(x - st->LimOut);
      } else {
        st->TargetPrev = x;
      }
    } else {
      st->RampState = kGenRampIdle;
      st->Rate = kMrdFltMax;
      st->TargetPrev = x;
    }
  }
  // 7. Limiter.
  const float step = st->Rate * Ts;
  mrd_RateLimit(st->LimState, x, step);
  st->LimOut = st->LimState;
  // 8, 9. Record and the values kept.
  *genMinLoadRec = mrd_RecordF(kStatusValid, kKindFloat, ps == kPlantInv ? 0.0f : k * -st->LimOut);
  st->GenNomPrev = nom;
  st->HandOverPrev = handOver ? 1 : 0;
}

}  // namespace korva::mardo
