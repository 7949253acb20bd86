// Control block GenTransRamp: source A is the minimum-load record, source B
// the reserve power management's generator setpoint; the valid one is
// chosen, the smaller when both are. When the choice jumps by more than 10
// percent the output ramps at SpntRamp.GenPwrMngmtTransRamp percent of
// GenPwrAtNom per second for at most the time of a full ramp, then takes the
// chosen value. With no valid source the record keeps its last value, status 1.
#include "controllers/mardo/blocks/gen_trans_ramp.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

void GenTransRamp_init(GenTransRampState* st) {
  st->Timer = 0;
  st->Started = 0;
  st->SrcState = 0;
}

bool GenTransRamp_check(GenTransRampState* st) {
  if (!st->Started || (st->SrcState >= kGenSrcNone && st->SrcState <= kGenSrcMin)) return false;
  GenTransRamp_init(st);
  return true;
}

bool GenTransRamp_bigStep(float nv, float ov) {
  if (nv == 0.0f) return false;
  return std::fabs((nv - ov) / nv * 100.0f) > 10.0f;
}

namespace {

// The smaller of the two sources, a NaN B giving A.
float smaller(float a, float b) { return (b != b || !(b < a)) ? a : b; }

// The source state chosen from the two statuses; keeps the state on any
// other combination of status words.
void choose(GenTransRampState* st, std::uint32_t sa, std::uint32_t sb, float a, float b) {
  std::uint8_t next = 0;
  if (sa == kStatusInactive && sb == kStatusInactive) {
    st->SrcState = kGenSrcNone;
    st->RampOn = 0;
    st->StatusOut = 1;
    return;
  }
  if (sa == kStatusValid && sb == kStatusValid) {
    next = kGenSrcMin;
    st->Sel = smaller(a, b);
  } else if (sa == kStatusValid && sb == kStatusInactive) {
    next = kGenSrcA;
    st->Sel = a;
  } else if (sb == kStatusValid && sa == kStatusInactive) {
    next = kGenSrcB;
    st->Sel = b;
  }
  if (next == 0) {
    if (st->SrcState == 0) {
      st->SrcState = kGenSrcNone;
      st->StatusOut = 1;
    }
    return;
  }
  st->SrcState = next;
  st->Timer = 0;
  st->StatusOut = 0;
  st->RampOn = GenTransRamp_bigStep(st->Sel, st->SelPrev) ? 1 : 0;
}

}  // namespace

void GenTransRamp_step(const MardoSignalRecord* srcA, const MardoSignalRecord* srcB, const MardoSignals* S,
                       const MardoParameters* P, MardoSignalRecord* genTransRec, GenTransRampState* st) {
  const float Ts = MardoSampleTime;
  const float rampPc = P->f(kP_SpntRamp_GenPwrMngmtTransRamp);
  // 1. Full-ramp time and the smaller source.
  const float T = 100.0f / rampPc;
  const float a = srcA->f();
  const float b = srcB->f();
  std::uint32_t minSrc = 1;
  if (!(a == b)) minSrc = smaller(a, b) == a ? 1 : 2;
  // 2. Counter and status changes.
  mrd_CountUp(st->Timer);
  const std::uint32_t sa = srcA->status;
  const std::uint32_t sb = srcB->status;
  const bool unchanged = sa == st->StatusAPrev && sb == st->StatusBPrev;
  st->StatusAPrev = sa;
  st->StatusBPrev = sb;
  // 3. Source chart. While a source stays chosen, a new jump of it re-arms
  // the ramp, which ends once the full-ramp time has passed.
  const auto stay = [&](float v) {
    st->Sel = v;
    if (GenTransRamp_bigStep(st->Sel, st->SelPrev)) st->RampOn = 1;
    if (mrd_CountReached(st->Timer, T)) st->RampOn = 0;
  };
  const bool otherCombo = !(sa == kStatusValid || sb == kStatusValid) && !(sa == kStatusInactive && sb == kStatusInactive);
  if (!st->Started) {
    st->Started = 1;
    choose(st, sa, sb, a, b);
  } else if (st->SrcState == kGenSrcNone) {
    st->StatusOut = 1;
    if (!unchanged) choose(st, sa, sb, a, b);
  } else if (st->SrcState == kGenSrcA || st->SrcState == kGenSrcB) {
    st->StatusOut = 0;
    if (unchanged || otherCombo)
      stay(st->SrcState == kGenSrcA ? a : b);
    else
      choose(st, sa, sb, a, b);
  } else {
    st->StatusOut = 0;
    if (unchanged && minSrc == st->MinSrcPrev)
      stay(smaller(a, b));
    else
      choose(st, sa, sb, a, b);
  }
  // 4. Limiter.
  mrd_RateLimit(st->LimState, st->Sel, rampPc / 100.0f * S->GenPwrAtNom.f() * Ts);
  // 5, 6. Output and the values kept.
  const float out = st->StatusOut > 0 ? st->OutPrev : (st->RampOn <= 0 ? st->Sel : st->LimState);
  *genTransRec = mrd_RecordF(st->StatusOut, kKindFloat, out);
  st->MinSrcPrev = minSrc;
  st->SelPrev = st->Sel;
  st->OutPrev = out;
}

}  // namespace korva::mardo
