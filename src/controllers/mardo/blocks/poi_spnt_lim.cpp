// Control block PoiSpntLim: upper and lower POI active-power limits. The
// external inputs are bounded to the nominal POI power (an invalid record
// stands for +-1e7, no limit), combined with the prepared limits, and in grid
// connection cut to the active power that the apparent-power limit leaves.
#include "controllers/mardo/blocks/poi_spnt_lim.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// Each step first orders the external limits around zero, then folds in the two prepared ramp
// records, and finally passes both results through PwrApLim_step, which clamps them to a symmetric
// band. Only the reactive-power filter and the droop flag live in the state. PwrApLim_step reads
// the droop flag as the last update call left it, so the order of step and update decides which
// cycle's flag counts. Init makes the filter start from its input.
float boundNom(float v, float N) {
  if (v > N) return N;
  if (-N > v) return -N;
  return v;
}

}  // namespace

void PwrApLim_init(PoiSpntLimState* st) {
  st->FiltFirst = 1;
  st->FiltMem = 0.0f;
}

void PoiSpntLim_init(PoiSpntLimState* st) { PwrApLim_init(st); }

void PwrApLim_update(std::uint16_t droopActive, PoiSpntLimState* st) { st->DroopPrev = droopActive; }

void PoiSpntLim_update(std::uint16_t droopActive, PoiSpntLimState* st) { PwrApLim_update(droopActive, st); }

void PwrApLim_step(const MardoSignalRecord* plantState, std::int32_t ena, const MardoParameters* P, float uext,
                   float lout, const MardoSignals* S, const MardoSignalRecord* holdRec, float* limited, float* mag,
                   const MardoConstData* cd, PoiSpntLimState* st) {
  (void)cd;
  const float sext = S->PoiPwrApLim.valid() ? std::fabs(S->PoiPwrApLim.f()) : 1e7f;
  const float apNom = P->f(kP_GridService_PwrApNomPoi);
  // This takes the smaller of the two limits. A NaN on either side yields the other one: a NaN
  // sext fails the comparison and a NaN apNom is caught by the self-comparison.
  const float Sl = (apNom > sext || apNom != apNom) ? sext : apNom;
  const float T = holdRec->i() != 0 ? 0.0f : P->f(kP_GridService_PwrRtPoiFilterTm);
  float qf = S->PoiPwrRt.f();
  if (mrd_Filter(qf, T, MardoSampleTime, st->FiltOut, st->FiltMem, st->FiltFirst, st->FiltOn)) qf = st->FiltOut;
  const float d = Sl * Sl - qf * qf;
  // The root is taken only of a positive difference. With Sl = 10 and qf = 6 the rest is sqrt(64)
  // = 8; with qf = 12 it is 0.
  const float pav = 0.0f >= d ? 0.0f : std::sqrt(d);
  float L;
  switch (P->i(kP_GridService_PwrApPrioMode)) {
    case 1: L = Sl; break;
    case 2: L = pav; break;
    case 3: L = st->DroopPrev != 0 ? Sl : pav; break;
    default: L = 1e7f; break;
  }
  // The band is reported even when the clamp below is skipped; mag and limited must each have room
  // for two floats.
  mag[0] = mag[1] = L;
  if (plantState->i() == kPlantGrid && ena != 0) {
    limited[0] = uext > L ? L : (-L > uext ? -L : uext);
    limited[1] = lout > L ? L : (-L > lout ? -L : lout);
  } else {
    limited[0] = uext;
    limited[1] = lout;
  }
}

void PoiSpntLim_step(std::int32_t enaA, const MardoSignalRecord* fipRamp, const MardoSignalRecord* peakRamp,
                     const MardoSignals* S, const MardoParameters* P, const MardoSignalRecord* plantState,
                     const MardoSignalRecord* holdRec, MardoSignalRecord* out8, MardoSignalRecord* limRecB,
                     float* pwrAtLim, float* out11, float* out12, const MardoConstData* cd, PoiSpntLimState* st) {
  const float N = P->f(kP_GridService_PwrAtNomPoi);
  const float U1 = S->PoiPwrAtSpntExt.valid() ? boundNom(S->PoiPwrAtSpntExt.f(), N) : 1e7f;
  const float U2 = S->PoiPwrAtLimUp.valid() ? boundNom(S->PoiPwrAtLimUp.f(), N) : 1e7f;
  // boundNom lets NaN through, because both of its comparisons fail. This minimum then picks the
  // other input.
  float uext = (!(U2 > U1) && U2 == U2) ? U2 : U1;
  const float upos = uext > 0.0f ? uext : 0.0f;
  const float L1 = S->PoiPwrAtLimLo.valid() ? boundNom(S->PoiPwrAtLimLo.f(), N) : -1e7f;
  const float lneg = (!(L1 > 0.0f) && L1 == L1) ? L1 : 0.0f;
  const float lx = (L1 > upos || L1 != L1) ? upos : L1;
  // The upper limit never falls below the negative part of the lower one, so the two cannot cross.
  if (!(uext > lneg)) uext = lneg;
  const float ru = fipRamp->f();
  // The ramp value may lower the limit, but not below lneg. With uext = 5 and lneg = -2, a ramp of
  // 3 gives 3 and a ramp of -4 gives -2.
  if (!(ru > uext)) uext = lneg > ru ? lneg : ru;
  *out11 = uext;
  const float rl = peakRamp->f();
  const float lout = rl > upos ? upos : (lx > rl ? lx : rl);
  PwrApLim_step(plantState, enaA, P, uext, lout, S, holdRec, out12, pwrAtLim, cd, st);
  // Outside grid connection the ramp records pass on unchanged, so the external limits show only
  // in out11 and out12.
  if (plantState->i() == kPlantGrid) {
    *out8 = mrd_RecordF(fipRamp->status, kKindFloat, out12[0]);
    *limRecB = mrd_RecordF(peakRamp->status, kKindFloat, out12[1]);
  } else {
    *out8 = *fipRamp;
    *limRecB = *peakRamp;
  }
}

}  // namespace korva::mardo
