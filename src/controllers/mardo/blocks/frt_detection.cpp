// Control block FrtDetection: raises the FRT flag as soon as one of four POI
// voltages leaves its band and lowers it once all four have stayed inside for
// FrtDetection.StopDelay seconds (counted at 25 steps a second). The flag is
// published only while the block is enabled and the plant runs in operating
// mode 4; the chart runs regardless. While the flag is set the filters see the
// voltages of the step before, so the band does not follow the fault.
#include "controllers/mardo/blocks/frt_detection.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

void FrtDetection_init(FrtDetectionState* st) {
  st->FilterFirst = 1;
  for (int i = 0; i < 4; ++i) st->FilterMem[i] = 0.0f;
  st->Count = 0;
  st->ChartInit = 0;
  st->ChartState = 0;
}

bool FrtDetection_check(FrtDetectionState* st) {
  if (!st->ChartInit || st->ChartState == kFrtChartFault || st->ChartState == kFrtChartNormal) return false;
  st->ChartInit = 0;
  st->ChartState = 0;
  st->Count = 0;
  return true;
}

void FrtDetection_step(const MardoSignalRecord* plantState, const MardoSignalRecord* plantSubState,
                       const MardoParameters* P, std::int32_t ena, const MardoSignals* S, MardoSignalRecord* frt,
                       const MardoConstData* /*cd*/, FrtDetectionState* st) {
  const float Ts = MardoSampleTime;
  // 1. Reference channels and nominal voltage.
  const bool refP = P->i(kP_FrtDetection_RefMode) == 0;
  float v[4];
  float vn;
  if (refP) {
    v[0] = S->PoiVtg.f();
    v[1] = S->PoiVtgA.f();
    v[2] = S->PoiVtgB.f();
    v[3] = S->PoiVtgC.f();
    vn = P->f(kP_Meas_VtgNom);
  } else {
    v[0] = S->PoiVtgPhAvg.f();
    v[1] = S->PoiVtgPh1.f();
    v[2] = S->PoiVtgPh2.f();
    v[3] = S->PoiVtgPh3.f();
    vn = P->f(kP_FrtDetection_VtgNom);
  }
  // 2. Percentages of the raw voltages.
  float pct[4];
  for (int i = 0; i < 4; ++i) pct[i] = 100.0f * v[i] / vn;
  // 3. During a published fault the filters stand still on the stored voltages.
  if (st->PrevFrt != 0)
    for (int i = 0; i < 4; ++i) v[i] = st->PrevVtg[i];
  // 4. Filters, bypassed on a reference change, in plant state 0 and while
  // the black start builds or ramps its voltage.
  const std::int32_t sub = plantSubState->i();
  float T = P->f(kP_FrtDetection_FilterTm);
  if ((refP ? 1 : 0) != st->PrevRefP || plantState->i() == kPlantNoFormer || sub == kSubBlackStrBuild ||
      sub == kSubBlackStrRamp)
    T = 0.0f;
  {
    std::uint8_t first = st->FilterFirst;
    std::uint8_t on = st->FilterOn;
    for (int i = 0; i < 4; ++i) {
      first = st->FilterFirst;
      on = st->FilterOn;
      if (mrd_Filter(v[i], T, Ts, st->Filtered[i], st->FilterMem[i], first, on)) v[i] = st->Filtered[i];
    }
    st->FilterFirst = first;
    st->FilterOn = on;
  }
  // 5. Band: a channel is outside on a strict comparison (a NaN never is).
  const bool relative = P->i(kP_FrtDetection_ThrsldMode) == 0;
  const float upPc = P->f(kP_FrtDetection_VtgUpLimPc);
  const float loPc = P->f(kP_FrtDetection_VtgLoLimPc);
  bool outside = false;
  for (int i = 0; i < 4; ++i) {
    const float r = relative ? v[i] / vn : 1.0f;
    if (pct[i] > upPc * r || loPc * r > pct[i]) outside = true;
  }
  // 6, 7. Counter and chart.
  mrd_CountUp(st->Count);
  std::int32_t flag = 0;
  if (!st->ChartInit) {
    st->ChartInit = 1;
    st->ChartState = kFrtChartNormal;
  } else if (st->ChartState == kFrtChartNormal) {
    if (outside) {
      st->ChartState = kFrtChartFault;
      st->Count = 0;
      flag = 1;
    }
  } else {
    flag = 1;
    if (outside) {
      st->Count = 0;
    } else if (mrd_CountReached(st->Count, P->f(kP_FrtDetection_StopDelay))) {
      st->ChartState = kFrtChartNormal;
      flag = 0;
    }
  }
  // 8, 9. Gate, record and the values kept for the next step.
  const std::int32_t pub = (ena != 0 && S->PlantOpMode.i() == kOpNormal) ? flag : 0;
  *frt = mrd_RecordI(kStatusValid, kKindInt, pub);
  for (int i = 0; i < 4; ++i) st->PrevVtg[i] = v[i];
  st->PrevFrt = pub;
  st->PrevRefP = refP ? 1 : 0;
}

}  // namespace korva::mardo
