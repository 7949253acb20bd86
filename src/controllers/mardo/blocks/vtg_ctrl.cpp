// Control block VtgCtrl: the percentage of the nominal voltage the
// grid-forming inverters build up in a black start, ramped; a PI controller on
// the POI voltage (set VtgCtrl in plant state 2, GridVtgCtrl otherwise) that
// controls the reactive power at a reactive limit instead while the voltage
// pulls beyond it; its outputs for plant states 2 and 3 ramp to their new
// values over 5 s when the controller goes off in normal operation.
#include "controllers/mardo/blocks/vtg_ctrl.hpp"

#include <cmath>
#include <initializer_list>

#include "controllers/mardo/model/mardo_blockhelp.hpp"
#include "controllers/mardo/model/mardo_codes.hpp"

namespace korva::mardo {

namespace {

// VtgCtrl keys stand this many records after the same GridVtgCtrl keys.
constexpr int kIslandSet = kP_VtgCtrl_VtgSpnt - kP_GridVtgCtrl_VtgSpnt;
// One offset shifts every key read through key() in the step, so both parameter groups must keep
// the same record order.
static_assert(kP_VtgCtrl_IntGain - kP_GridVtgCtrl_IntGain == kIslandSet &&
              kP_VtgCtrl_VtgFilterTm - kP_GridVtgCtrl_VtgFilterTm == kIslandSet);

// The bound b must not be negative: with b = -1 a v of 0 would give -1. A NaN in v fails both
// comparisons and passes through.
inline float clampAbs(float v, float b) { return v > b ? b : (v < -b ? -b : v); }

}  // namespace

void VtgCtrl_init(VtgCtrlState* st) {
  st->Frt.First = st->FirstTmCmd = 1;
  mrd_FilterInit(st->VtgFilt);
  mrd_FilterInit(st->RtFilt);
  st->ChartInit = st->Chart = 0;
  st->BlackStr.Init = st->Trans[0].Init = st->Trans[1].Init = 0;
  st->BlackStr.Count = st->Trans[0].Count = st->Trans[1].Count = 0;
  PiCtrl_init(&st->Pi);
}

// Chart is judged only once ChartInit is set, since 0 is its regular value before the first step.
// The PI controller and the filters are left untouched.
bool VtgCtrl_check(VtgCtrlState* st) {
  bool bad = st->ChartInit && !(st->Chart >= 1 && st->Chart <= 3);
  for (MrdTransRamp* r : {&st->BlackStr, &st->Trans[0], &st->Trans[1]}) bad = bad || r->Ramping > 1;
  if (!bad) return false;
  st->ChartInit = st->Chart = 0;
  for (MrdTransRamp* r : {&st->BlackStr, &st->Trans[0], &st->Trans[1]}) r->Init = r->Ramping = 0;
  return true;
}

void VtgCtrl_step(std::int32_t ena, std::int32_t vtgCtrlMode, std::int32_t enaDroop, std::int32_t enaCosPhiP,
                  std::int32_t enaFixCosPhi, std::int32_t enaRpm, const MardoSignalRecord* plantState,
                  const MardoSignalRecord* plantSubState, const MardoSignals* S, std::int32_t frt,
                  const MardoParameters* P, const MardoSignalRecord* rtCtrlPrev, float lim13, float lim14,
                  std::uint8_t stbyPrev, const MardoSignalRecord* holdRec, const MardoSignalRecord* rtCtrl21,
                  float pvRtAvail, float batRtAvailPos, float batRtAvailNeg, MardoSignalRecord* out21,
                  MardoSignalRecord* out22, MardoSignalRecord* out23, std::uint8_t* out24, const MardoConstData* cd,
                  VtgCtrlState* st) {
  (void)cd;
  const float Ts = MardoSampleTime;
  const std::int32_t ps = plantState->i();
  const std::int32_t sub = plantSubState->i();
  const std::int32_t cmd = P->i(kP_Dispatch_GridOpCmdQTS);
  const std::int32_t opMode = S->PlantOpMode.i();
  const std::int32_t phase = static_cast<std::int16_t>(S->CtrlStartPhase.i());
  // 1. Black-start voltage ramp.
  const bool sub12 = sub == kSubBlackStrRamp;
  const float target =
      (sub == kSubBlackStrReq || sub == kSubBlackStrBuild) ? P->f(kP_BlackStr_VtgSpntStrUpPc) : 100.0f;
  const float bs = mrd_TransRampRun(st->BlackStr, target, sub12 && !st->Sub12Prev, P->f(kP_BlackStr_VtgRampUpTm), Ts);
  // During kSubVtgPresent the ramp still runs, but the published percentage keeps its last value.
  if (sub != kSubVtgPresent) st->BlackStrPub = bs;
  *out23 = mrd_RecordF(kStatusValid, kKindFloat, st->BlackStrPub);
  // 2. On / off.
  bool on = false;
  if (ps == kPlantInv) {
    on = ena != 0 && sub != kSubBlackStrBuild && !sub12;
  } else if (ps == kPlantGrid) {
    // Voltage control gives way to the droop and to both cos phi modes. In plant states other than
    // these two the controller stays off.
    on = vtgCtrlMode != 0 && enaDroop == 0 && enaCosPhiP == 0 && enaFixCosPhi == 0;
  }
  const bool offNoQ = !on && rtCtrl21->i() == 0;
  // True for one step, when the block goes off while rtCtrl21 is 0 too. It starts both transition
  // ramps in step 16.
  const bool pulse = opMode == kOpNormal && offNoQ && !st->OffPrev;
  // 3. Parameter set and reactive capacity.
  const int vs = ps == kPlantInv ? kIslandSet : 0;
  const auto key = [&](int k) { return P->f(k + vs); };
  const int o = mrd_PwrRtSetOffset(P);
  const bool anyFlag = vtgCtrlMode != 0 || enaDroop != 0 || enaCosPhiP != 0 || enaFixCosPhi != 0;
  const float qcap = ps == kPlantInv ? S->BatPwrRtNomVtg.f() : mrd_RtCapacity(P, S, anyFlag && enaRpm != 0);
  // Stands in for a zero capacity in divisions only. The real zero makes Bs 0, which disables the
  // PI controller in step 14.
  const float qcap0 = qcap == 0.0f ? 1.0f : qcap;
  // 4. Command change and reset.
  const bool chg = mrd_RtCmdChange(st->Cmd, ps, sub, cmd, phase);
  const bool availChg =
      ps == kPlantGrid && (S->InvAvailC.i() != st->InvAvailCPrev || S->InvAvailB.i() != st->InvAvailBPrev);
  const bool frtOn = frt != 0;
  // Besides resetting the PI controller, this sets the time constant of the reactive filter to 0
  // in step 13.
  const bool rst = chg || availChg || st->StartPhasePrev || frtOn;
  if (st->FirstTmCmd) {  // settled from the start unless the first step is a change
    st->FirstTmCmd = 0;
    st->TmCmd = 2.0f;
  }
  mrd_Timer(st->TmCmd, st->TmCmdInc, !chg, Ts);
  // Until TmCmd reaches 2 s after a command change, piHold stays set in step 14.
  const bool settled = st->TmCmd >= 2.0f;
  // 5. Voltage setpoint, per unit.
  const float vNom = key(kP_GridVtgCtrl_VtgNom);
  const float vsp = S->VtgSpntExt.valid() ? S->VtgSpntExt.f() : key(kP_GridVtgCtrl_VtgSpnt);
  float Vs;
  if (sub == kSubIslandLost || sub == kSubIslandLostOver) {
    // The offset raises the setpoint before scaling: 400 with an offset of 4 and a nominal voltage
    // of 400 gives 1.01.
    Vs = (vsp + key(kP_GridVtgCtrl_VtgOfsGenSync)) / vNom;
  } else if (sub == kSubSyncGrid) {
    Vs = S->IslInB.f() / vNom;
  } else {
    Vs = vsp / vNom;
  }
  // 6. Voltage measurement.
  const float V = mrd_FilterRun(st->VtgFilt, S->PoiVtg.f(), key(kP_GridVtgCtrl_VtgFilterTm),
                                !(on && holdRec->f() == 0.0f), Ts);
  const float Vpu = V / vNom;
  // 7. Reactive measurement.
  const float Qm = P->i(kP_GridService_EnaLoadCovering) != 0 ? S->PoiPwrRt.f() + S->LoadPwrRt.f() : S->PoiPwrRt.f();
  // A percentage of the nominal reactive power: 2 % of 1000 gives 20, so with lim13 at 500 the
  // chart leaves voltage mode only above 520.
  const float hys = 0.01f * P->f(kP_PwrRtCtrl_DynSpntSwitchHysPc + o) * P->f(kP_GridService_PwrRtNomPoi);
  // 8. Mode chart.
  if (!st->ChartInit) {
    st->ChartInit = 1;
    st->Chart = 2;
  } else if (st->Chart == 2) {
    // Passing the limit is not enough: the voltage must also still be below its setpoint, so that
    // voltage control would push further beyond the limit.
    if (Qm > lim13 + hys && Vs > Vpu) st->Chart = 1;
    else if (lim14 - hys > Qm && Vpu > Vs) st->Chart = 3;
  } else if (st->Chart == 1) {
    // The way back depends on the voltage alone, without hysteresis. Charts 1 and 3 never change
    // directly into each other; at least one step in voltage mode lies between them.
    if (Vpu > Vs) st->Chart = 2;
  } else if (Vs > Vpu) {
    st->Chart = 2;
  }
  const bool vtgMode = st->Chart == 2;
  const float sp = vtgMode ? Vs : (st->Chart == 1 ? lim13 : lim14);
  // 9. Scaling and gains.
  const float Bs = qcap == 0.0f ? 0.0f : (vtgMode ? 1.0f : qcap);
  const float kp = vtgMode ? key(kP_GridVtgCtrl_PropGain) : P->f(kP_PwrRtCtrl_CtrlKp + o);
  // The integral gain becomes a gain per step: 5 at a sample time of 0.02 s gives 0.1.
  const float ki = (vtgMode ? key(kP_GridVtgCtrl_IntGain) : P->f(kP_PwrRtCtrl_CtrlKi + o)) * Ts;
  const float awLim = 100.0f * key(kP_GridVtgCtrl_IntLimAwu);
  // 10. Output ramps and limits.
  *out24 = mrd_StbyRampsRun(st->Lim, P, S, stbyPrev != 0, st->OutPrev, batRtAvailPos, batRtAvailNeg, Ts) ? 1 : 0;
  float Lu = awLim, Ll = -awLim;
  if (ps == kPlantGrid) {
    // Available reactive power as a percentage of capacity: a ramp value of 300 plus 200 from PV
    // at a capacity of 1000 gives 50. Ramp[1] is a magnitude too, so the lower limit takes the
    // minus sign.
    Lu = mrd_Min(100.0f * (st->Lim.Ramp[0] + pvRtAvail) / qcap0, awLim);
    Ll = mrd_Max(-100.0f * (st->Lim.Ramp[1] + pvRtAvail) / qcap0, -awLim);
  }
  const float upper = mrd_Min(Lu, 100.0f);
  // A lower limit of negative zero, as -100 times 0 gives, becomes plain zero here.
  const float lower = Ll == 0.0f ? 0.0f : mrd_Max(Ll, -100.0f);
  // 11. FRT hold.
  float held;
  // OutPrev still holds the output of the previous step, as it is rewritten only in step 17.
  const bool hold = mrd_RtFrtHold(st->Frt, frtOn, st->OutPrev, P->i(kP_FrtDetection_PreFrtSamples), held);
  // 12. Start value.
  const bool batAvail = S->BatPresent.i() == S->InvAvailA.i();
  const bool sub15 = sub == kSubSepPrepare;
  const bool gf = ps == kPlantGen || ps == kPlantInv || (ps == kPlantGrid && cmd == kCmdGridForming);
  float Qb;
  if (hold) {
    Qb = held;
  } else if ((batAvail && gf) || (cmd == kCmdGridForming && chg) || (sub15 && !st->Sub15Prev)) {
    // On the first step in plant state 2 the start value comes from rtCtrlPrev, so the controller
    // takes over from there instead of from a computed value.
    Qb = (ps == kPlantInv && !st->State2Prev) ? rtCtrlPrev->f() : mrd_GridFormRt(P, S, st->VArScalPrev, st->InvVArScal);
  } else if (ps == kPlantInv) {
    Qb = 0.0f;
  } else {
    Qb = S->PvPwrRtInv.f() + S->BatPwrRtInv.f();
  }
  // 13. Reactive filter at the limits.
  const float tauRt = (rst || vtgMode) ? 0.0f : P->f(kP_PwrRtCtrl_MeasFilterTm + o);
  // RtFilt runs only at a reactive limit; in voltage mode its state stays as it was.
  const float meas = vtgMode ? Vpu : mrd_FilterRun(st->RtFilt, Qm, tauRt, false, Ts);
  // 14. The PI controller.
  float base = (vtgMode || P->i(kP_PwrRtCtrl_EnaAdapCtrl + o) != 0) ? Bs : P->f(kP_GridService_PwrRtNomPoi);
  // Setpoint and measurement share this base, so the error is in percent. A limit of 300 is 50 %
  // of a capacity of 600, but 30 % of a nominal power of 1000 without adaptive control.
  if (base == 0.0f) base = 1.0f;
  const bool enable = Bs != 0.0f && on && (opMode == kOpNormal || opMode == kOpSafe);
  // Safe mode keeps the controller enabled but held; leaving it causes a reset through
  // OpMode2Prev.
  const bool piHold = !settled || phase == kStartPhase || frtOn || S->PoiVtg.status == kStatusInactive ||
                      opMode == kOpSafe;
  const bool reset = rst || (st->OpMode2Prev && opMode != kOpSafe);
  PiCtrl_step(enable ? 1 : 0, kp, ki, PiCtrl_awuGain(kp, ki), 1.0f, 100.0f * Qb / qcap0, upper, lower,
              100.0f * sp / base, 0, 100.0f * meas / base, piHold ? 1 : 0, 0.0f, reset ? 1 : 0, &st->PiOut, &st->Pi);
  // 15. Output and the targets of the two states.
  const float y = st->PiOut * Bs / 100.0f;
  // In voltage mode y is a fraction of the capacity, at a limit it is already reactive power.
  // PiOut 40 with a capacity of 1000 gives 0.4 times 1000 or 400, so both modes yield the same
  // output.
  const float qout = vtgMode ? qcap * clampAbs(y, Bs) : clampAbs(y, Bs);
  // 16. Transition ramps.
  const float t2 = mrd_TransRampRun(st->Trans[0], ps == kPlantInv ? qout : 0.0f, pulse, 5.0f, Ts);
  // The output of the plant state that is not active has the target 0.
  const float t3 = mrd_TransRampRun(st->Trans[1], ps == kPlantGrid ? qout : 0.0f, pulse, 5.0f, Ts);
  *out21 = mrd_RecordF(kStatusValid, kKindFloat, t2);
  *out22 = mrd_RecordF(kStatusValid, kKindFloat, t3);
  // 17. Previous-step values.
  st->OutPrev = qout;
  // These values must be stored after all edge tests above; stored earlier, no change would be
  // seen.
  st->OffPrev = offNoQ ? 1 : 0;
  st->Sub12Prev = sub12 ? 1 : 0;
  st->Sub15Prev = sub15 ? 1 : 0;
  st->State2Prev = ps == kPlantInv ? 1 : 0;
  st->StartPhasePrev = phase == kStartPhase ? 1 : 0;
  st->OpMode2Prev = opMode == kOpSafe ? 1 : 0;
  // Stored in every plant state though compared only in kPlantGrid, so a change made elsewhere
  // causes no reset on a later entry.
  st->InvAvailCPrev = S->InvAvailC.i();
  st->InvAvailBPrev = S->InvAvailB.i();
}

}  // namespace korva::mardo
