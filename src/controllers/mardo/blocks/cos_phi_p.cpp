// Control block CosPhiP: the power factor as a five-point function of the
// plant's active power and the reactive power that follows from it, in plant
// state 3.
#include "controllers/mardo/blocks/cos_phi_p.hpp"

#include <cmath>

namespace korva::mardo {

void CosPhiP_init(CosPhiPState* st) { mrd_FilterInit(st->Filter); }

void CosPhiP_step(const MardoParameters* P, const MardoSignals* S, std::int32_t ena, std::int32_t vtgCtrlMode,
                  const MardoSignalRecord* plantState, std::int32_t hold, MardoSignalRecord* out7,
                  const MardoConstData*, CosPhiPState* st) {
  const std::int32_t ps = plantState->i();
  const float p = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps) ? S->PoiPwrAt.f() : S->PvPwrAtInv.f() + S->BatPwrAtInv.f();
  const float pf = mrd_FilterRun(st->Filter, p, P->f(kP_CosPhiP_PwrAtFilterTm), hold != 0, MardoSampleTime);
  // 1, 2. Power factor over P / Np, held at the ends, bounded to [0, 1].
  const float bp[5] = {P->f(kP_CosPhiP_PwrAtNomPoiUpRatioNeg), P->f(kP_CosPhiP_PwrAtNomPoiLoRatioNeg), 0.0f,
                       P->f(kP_CosPhiP_PwrAtNomPoiLoRatioPos), P->f(kP_CosPhiP_PwrAtNomPoiUpRatioPos)};
  const float cv[5] = {P->f(kP_CosPhiP_CosPhiNeg), 1.0f, 1.0f, 1.0f, P->f(kP_CosPhiP_CosPhiPos)};
  float fr;
  const std::uint32_t i = mrd_LookupIdxClip(pf / P->f(kP_GridService_PwrAtNomPoi), bp, 4, &fr);
  float c = mrd_Interp1D(i, fr, cv);
  if (c > 1.0f) {
    c = 1.0f;
  } else if (c < 0.0f) {
    c = 0.0f;
  }
  // 3. Sign by the mode of the active power's sign (a NaN power takes the negative mode).
  const std::int32_t mode = pf > 0.0f ? P->i(kP_CosPhiP_CosPhiPModePos) : P->i(kP_CosPhiP_CosPhiPModeNeg);
  if (mode == 1) {
    c = -c;
  } else if (mode != 2) {
    c = 1.0f;
  }
  // 4, 5.
  const float q = c == 0.0f ? std::fabs(pf) : mrd_PfReactive(c, pf);
  if (ena != 0 && ps == 3) {
    *out7 = mrd_RecordF(kStatusValid, kKindFloat, c < 0.0f ? -q : q);
  } else {
    *out7 = mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
  }
}

}  // namespace korva::mardo
