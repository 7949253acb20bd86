// Control block PvRrc: the power the PV side puts into the POI (PV power plus
// the energy-shift and external requests, less the load when load ramping is
// on) passes a rise/fall limiter; the battery is asked for the difference
// between the ramped and the actual value, within its available powers and
// outside a small dead band.
#include "controllers/mardo/blocks/pv_rrc.hpp"

#include <cmath>

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

namespace {

inline float rateKey(float v) { return v <= 0.0f ? 1e8f : v; }

// An available power less a reserve, at most the key (a NaN key ignored, a NaN
// sum giving the key) and at least 0.
inline float availLim(float sum, float key) { return mrd_Max(mrd_Min(sum, key), 0.0f); }

}  // namespace

void PvRrc_init(PvRrcState* st) {
  st->FirstRamp = st->FirstOpMode = 1;
  st->MeasChartOn = st->MeasChartState = st->MeasCnt = 0;
  st->BandPrev = 0.0f;
}

bool PvRrc_check(PvRrcState* st) {
  if (!st->MeasChartOn || (st->MeasChartState >= 1 && st->MeasChartState <= 3)) return false;
  st->MeasChartOn = st->MeasChartState = st->MeasCnt = 0;
  return true;
}

void PvRrc_step(std::int32_t ena, const MardoSignals* S, const MardoParameters* P, float resUp, float resLo,
                const MardoSignalRecord* rampRec, std::uint16_t droopActive, const MardoSignalRecord* shiftLim,
                std::int32_t schedPrev, const MardoSignalRecord* plantState, MardoSignalRecord* out11,
                PvRrcState* st) {
  const float Ts = MardoSampleTime;
  // 1, 2. Measurement validity and activity.
  const bool valid =
      mrd_PvValidChart(st->MeasChartOn, st->MeasChartState, st->MeasCnt, st->MeasValid, S->PvPwrAtMeas.valid());
  const bool active = ena != 0 && valid && !(P->i(kP_GridService_PoiPwrAtCtrlMode) == 3 && schedPrev != 0);
  // 3. Effective mode.
  const std::int32_t eff =
      mrd_EffectiveMode(st->OpModeMem, st->FirstOpMode, S->PlantOpMode.i(), S->PvPresent.i(), S->BatPresent.i());
  const bool mode4 = eff == 4;
  // 4. Rates of the PV-power ramp.
  const float rise = rateKey(P->f(kP_PvRrc_RiseRateMax)), fall = rateKey(P->f(kP_PvRrc_FallRateMax));
  const bool loadOff =
      S->LoadPwrAt.status == kStatusInactive && eff == 2 && P->i(kP_GridService_EnaLoadCovering) != 0;
  const bool ramped = active && droopActive == 0 && static_cast<std::int16_t>(S->CtrlStartPhase.i()) != 2 &&
                      !(mode4 && !st->OpMode4Prev && st->NotMode2Prev) && !loadOff;
  // 5. Offset, frozen while active.
  const float term = active ? -st->OffsetPrev : 0.0f;
  if (!active) st->OffsetPrev = st->OutPrev;
  // 6, 7, 8. The power the PV side puts into the POI.
  const float pv = S->HybPresent.i() != 0 ? S->PvPwrAtEstLim.f() : S->PvPwrAtMeas.f();
  const float load = S->LoadPwrAt.valid() ? S->LoadPwrAt.f() : st->LoadPrev;
  const float ext = mrd_ShapeGate(P->i(kP_SpntRamp_PwrAtMode), plantState->i()) ? 0.0f : rampRec->f();
  const float loadTerm = P->i(kP_PvRrc_EnaLoadRamping) != 0 ? -load : 0.0f;
  const float sum = term + ext + shiftLim->f() + pv + loadTerm;
  // 9. Ramp and the request.
  if (st->FirstRamp) {
    st->FirstRamp = 0;
    st->RampRef = sum;
  }
  if (ramped) mrd_RateLimit2(st->RampRef, sum, rise * Ts, fall * Ts);
  else mrd_RateLimit2(st->RampRef, sum, kMrdFltMax * Ts, kMrdFltMax * Ts);
  float req = st->RampRef - sum;
  // 10. Bounds.
  const float disLim = availLim(S->BatPwrAtDisAvail.f() - resUp + S->HybPwrAtDisAvail.f(), P->f(kP_PvRrc_PwrAtDisMax));
  const float chrLim = availLim(S->BatPwrAtChrAvail.f() + S->HybPwrAtChrAvail.f() - resLo, P->f(kP_PvRrc_PwrAtChrMax));
  // 11. Dead band.
  const float thr = std::fabs(P->f(kP_PvRrc_StrThrsld));
  if (std::fabs(req) <= thr) req = std::fabs(req) >= thr / 10.0f ? st->BandPrev : 0.0f;
  st->BandPrev = req;
  // 12, 13. Bounded request and the output limiter.
  if (req > disLim) req = disLim;
  if (req < -chrLim) req = -chrLim;
  if (active) st->OutRamp = req;
  else mrd_RateLimit2(st->OutRamp, 0.0f, rise * Ts, fall * Ts);
  const float out = active ? req : st->OutRamp;
  *out11 = mrd_RecordF(kStatusValid, kKindFloat, out);
  // 14. Previous-step values.
  st->OpMode4Prev = mode4 ? 1 : 0;
  st->NotMode2Prev = eff != 2 ? 1 : 0;
  st->OutPrev = out;
  st->LoadPrev = load;
}

}  // namespace korva::mardo
