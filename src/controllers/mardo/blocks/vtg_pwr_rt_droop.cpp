// Control block VtgPwrRtDroop: the Q (U) droop, a ten-point curve of reactive
// power over the voltage deviation from a reference, with dead band and
// bounds, and the equivalent voltage reference of the measured reactive power.
#include "controllers/mardo/blocks/vtg_pwr_rt_droop.hpp"

namespace korva::mardo {

namespace {

void reverse10(const float* in, float* out) {
  for (int i = 0; i < 10; ++i) out[i] = in[9 - i];
}

}  // namespace

void VtgPwrRtDroop_init(VtgPwrRtDroopState* st) {
  mrd_FilterInit(st->RefFilter);
  mrd_FilterInit(st->VtgFilter);
}

void VtgPwrRtDroop_step(const MardoParameters* P, std::int32_t ena, const MardoSignalRecord* plantState,
                        const MardoSignals* S, std::int32_t hold, MardoSignalRecord* out6, float* vtgRef,
                        const MardoConstData*, VtgPwrRtDroopState* st) {
  const float Ts = MardoSampleTime;
  const float Vn = P->f(kP_VtgPwrRtDroop_VtgNom);
  const float Nq = P->f(kP_GridService_PwrRtNomPoi);
  float y[10];
  for (int j = 0; j < 10; ++j) y[j] = P->f(kP_VtgPwrRtDroop_PwrRtDataPc + j);
  // 1. Reference.
  float vr = Vn;
  const std::int32_t src = P->i(kP_VtgPwrRtDroop_SpntSrc);
  if (src == 2) {
    vr = S->VtgSpntExt.valid() ? S->VtgSpntExt.f() : Vn;
  } else if (src == 3) {
    vr = S->PoiVtg.f();
  }
  const float vrf = mrd_FilterRun(st->RefFilter, vr, P->f(kP_VtgPwrRtDroop_VtgSpntFilterTm), hold != 0, Ts);
  // 2. Breakpoints.
  float dv[10], X[10];
  for (int j = 0; j < 10; ++j) dv[j] = P->f(kP_VtgPwrRtDroop_VtgBreakpoints + j);
  mrd_TrailingBreakpoints(dv, 10);
  for (int j = 0; j < 10; ++j) {
    dv[j] = 0.01f * Vn * dv[j];
    X[j] = vrf + dv[j];
  }
  // 3, 4. Measured voltage and curve.
  const float vm = mrd_FilterRun(st->VtgFilter, S->PoiVtg.f(), P->f(kP_VtgPwrRtDroop_VtgFilterTm), hold != 0, Ts);
  float fr;
  std::uint32_t i = mrd_LookupIdxExtrap(vm, X, 9, &fr);
  float qpc = mrd_Interp1D(i, fr, y);
  // 5. Dead band.
  if (qpc > 0.0f) {
    if (qpc < P->f(kP_VtgPwrRtDroop_PwrRtDataPcDbHi)) qpc = 0.0f;
  } else if (!(qpc < P->f(kP_VtgPwrRtDroop_PwrRtDataPcDbLo))) {
    qpc = 0.0f;  // also a NaN value
  }
  // 6. Bound by the curve's extreme values.
  float ymax = y[0], ymin = y[0];
  for (int j = 1; j < 10; ++j) {
    ymax = mrd_Max(ymax, y[j]);
    ymin = mrd_Min(ymin, y[j]);
  }
  if (qpc > ymax) {
    qpc = ymax;
  } else if (qpc < ymin) {
    qpc = ymin;
  }
  // 7. Output.
  const bool on = ena != 0 && plantState->i() == 3;
  *out6 = on ? mrd_RecordF(kStatusValid, kKindFloat, 0.01f * qpc * Nq) : mrd_RecordF(kStatusInactive, kKindFloat, 0.0f);
  // 8. Equivalent voltage reference.
  const float qm = -100.0f * S->PoiPwrRt.f() * mrd_KeptReciprocal(Nq, st->PrevPwrRtNom, st->InvPwrRtNom);
  float yd[10], vx[10];
  yd[0] = y[0];
  for (int j = 1; j < 10; ++j) yd[j] = y[j] >= yd[j - 1] ? yd[j - 1] - 0.0001f : y[j];
  for (int j = 0; j < 10; ++j) vx[j] = vm + dv[j];
  float yr[10], vr10[10];
  reverse10(yd, yr);
  reverse10(vx, vr10);
  i = mrd_LookupIdxExtrap(qm, yr, 9, &fr);
  *vtgRef = mrd_Interp1D(i, fr, vr10);
}

}  // namespace korva::mardo
