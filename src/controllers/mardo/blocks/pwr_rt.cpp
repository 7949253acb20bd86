// Control block PwrRt: chooses the reactive-power mode (fixed, automatic
// switching on a measured quantity with hysteresis, night and fallback
// modes) and publishes every control function's enable flag.
#include "controllers/mardo/blocks/pwr_rt.hpp"

#include <cmath>
#include <initializer_list>

#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// One comparison state with hysteresis; a NaN quantity keeps the state.
void relayBelow(std::uint8_t& on, float x, float T, float H, bool orEqual) {
  if (x != x) return;
  if (on) {
    // With T = 100 and H = 5 the state switches on below 100 and is kept until x exceeds 105.
    // orEqual only matters at switch-on, where x = 100 counts as well.
    if (x > T + H) on = 0;
  } else {
    on = (orEqual ? x <= T : x < T) ? 1 : 0;
  }
}
void relayAbove(std::uint8_t& on, float x, float T, float H, bool orEqual) {
  if (x != x) return;
  if (on) {
    // Mirror image of relayBelow: with T = 100 and H = 5 it switches on above 100 and off below
    // 95.
    if (x < T - H) on = 0;
  } else {
    on = (orEqual ? x >= T : x > T) ? 1 : 0;
  }
}

std::int32_t flag(std::int32_t key) { return key != 0 ? 1 : 0; }

}  // namespace

