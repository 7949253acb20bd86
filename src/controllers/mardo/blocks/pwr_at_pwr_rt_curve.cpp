// Control block PwrAtPwrRtCurve: the Q (P) curve, reactive power over the
// plant's active power in ten points, in plant state 3.
#include "controllers/mardo/blocks/pwr_at_pwr_rt_curve.hpp"

namespace korva::mardo {

// Must run before the first step, because the step feeds Filter without setting it up itself.
void PwrAtPwrRtCurve_init(PwrAtPwrRtCurveState* st) { mrd_FilterInit(st->Filter); }

// The filter runs on every call, even when ena is 0 or the plant state is not 3, so the curve
// starts from an up-to-date power once the block becomes active. Otherwise out7 is an inactive 0.
void PwrAtPwrRtCurve_step(const MardoParameters* P, std::int32_t ena, std::int32_t vtgCtrlMode,
                          const MardoSignalRecord* plantState, const MardoSignals* S, std::int32_t hold,
                          MardoSignalRecord* out7, const MardoConstData*, PwrAtPwrRtCurveState* st) {
  const std::int32_t ps = plantState->i();
  const float p = mrd_PwrRtCtrlOn(P, vtgCtrlMode, ps) ? S->PoiPwrAt.f() : S->PvPwrAtInv.f() + S->BatPwrAtInv.f();
  const float pf = mrd_FilterRun(st->Filter, p, P->f(kP_PwrAtPwrRtCurve_PwrAtFilterTm), hold != 0, MardoSampleTime);
  if (ena != 0 && ps == 3) {
    // The curve is in percent of the nominal powers: a curve value of 40 at a reactive nominal of
    // 5000 gives q = 0.01 * 5000 * 40 = 2000.
    const float q = 0.01f * P->f(kP_GridService_PwrRtNomPoi) *
                    mrd_Curve10(P, kP_PwrAtPwrRtCurve_PwrAtDataPc, kP_PwrAtPwrRtCurve_PwrRtDataPc,
                                0.01f * P->f(kP_GridService_PwrAtNomPoi), 0.0f, pf);
    *out7 = mrd_RecordF(kStatusValid, kKindFloat, q);
  } else {
    *out7 = mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
  }
}

}  // namespace korva::mardo
