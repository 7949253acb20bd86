// Control block FrqPoi: the dynamic mode chooses the filtered (1), the
// rate-limited (2) or the raw value, which then passes a delay line of up to
// 100 samples.
#include "controllers/mardo/blocks/frq_poi.hpp"

#include <cstring>

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

void FrqPoi_init(FrqPoiState* st) {
  st->FiltState = 0.0f;
  st->FiltReset = 1;
  st->FirstStep = 1;
}

float FrqPoi_step(const MardoParameters* P, float frq, const MardoSignalRecord* holdRec, const MardoConstData* cd,
                  FrqPoiState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const float tau = holdRec->i() == 0 ? P->f(kP_GridService_FrqPoiFilterTm) : 0.0f;
  const bool on = mrd_Filter(frq, tau, Ts, st->FiltOut, st->FiltState, st->FiltReset, st->FiltEnabled);
  const float rmax = P->f(kP_GridService_FrqPoiRateMax) * Ts;
  mrd_RateLimit(st->RateOut, frq, rmax);
  float x;
  switch (P->i(kP_GridService_FrqPoiDynMod)) {
    case 2: x = st->RateOut; break;
    case 1: x = on ? st->FiltOut : frq; break;
    default: x = frq; break;
  }
  if (st->FirstStep) {
    for (float& v : st->DelayBuf) v = x;
  }
  std::uint32_t n = P->rec[kP_GridService_FrqPoiDelaySamples].u();
  if (n > 100u) n = 100u;
  const float y = n == 0 ? x : st->DelayBuf[100 - n];
  st->FirstStep = 0;
  std::memmove(st->DelayBuf, st->DelayBuf + 1, sizeof(float) * 99);
  st->DelayBuf[99] = x;
  return y;
}

}  // namespace korva::mardo
