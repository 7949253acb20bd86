// Control block FixCosPhi: a fixed power factor, external or from the keys of
// the plant state and the power direction, turned into a reactive-power
// setpoint for the plant's active power; also the measured power factor.
#include "controllers/mardo/blocks/fix_cos_phi.hpp"

#include <cmath>

namespace korva::mardo {

namespace {

// An external power factor: magnitude bounded to [lo, 1], sign kept, 0 stays 0.
float external(float v, float lo) {
  if (v == 0.0f) return 0.0f;
  float m = std::fabs(v);
  if (m > 1.0f) {
    m = 1.0f;
  } else if (m < lo) {
    m = lo;
  }
  return v < 0.0f ? -m : m;
}

}  // namespace

void FixCosPhi_init(FixCosPhiState* st) {
  mrd_FilterInit(st->PoiFilter);
  mrd_FilterInit(st->GenFilter);
}

void FixCosPhi_step(std::int32_t ena, std::int32_t vtgCtrlMode, const MardoSignalRecord* plantState,
                    const MardoSignals* S, const MardoParameters* P, std::int32_t hold, MardoSignalRecord* out7,
                    float* cosPhiMeas, const MardoConstData*, FixCosPhiState* st) {
  const float Ts = MardoSampleTime;
  const std::int32_t ps = plantState->i();
  const float T = P->f(kP_FixCosPhi_PwrAtFilterTm);
  const float ppoi = mrd_FilterRun(st->PoiFilter, S->PoiPwrAt.f(), T, hold != 0, Ts);
  const float pgen = mrd_FilterRun(st->GenFilter, S->GenPwrAtMeas.f(), T, hold != 0, Ts);
  const float pu = S->PvPwrAtInv.f() + S->BatPwrAtInv.f();
  const float qu = S->PvPwrRtInv.f() + S->BatPwrRtInv.f();
  const bool ctrlOn = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps);
  const float p = ctrlOn ? ppoi : pu;
  const float q = ctrlOn ? S->PoiPwrRt.f() : qu;
  const float lim = P->f(kP_FixCosPhi_CosPhiLimLo);
  const float e1 = external(S->CosPhiSpntExt.f(), lim);
  const float e2 = external(S->CosPhiSpntExtB.f(), lim);
  float cExp = 1.0f, cImp = 1.0f;
  if (ps == 3) {
    cExp = P->f(kP_FixCosPhi_CosPhiSpntGridExp);
    cImp = P->f(kP_FixCosPhi_CosPhiSpntGridImp);
  } else if (ps == 1) {
    cExp = cImp = P->f(kP_FixCosPhi_CosPhiSpntGen);
  }
  float p1 = 0.0f, q1 = 0.0f;
  if (ps == 3) {
    p1 = std::fabs(p);
    q1 = q;
  } else if (ps == 1) {
    p1 = ctrlOn ? -pgen : pu;
    q1 = ctrlOn ? -S->GenPwrRtMeas.f() : qu;
  }
  *cosPhiMeas = mrd_PowerFactor(p1, q1);
  float c;
  if (p >= 0.0f) {
    if (S->CosPhiSpntExt.valid()) {
      c = P->i(kP_FixCosPhi_CosPhiExtModExp) == 1041 ? e1 : -e1;
    } else {
      c = cExp;
    }
  } else {
    const std::int32_t m = P->i(kP_FixCosPhi_ExtSpntMode);
    if (S->CosPhiSpntExtB.valid() || m == 2) {
      const float e = m == 1 ? e2 : e1;
      c = P->i(kP_FixCosPhi_CosPhiExtModImp) == 1041 ? e : -e;
    } else {
      c = cImp;
    }
  }
  // A key of magnitude above 1 gives no reactive power (the external values are bounded above).
  float r = c == 0.0f ? p1 : mrd_PfReactiveKey(c, p1);
  if ((c < 0.0f) != (p1 < 0.0f)) r = -r;
  *out7 = ena != 0 ? mrd_RecordF(kStatusValid, kKindFloat, r) : mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
}

}  // namespace korva::mardo