// The mode is settled first, from the relays, the night condition and the fallback request; the
// flags are then derived from it. Only the relays and the count factor carry over between steps.
void PwrRt_step(std::int32_t grpEnaA, std::int32_t grpEnaB, std::int32_t grpEnaC, const MardoParameters* P,
                const MardoSignals* S, PwrRtOutputs* out, const MardoConstData* cd, PwrRtState* st) {
  (void)cd;
  // 1. Count factor of the night condition.
  const float selIn = static_cast<float>(S->PwrRtSelIn.u());
  const float sum = selIn + static_cast<float>(S->InvAvailC.u());
  // The reciprocal is recomputed only when the sum changes. It turns selIn into a share in
  // percent: 3 selected and 9 available give 3 / 12 * 100 = 25, compared with the night threshold
  // below. The replacement divisor avoids a division by zero, and the share is then 0.
  if (sum != st->InvCountPrev) st->InvCountInv = 1.0f / (sum == 0.0f ? 1e-15f : sum);
  // 2. Measured quantity.
  float x;
  switch (P->i(kP_PwrRt_MeasSrc)) {
    case 1: x = S->PoiPwrAt.f(); break;
    case 2: x = S->PoiPwrRt.f(); break;
    case 3: x = S->PoiVtg.f(); break;
    case 4: x = S->PoiFrq.f(); break;
    case 5: {
      const float p = S->PoiPwrAt.f(), q = S->PoiPwrRt.f();
      float sap = std::sqrt(p * p + q * q);
      // Reached only when p and q are both 0; the substitute makes x 0 instead of NaN.
      if (sap == 0.0f) sap = 100000.0f;
      if (q == 0.0f) {
        x = p / sap;
      } else if (q != q) {
        // A NaN is passed on deliberately, since the relays keep their state on it.
        x = q;
      } else {
        // Power factor carrying the sign of q as well as that of p: p = 80 and q = -60 give 80 /
        // 100 * -1 = -0.8.
        x = p / sap * (q < 0.0f ? -1.0f : 1.0f);
      }
      break;
    }
    default: x = 0.0f; break;
  }
  // 3. All eight comparison states.
  const float T1 = P->f(kP_PwrRt_Thrsld1), T2 = P->f(kP_PwrRt_Thrsld2), H = P->f(kP_PwrRt_ThrsldHyst);
  // All eight are updated whichever operator is selected, so a change of the operator key finds
  // relays whose hysteresis is already current.
  relayBelow(st->RelayLt1, x, T1, H, false);
  relayBelow(st->RelayLt2, x, T2, H, false);
  relayBelow(st->RelayLe1, x, T1, H, true);
  relayBelow(st->RelayLe2, x, T2, H, true);
  relayAbove(st->RelayGt1, x, T1, H, false);
  relayAbove(st->RelayGt2, x, T2, H, false);
  relayAbove(st->RelayGe1, x, T1, H, true);
  relayAbove(st->RelayGe2, x, T2, H, true);
  bool C1, C2;
  switch (P->i(kP_PwrRt_RelatOperator)) {
    case 1: C1 = st->RelayGe1; C2 = st->RelayGe2; break;
    case 2: C1 = st->RelayLe1; C2 = st->RelayLe2; break;
    case 3: C1 = st->RelayGt1; C2 = st->RelayGt2; break;
    case 4: C1 = st->RelayLt1; C2 = st->RelayLt2; break;
    // An unknown operator acts as if only the first threshold were met, so the switching modes 1,
    // 4 and 5 choose a1.
    default: C1 = true; C2 = false; break;
  }
  // 4, 5. Night condition, fallback request, base modes.
  const bool N = selIn * st->InvCountInv * 100.0f >= P->f(kP_PwrRt_PvQoDThrlsdPc);
  bool F;
  // The key selects which input may request the fallback mode; the input must equal exactly 1, and
  // any other key value disables the fallback.
  switch (P->i(kP_PwrRt_FlbSpntMode)) {
    case 1: F = S->PwrRtInD.i() == 1; break;
    case 2: F = S->PwrRtInB.i() == 1; break;
    case 3: F = S->PwrRtInA.i() == 1; break;
    case 4: F = S->PwrRtInC.i() == 1; break;
    default: F = false; break;
  }
  const std::int32_t B = F ? P->i(kP_PwrRt_PwrRtCtrlModeFlb) : P->i(kP_PwrRt_PwrRtCtrlMode);
  const std::int32_t night = P->i(kP_PwrRt_PwrRtCtrlModeNight);
  const std::int32_t M = N ? night : B;
  const std::int32_t a1 = P->i(kP_PwrRt_PwrRtCtrlModeAuto1), a2 = P->i(kP_PwrRt_PwrRtCtrlModeAuto2);
  std::int32_t mode;
  switch (P->i(kP_PwrRt_PwrRtAutoSwitchMode)) {
    // The second threshold wins when both are met: with operator 1, thresholds 50 and 80 and x =
    // 90, a2 is chosen. Cases 4 and 5 differ from this one only in the mode used when neither is
    // met.
    case 1: mode = C2 ? a2 : (C1 ? a1 : B); break;
    case 2: mode = M; break;
    case 3: mode = night; break;
    case 4: mode = C2 ? a2 : (C1 ? a1 : night); break;
    case 5: mode = C2 ? a2 : (C1 ? a1 : M); break;
    default: mode = B; break;
  }
  // Updated only after the comparison at the top of the step, which needs the old sum.
  st->InvCountPrev = sum;
  // 7. Flags and the mode record.
  auto in = [mode](std::initializer_list<std::int32_t> l) {
    for (std::int32_t c : l)
      if (c == mode) return 1;
    return 0;
  };
  // Combined modes appear in two lists and raise two flags; kModeFixCosPhiDroop sets both
  // FixCosPhiFlag and VtgDroopFlag. A mode in no list leaves these flags at 0 but is still
  // published in ModeRec.
  out->FixCosPhiFlag = in({kModeFixCosPhi, kModeFixCosPhiDroop, kModeFixCosPhiLim});
  out->CosPhiPFlag = in({kModeCosPhiP, kModeCosPhiPDroop, kModeCosPhiPLim});
  out->VtgDroopFlag = in({kModeVtgDroop, kModeVtgDroopExt, kModeFixCosPhiDroop, kModeCurveDroop, kModeCosPhiPDroop});
  out->PwrAtCurveFlag = in({kModePwrAtCurve, kModeCurveDroop, kModeCurveLim});
  out->VtgLimFlag = in({kModeExtVtgLim, kModeFixCosPhiLim, kModeCurveLim, kModeCosPhiPLim});
  out->VtgCtrlModeFlag = mode == kModeVtgCtrl ? 1 : 0;
  out->PwrRtPwrAtLimFlag = flag(P->i(kP_PwrRtPwrAtLim_Ena));
  // Reduced to 0 or 1 because the enables below use a bitwise and: a raw group value of 2 and a
  // flag of 1 would give 0.
  const std::int32_t gA = grpEnaA != 0 ? 1 : 0, gB = grpEnaB != 0 ? 1 : 0, gC = grpEnaC != 0 ? 1 : 0;
  out->VtgCtrlEna = gA & flag(P->i(kP_VtgCtrl_Ena));
  out->FrqCtrlEna = gA & flag(P->i(kP_FrqCtrl_Ena));
  out->EgyMngmtEna = gA & flag(P->i(kP_EgyMngmt_Ena));
  out->FfrEna = gB & flag(P->i(kP_Ffr_Ena));
  out->PrlEna = gB & flag(P->i(kP_Prl_Ena));
  out->FrtDetectionEna = gB & flag(P->i(kP_FrtDetection_Ena));
  out->FrqDroopEna = gB & flag(P->i(kP_FrqDroop_Ena));
  out->AprEna = gB & flag(P->i(kP_Apr_Ena));
  out->FCASContEna = gB & flag(P->i(kP_FCASCont_Ena));
  out->SrlEna = gB & flag(P->i(kP_Srl_Ena));
  out->DS3Ena = gB & flag(P->i(kP_DS3_Ena));
  out->SocMgmtEna = gB & flag(P->i(kP_SocMgmt_Ena));
  out->EfrEna = gB & flag(P->i(kP_Efr_Ena));
  out->EgyShiftEna = gC & flag(P->i(kP_EgyShift_Ena));
  // From here on the group enables play no part; each function follows its own key, and the last
  // three also need a further input to be nonzero.
  out->SocCtrlEna = flag(P->i(kP_SocCtrl_Ena));
  out->DynInvMngmtEna = flag(P->i(kP_DynInvMngmt_Ena));
  out->RpmEna = flag(P->i(kP_Rpm_Ena));
  out->ResPwrMngmtEna = flag(P->i(kP_ResPwrMngmt_Ena));
  out->GenRppEna = flag(P->i(kP_GenRpp_Ena));
  out->PvRrcEna = (P->i(kP_PvRrc_Ena) != 0 && S->ExtEnaA.i() != 0) ? 1 : 0;
  out->GridFipEna = (P->i(kP_GridFip_Ena) != 0 && P->Fixed562.i() != 0) ? 1 : 0;
  out->GridPeakShaveEna = (P->i(kP_GridPeakShave_Ena) != 0 && P->Fixed562.i() != 0) ? 1 : 0;
  out->ModeRec = mrd_RecordI(kStatusValid, kKindInt, mode);
}

}  // namespace korva::mardo
