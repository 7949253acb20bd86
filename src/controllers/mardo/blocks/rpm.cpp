// Control block Rpm: reactive-power setpoints of the battery and PV inverters
// from power-factor rules (unity, fixed, or the load's power factor), and the
// generator power-factor warning.
#include "controllers/mardo/blocks/rpm.hpp"

#include <cmath>

namespace korva::mardo {

void Rpm_step(std::int32_t ena, const MardoSignalRecord* plantState, const MardoSignals* S, const MardoParameters* P,
              std::uint8_t* genWarning, MardoSignalRecord* outA, MardoSignalRecord* outB, const MardoConstData*,
              RpmState* st) {
  const std::int32_t ps = plantState->i();
  // 1. Inputs, the held values standing in for invalid records.
  const bool batOk = S->BatPwrAtMeas.valid(), pvOk = S->PvPwrAtMeas.valid();
  const float pb = batOk ? S->BatPwrAtMeas.f() : st->HeldBatP;
  const float ppv = pvOk ? S->PvPwrAtMeas.f() : st->HeldPvP;
  const float pl = S->LoadPwrAt.valid() ? S->LoadPwrAt.f() : st->HeldLoadP;
  const float ql = S->LoadPwrRt.valid() ? S->LoadPwrRt.f() : st->HeldLoadQ;
  const bool loadOk = S->LoadPwrAt.valid() && S->LoadPwrRt.valid();
  // 2, 3. Load power factor with the PV minimum.
  float cl = (pl > 1.0f && ql != 0.0f) ? mrd_PowerFactor(pl, ql) : 1.0f;
  if (ql > 0.0f) {
    if (cl < P->f(kP_Rpm_PvCosPhiMinOx)) cl = P->f(kP_Rpm_PvCosPhiMinOx);
  } else if (std::fabs(P->f(kP_Rpm_PvCosPhiMinUx)) > std::fabs(cl)) {
    cl = P->f(kP_Rpm_PvCosPhiMinUx);
  }
  // 4. Battery power factor.
  float cb;
  switch (P->i(kP_Rpm_BatCosPhiMode)) {
    case 0: cb = 1.0f; break;
    case 1: cb = P->f(kP_Rpm_FixedCosPhiBat); break;
    case 2: cb = cl; break;
    default: cb = st->PrevCosPhiBat; break;
  }
  // 5. PV power factor by the plant state.
  float cp = st->PrevCosPhiPv;
  if (ps == 3 || ps == 1 || ps == 2) {
    const bool grid = ps == 3;
    const float fixed = P->f(grid ? kP_Rpm_FixedCosPhiGrid : kP_Rpm_FixedCosPhiIsland);
    switch (P->i(grid ? kP_Rpm_RpmModeGrid : kP_Rpm_RpmModeIsland)) {
      case 0: cp = 1.0f; break;
      case 1: cp = fixed; break;
      case 2: cp = loadOk ? cl : fixed; break;
      default: break;
    }
  }
  // 6 to 8. Magnitudes (a fixed key of magnitude above 1 gives none) and signs.
  const float qb = cb == 0.0f ? pb : mrd_PfReactiveKey(cb, pb);
  const float qp = cp == 0.0f ? ppv : mrd_PfReactiveKey(cp, ppv);
  float qBat = st->PrevPwrRtBat;
  if (batOk) qBat = std::fabs(pb) <= 1.0f ? 0.0f : (((cb < 0.0f) != (pb < 0.0f)) ? -qb : qb);
  float qPv = st->PrevPwrRtPv;
  if (pvOk) qPv = ppv <= 1.0f ? 0.0f : (cp < 0.0f ? -qp : qp);
  // 9, 10. Generator warning (a NaN power factor gives none).
  float cg = 1.0f;
  if (S->GenPwrAtMeas.valid() && S->GenPwrRtMeas.valid()) {
    const float qg = S->GenPwrRtMeas.f();
    cg = qg != qg ? qg : mrd_PowerFactor(S->GenPwrAtMeas.f(), qg);
  }
  const bool warn = ena != 0 && ((cg > 0.0f && cg < P->f(kP_Rpm_GenCosPhiWarOx)) ||
                                 (cg < 0.0f && std::fabs(cg) < std::fabs(P->f(kP_Rpm_GenCosPhiWarUx))));
  // 11. Outputs and held values.
  *genWarning = warn ? 1 : 0;
  if (ena != 0) {
    *outA = mrd_RecordF(kStatusValid, kKindFloat, qPv);
    *outB = mrd_RecordF(kStatusValid, kKindFloat, qBat);
  } else {
    *outA = mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
    *outB = mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
  }
  st->HeldBatP = pb;
  st->HeldPvP = ppv;
  st->HeldLoadP = pl;
  st->HeldLoadQ = ql;
  st->PrevCosPhiBat = cb;
  st->PrevCosPhiPv = cp;
  st->PrevPwrRtPv = qPv;
  st->PrevPwrRtBat = qBat;
}

}  // namespace korva::mardo
