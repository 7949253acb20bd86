// Control block DynInvMngmt: in the island with grid-forming inverters the
// battery share never falls; disabled, the record carries 1000000.
#include "controllers/mardo/blocks/dyn_inv_mngmt.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

// Adds up the generator, battery and grid shares that the plant state calls for, ramps the sum and
// writes it as one record. The ramp runs in each step, even while the block is disabled or the
// state inactive, so a later valid output takes up a ramp that kept following. BatReqPrev and
// OutPrev carry the battery share and the output into the next step.
void DynInvMngmt_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S,
                      const MardoParameters* P, MardoSignalRecord* dynInvRec, DynInvMngmtState* st) {
  const float Ts = MardoSampleTime;
  const std::int32_t PS = plantState->i();
  const float genReq = P->f(kP_DynInvMngmt_GenPwrAtNomInvProp) / 100.0f * S->GenPwrAtNom.f();
  const float batReq = P->f(kP_DynInvMngmt_BatPwrAtNomGfInvProp) / 100.0f * S->BatPwrAtNomGf.f();
  float gen = 0.0f, bat = 0.0f, grid = 0.0f;
  if (PS == kPlantGen || PS == kPlantGrid) {
    gen = genReq;
    bat = batReq;
    if (PS == kPlantGrid) grid = P->f(kP_DynInvMngmt_GridPwrAtNomInvProp) / 100.0f * S->GridPwrAtNom.f();
  } else if (PS == kPlantInv) {
    bat = mrd_Max(batReq, st->BatReqPrev);
  }
  mrd_RateLimit2(st->RampOut, gen + bat + grid, P->f(kP_DynInvMngmt_PwrAtNomAllowedRiseRate) * Ts,
                 P->f(kP_DynInvMngmt_PwrAtNomAllowedFallRate) * Ts);
  if (ena == 0) *dynInvRec = mrd_RecordF(kStatusValid, kKindFloat, 1000000.0f);
  else if (plantState->status == kStatusInactive) *dynInvRec = mrd_RecordF(kStatusInactive, kKindFloat, st->OutPrev);
  else *dynInvRec = mrd_RecordF(kStatusValid, kKindFloat, st->RampOut);
  // Stored in every plant state: a step outside the generator, grid and inverter states stores 0,
  // which ends the hold.
  st->BatReqPrev = bat;
  st->OutPrev = dynInvRec->f();
}

}  // namespace korva::mardo
