// Control block Srl: the discharge and charge bands are half the available
// powers plus Srl.OffsetA minus Srl.FactorB times the nominal powers, bounded
// by the external band limits SrlRefC and SrlRefA and by the available
// powers; the setpoint SrlRefB is clamped into the band and gradient-limited.
// Outputs, in order: SrlPwrAt, SrlPwrAtTarget, SrlActiveRec, SrlBandDis,
// SrlBandChr.
#include "controllers/mardo/blocks/srl.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void Srl_step(std::int32_t ena, const MardoParameters* P, const MardoSignalRecord* plantState, const MardoSignals* S,
              MardoSignalRecord* out5, MardoSignalRecord* out6, MardoSignalRecord* out7, MardoSignalRecord* out8,
              MardoSignalRecord* out9, SrlState* st) {
  const float dt = MardoSampleTime;
  const float offA = P->f(kP_Srl_OffsetA);
  const float facB = P->f(kP_Srl_FactorB);
  const float disAv = S->BatPwrAtDisAvail.f();
  const float chrAv = S->BatPwrAtChrAvail.f();
  // 1, 2. Bands; a NaN operand of a minimum or maximum gives way to the other.
  float refC = S->SrlRefC.f();
  if (refC != refC) refC = 0.0f;
  float refA = S->SrlRefA.f();
  if (refA != refA) refA = 0.0f;
  const float bandDis =
      mrd_Min(mrd_Max(0.5f * disAv + offA - facB * S->BatPwrAtNomSrl.f(), 0.0f), mrd_Min(mrd_Max(refC, 0.0f), disAv));
  const float bandChr =
      mrd_Min(mrd_Min(mrd_Max(refA, 0.0f), mrd_Max(0.5f * chrAv + offA - facB * S->BatPwrAtNomPrl.f(), 0.0f)), chrAv);
  // 3, 4. Target.
  const bool ok = plantState->i() == kPlantGrid && ena != 0;
  float target = 0.0f;
  if (ok) {
    target = S->SrlRefB.f();
    if (target > bandDis)
      target = bandDis;
    else if (target < -bandChr)
      target = -bandChr;
  }
  // 5. Gradient limit.
  mrd_RateLimit2(st->Ramp, target, P->f(kP_Srl_PwrAtGraMaxPos) * dt, P->f(kP_Srl_PwrAtGraMaxNeg) * dt);
  // 6. Outputs.
  const std::uint32_t status = ok ? kStatusValid : kStatusInactive;
  *out5 = mrd_RecordF(status, kKindFloat, st->Ramp);
  *out6 = mrd_RecordF(status, kKindFloat, target);
  *out7 = mrd_RecordI(kStatusValid, kKindInt, (ok && (bandDis > 0.0f || bandChr > 0.0f)) ? 1 : 0);
  *out8 = mrd_RecordF(status, kKindFloat, ok ? bandDis : 0.0f);
  *out9 = mrd_RecordF(status, kKindFloat, ok ? bandChr : 0.0f);
}

}  // namespace korva::mardo
