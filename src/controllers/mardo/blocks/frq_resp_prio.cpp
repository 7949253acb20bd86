// Control block FrqRespPrio: while the droop is active either only the change
// of the service power since its start is added (Freeze) or nothing
// (Suppress); the sums are bounded by the POI limits.
#include "controllers/mardo/blocks/frq_resp_prio.hpp"

#include "controllers/mardo/model/mardo_blockhelp.hpp"

namespace korva::mardo {

// Each step advances a two-level chart that turns the service power into Delta, adds Delta to the
// upper and lower setpoints and writes both as records. The chart position lives in the state
// struct between steps. The check belongs before the step, because the step treats an unexpected
// substate as the last one of its branch. A restart leaves Delta and Base alone: the next step
// sets Delta, and entering Frozen sets Base.
void FrqRespPrio_init(FrqRespPrioState* st) {
  st->ChartStarted = 0;
  st->TopState = st->FreezeSub = st->SuppressSub = 0;
}

bool FrqRespPrio_check(FrqRespPrioState* st) {
  // Before the first step the substates are still 0, so the range test applies only to a started
  // chart.
  if (!st->ChartStarted) return false;
  const bool bad = (st->TopState != 1 && st->TopState != 2) || (st->TopState == 1 && (st->FreezeSub < 1 || st->FreezeSub > 3)) ||
                   (st->TopState == 2 && (st->SuppressSub < 1 || st->SuppressSub > 2));
  if (bad) FrqRespPrio_init(st);
  return bad;
}

void FrqRespPrio_step(const MardoParameters* P, const MardoSignals* S, const MardoSignalRecord* spntUp,
                      const MardoSignalRecord* spntLo, std::uint16_t droopActive, std::uint16_t recovRamp,
                      const MardoSignalRecord* frqRespPwr, float poiPwrAtLim, MardoSignalRecord* out9,
                      MardoSignalRecord* out10, FrqRespPrioState* st) {
  const float s = frqRespPwr->f();
  const std::int32_t prio = P->i(kP_FrqDroop_EnaPrioFrqResp);
  const bool a = droopActive != 0, r = recovRamp != 0;
  // 1. The chart.
  if (!st->ChartStarted) {
    st->ChartStarted = 1;
    if (prio == 0) {
      st->TopState = 1;
      st->FreezeSub = 1;
    } else {
      st->TopState = 2;
      st->SuppressSub = 1;
    }
    st->Delta = s;
  } else if (st->TopState == 1) {
    // Here only 1 leaves Freeze and below only 0 leaves Suppress; other values keep the running
    // branch. A switch enters Follow, so the full service power passes for one step even while the
    // droop is active.
    if (prio == 1) {
      st->TopState = 2;
      st->FreezeSub = 0;
      st->SuppressSub = 1;
      st->Delta = s;
    } else if (st->FreezeSub == 1) {
      if (a) {
        st->FreezeSub = 2;
        st->Base = s;
        st->Delta = s - st->Base;
      } else {
        st->Delta = s;
      }
    } else if (st->FreezeSub == 2) {
      if (!a && r) {
        st->FreezeSub = 3;
        st->Delta = 0.0f;
      } else if (!a) {
        st->FreezeSub = 1;
        st->Delta = s;
      } else {
        // With 300 frozen in Base and 340 now, 40 is added.
        st->Delta = s - st->Base;
      }
    } else {
      // The ramp's end is tested first, so a droop returning in that same step is frozen one step
      // later.
      if (!r) {
        st->FreezeSub = 1;
        st->Delta = s;
      } else if (a) {
        st->FreezeSub = 2;
        st->Base = s;
        st->Delta = 0.0f;
      }
    }
  } else {
    if (prio == 0) {
      st->TopState = 1;
      st->SuppressSub = 0;
      st->FreezeSub = 1;
      st->Delta = s;
    } else if (st->SuppressSub == 1) {
      if (a) {
        st->SuppressSub = 2;
        st->Delta = 0.0f;
      } else {
        st->Delta = s;
      }
    } else {
      if (!a) {
        st->SuppressSub = 1;
        st->Delta = s;
      } else {
        st->Delta = 0.0f;
      }
    }
  }
  // 2, 3. Sums and limits.
  const float sumUp = st->Delta + spntUp->f();
  const float sumLo = st->Delta + spntLo->f();
  const float Pn = P->f(kP_GridService_PwrAtNomPoi);
  const float U0 = S->PoiPwrAtLimUp.valid() ? S->PoiPwrAtLimUp.f() : Pn;
  const float L0 = S->PoiPwrAtLimLo.valid() ? S->PoiPwrAtLimLo.f() : -Pn;
  const float l0neg = L0 != L0 ? 0.0f : (L0 < 0.0f ? L0 : 0.0f);
  const float u0pos = U0 != U0 ? 0.0f : (U0 > 0.0f ? U0 : 0.0f);
  // Crossed limits collapse to one value: upper -50 and lower -20 both become -20.
  float U = U0 != U0 ? l0neg : (U0 > l0neg ? U0 : l0neg);
  float L = L0 != L0 ? u0pos : (L0 < u0pos ? L0 : u0pos);
  U = mrd_Min(U, poiPwrAtLim);
  L = mrd_Max(L, -poiPwrAtLim);
  // 4. Outputs.
  const auto bound = [&](float x) { return x > U ? U : (L > x ? L : x); };
  // When disabled, the setpoints pass without Delta or limits, but the chart has still advanced.
  if (P->i(kP_GridService_EnaFrqRespForPv) != 0) {
    *out9 = mrd_RecordF(kStatusValid, kKindFloat, bound(sumUp));
    *out10 = mrd_RecordF(kStatusValid, kKindFloat, bound(sumLo));
  } else {
    *out9 = mrd_RecordF(kStatusValid, kKindFloat, spntUp->f());
    *out10 = mrd_RecordF(kStatusValid, kKindFloat, spntLo->f());
  }
}

}  // namespace korva::mardo
