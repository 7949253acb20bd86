// Control block FrqPoiComp: PoiFrq - (p - p_prev) x FrqPoiCompFactor, p the POI
// active power per unit of the nominal power.
#include "controllers/mardo/blocks/frq_poi_comp.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

float FrqPoiComp_step(const MardoSignals* S, const MardoParameters* P, FrqPoiCompState* st) {
  const float inv = mrd_KeptReciprocal(P->f(kP_GridService_PwrAtNomPoi), st->PwrNomCached, st->InvPwrNom);
  const float p = S->PoiPwrAt.f() * inv;
  const float r = S->PoiFrq.f() - (p - st->PwrPuPrev) * P->f(kP_GridService_FrqPoiCompFactor);
  st->PwrPuPrev = p;
  return r;
}

}  // namespace korva::mardo
