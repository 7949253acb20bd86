// Control block Apr: once the filtered PV power has stayed above its
// threshold for the delay, the upper POI setpoint is capped at the estimate
// less the reserve (the droop curve's part above 100 %).
#include "controllers/mardo/blocks/apr.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

void Apr_init(AprState* st) {
  st->FiltY = 0.0f;
  st->FiltReset = 1;
}

void Apr_step(std::int32_t ena, const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* holdRec,
              const MardoSignalRecord* poiLimUp, float* aprPwrMpp, std::uint8_t* aprResActive,
              MardoSignalRecord* aprPwrAtSpnt, const MardoConstData* cd, AprState* st) {
  (void)cd;
  const float dt = MardoSampleTime;
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  const float pv = S->PvPwrAtMeasApr.f();
  const float in = poiLimUp->f();
  // 1. Largest droop curve value.
  float M = P->f(kP_FrqDroop_PwrAtDataPc);
  for (int j = 1; j < 10; ++j) M = mrd_Max(M, P->f(kP_FrqDroop_PwrAtDataPc + j));
  // 2. Filter of the PV estimate.
  const float T = holdRec->i() != 0 ? 0.0f : P->f(kP_Apr_PwrMppFilterTm);
  float mpp = pv;
  if (mrd_Filter(pv, T, dt, st->FiltOut, st->FiltY, st->FiltReset, st->FiltOn)) mpp = st->FiltOut;
  *aprPwrMpp = mpp;
  // 3, 4. Threshold and delay.
  const bool above = mpp > P->f(kP_Apr_PwrMppThrsldPc) * 0.01f * Pn;
  const float t = above ? st->TmAcc + st->TmInc : 0.0f;
  const float delay = P->f(kP_Apr_Delay);
  const bool active = delay == 0.0f ? above : t >= delay;
  *aprResActive = active ? 1 : 0;
  st->TmAcc = t;
  st->TmInc = above ? dt : 0.0f;
  // 5. Setpoint.
  float V = in;
  if (ena != 0 && active) {
    float R;
    if (S->PwrAtSpntAuxB.valid()) {
      R = S->PwrAtSpntAuxB.f();
    } else if (M < 100.0f) {
      R = 0.0f;
    } else if (P->i(kP_Apr_PwrResMode) == 0) {
      R = (M - 100.0f) * 0.01f * Pn;
    } else {
      R = (M - 100.0f) * 0.01f * mpp;
    }
    V = mpp - R;
    if (!(in > V) && in == in) V = in;
  }
  *aprPwrAtSpnt = mrd_RecordF(kStatusValid, kKindFloat, V);
}

}  // namespace korva::mardo
